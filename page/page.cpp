/*
 * Reads the page's HTML from the built-in Qt resource on first use and caches it; a failed open
 * caches an empty string.
 */
#include "page/page.h"

#include <QFile>

// Q_INIT_RESOURCE can't be used inside a namespace, hence this wrapper.
static void init_page_resource() { Q_INIT_RESOURCE(page); }

namespace pelamir {
QString get_html_template() {
    static const QString text = [] {
        init_page_resource();
        QFile f(QStringLiteral(":/page/main_page.html"));
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(f.readAll());
    }();
    return text;
}
}  // namespace pelamir
