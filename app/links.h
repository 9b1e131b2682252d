// Which links the program hands to the system's browser.
#pragma once

#include <QString>

namespace pelamir {

// Only absolute http and https addresses with a host are opened.
bool is_openable_url(const QString& url);

}  // namespace pelamir
