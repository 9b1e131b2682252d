// The main window's theme-card capture.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <stdexcept>

#include "app/atomic_file.h"
#include "app/guard.h"
#include "app/print.h"
#include "popups/theme_capture.h"
#include "shell/dirozivuv.h"

namespace pelamir {

namespace {

// The page's own alert box with `text` as it is.
void page_alert(DiroziVuv& w, const QString& text) {
    // Quoting makes the text a JavaScript string literal; bare line breaks, as in the saved
    // message, would break the script.
    w.run_js(QStringLiteral("alert(") + QString::fromStdString(json_quote(text.toStdString(), false, true)) +
             QStringLiteral(")"));
}

// The image as PNG, replacing the file whole; false when either step fails,
// a failed write printed and logged with its reason.
bool save_png(const QImage& image, const QString& path) {
    // Also the way out for an empty crop, which arrives as a null image; nothing is printed then.
    if (image.isNull()) return false;
    QByteArray bytes;
    // The PNG is encoded in memory first, so a failed encoding never touches the file.
    QBuffer buf(&bytes);
    if (!buf.open(QIODevice::WriteOnly) || !image.save(&buf, "PNG")) return false;
    buf.close();
    std::string error;
    if (write_file_atomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error))
        return true;
    print_failure("[캡처] 저장 실패: " + error);
    return false;
}

}  // namespace

// Only starts the capture. The page answers later through the callback, so exceptions thrown there
// are out of reach of this try block.
void DiroziVuv::capture_theme_cards() {
    try {
        if (!web) throw std::runtime_error("no web view");
        // The page may answer while the window is being taken down: then nothing.
        std::weak_ptr<const int> life = _page_life;
        // The weak pointer is tested before this is used, since the answer can come after the
        // window's page life has ended.
        web->page()->runJavaScript(QString::fromUtf8(THEME_GRID_RECT_SCRIPT), [this, life](const QVariant& v) {
            if (life.lock()) guarded("DiroziVuv::_on_theme_grid_rect", [&] { _on_theme_grid_rect(v); });
        });
    } catch (const std::exception& e) {
        print_line(std::string("[캡처] 오류: ") + e.what());
        page_alert(*this, QStringLiteral("캡처 실패: ") + QString::fromUtf8(e.what()));
    }
}

// Checks the answer, grabs, crops and saves, in that order, so a missing grid or a bad measure
// stops it before any image is taken. Each outcome gives the user one message, and exceptions end
// here.
void DiroziVuv::_on_theme_grid_rect(const QVariant& rect_json) {
    try {
        // The script returns null when the page has no grid; that and an empty answer both lead to
        // the hint below.
        const QString text = rect_json.isNull() ? QString() : rect_json.toString();
        if (text.isEmpty()) {
            page_alert(*this, QStringLiteral("테마포착 카드 영역을 찾을 수 없습니다.\n테마포착 탭으로 이동 후 다시 시도해주세요."));
            return;
        }
        const ThemeGridRect rect = parse_theme_grid_rect(text.toStdString());
        // A grid that is in the page but not displayed measures zero.
        if (rect.w <= 0 || rect.h <= 0) {
            page_alert(*this, QStringLiteral("카드 영역의 크기를 측정할 수 없습니다."));
            return;
        }
        const double dpr = capture_dpr(rect.dpr);
        const QImage shot = _grab_web_image();
        if (shot.isNull()) {
            page_alert(*this, QStringLiteral("화면 캡처에 실패했습니다."));
            return;
        }
        // The image's width and height count device pixels, the unit the script measured in. At
        // ratio 1 a grid at x 2000 on a 1920-wide image gives x 1972 and width -52, so nothing is
        // copied.
        const CaptureCrop c = theme_capture_crop(rect, dpr, shot.width(), shot.height());
        // A box wholly off the picture leaves nothing to save.
        const QImage part = c.w > 0 && c.h > 0 ? shot.copy(static_cast<int>(c.x), static_cast<int>(c.y),
                                                           static_cast<int>(c.w), static_cast<int>(c.h))
                                               : QImage();
        const QString path =
            QDir(capture_folder(QDir::homePath())).filePath(capture_file_name(_capture_now()));
        // A null part makes this false, so an empty crop is reported as a failed save.
        if (save_png(part, path)) {
            page_alert(*this, QStringLiteral("저장 완료!\n\n") + path);
            print_line(QStringLiteral("[캡처] 저장: ") + path);
        } else {
            page_alert(*this, QStringLiteral("파일 저장에 실패했습니다."));
        }
    } catch (const std::exception& e) {
        print_line(std::string("[캡처] 오류: ") + e.what());
        page_alert(*this, QStringLiteral("캡처 처리 중 오류가 발생했습니다."));
    } catch (...) {
        print_line("[캡처] 오류: unknown error");
        page_alert(*this, QStringLiteral("캡처 처리 중 오류가 발생했습니다."));
    }
}

// Without a view this returns a null image, which the caller reports as a failed capture.
QImage DiroziVuv::_grab_web_image() { return web ? web->grab().toImage() : QImage(); }

// Local time, so the file name shows the user's own clock.
QDateTime DiroziVuv::_capture_now() const { return QDateTime::currentDateTime(); }

}  // namespace pelamir
