#pragma once
#include <QString>
namespace pelamir {
// The full text of the page document.
QString get_html_template();
}
