/*
 * Vets link text by parsing it strictly, so malformed input is refused rather than repaired.
 */
#include "app/links.h"

#include <QUrl>

namespace pelamir {

bool is_openable_url(const QString& text) {
    QUrl u(text, QUrl::StrictMode);
    return u.isValid() && !u.isRelative() && !u.host().isEmpty() &&
           (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"));
}

}  // namespace pelamir
