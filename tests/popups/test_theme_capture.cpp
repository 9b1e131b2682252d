// The theme-card capture: the page's measure, the crop for the device-pixel
// ratio, the file's name and folder; then the real window and page: the PNG
// holds exactly the grid with its margins, every failure has its alert and
// writes nothing, and success is reported only for a file that was written.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/application.h"
#include "app/config.h"
#include "popups/theme_capture.h"
#include "shell/dirozivuv.h"
#include "shell/web_bridge.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/window_page.h"

using namespace pelamir;

// The real window and page, without the feed and the servers; alerts are
// recorded instead of shown, the clock and the grab can be stood in for.
class CaptureWindow : public DiroziVuv {
public:
    QStringList scripts;
    QDateTime now = QDateTime(QDate(2025, 1, 14), QTime(15, 32, 7));
    bool nullGrab = false;
    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    QDateTime _capture_now() const override { return now; }
    QImage _grab_web_image() override { return nullGrab ? QImage() : DiroziVuv::_grab_web_image(); }
    // The alert texts, decoded from their scripts.
    QStringList alerts() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("alert(") && s.endsWith(")"))
                out << QJsonDocument::fromJson(("[" + s.mid(6, s.size() - 7) + "]").toUtf8()).array().at(0).toString();
        return out;
    }

protected:
    void _run_js_now(const QString& code) override {
        if (code.startsWith("alert(")) scripts << code;
        else DiroziVuv::_run_js_now(code);
    }
};

static const QString kNotFound = QString::fromUtf8("테마포착 카드 영역을 찾을 수 없습니다.\n테마포착 탭으로 이동 후 다시 시도해주세요.");
static const QString kNoSize = QString::fromUtf8("카드 영역의 크기를 측정할 수 없습니다.");
static const QString kBroken = QString::fromUtf8("캡처 처리 중 오류가 발생했습니다.");

class TestThemeCapture : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    CaptureWindow* w = nullptr;

    QVariant page(const QString& code) { return windowtest::page_eval(w->web, code); }
    // A fresh home folder for one capture, with or without "Downloads".
    QString home(const QString& name, bool downloads) {
        const QString h = tmp.path() + "/" + name;
        QDir().mkpath(downloads ? h + "/Downloads" : h);
        qputenv("HOME", h.toUtf8());
        return h;
    }
    // Captures and returns the alert it ended with.
    QString capture() {
        const int before = w->alerts().size();
        w->bridge->onCaptureTheme();
        if (!QTest::qWaitFor([&] { return w->alerts().size() > before; }, 5000)) return QStringLiteral("<no alert>");
        return w->alerts().last();
    }
    void showThemeTab(bool on) {
        page(QStringLiteral("activateTab(document.querySelector('#tabBar [data-t=\"%1\"]'))")
                 .arg(on ? QString::fromUtf8("테마포착") : QString::fromUtf8("실시간")));
        QTest::qWait(300);  // a frame of the new layout
    }

private slots:
    // ---- rules ----------------------------------------------------------------

    void crop_data() {
        QTest::addColumn<QString>("rect");
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QRect>("crop");
        const QString r = R"({"x": %1, "y": %2, "w": %3, "h": %4, "dpr": %5})";
        const QSize img(1360, 780);
        QTest::newRow("ratio 1") << r.arg(100).arg(50).arg(900).arg(400).arg("1") << img << QRect(72, 42, 956, 416);
        QTest::newRow("ratio 1.25") << r.arg(100).arg(50).arg(900).arg(400).arg("1.25") << img << QRect(65, 40, 970, 420);
        QTest::newRow("ratio 1.5") << r.arg(100).arg(50).arg(900).arg(400).arg("1.5") << img << QRect(58, 38, 984, 424);
        QTest::newRow("ratio 2") << r.arg(100).arg(50).arg(900).arg(400).arg("2") << QSize(2720, 1560) << QRect(44, 34, 1012, 432);
        QTest::newRow("ratio 0") << r.arg(100).arg(50).arg(900).arg(400).arg("0") << img << QRect(72, 42, 956, 416);
        QTest::newRow("ratio null") << r.arg(100).arg(50).arg(900).arg(400).arg("null") << img << QRect(72, 42, 956, 416);
        QTest::newRow("no ratio") << QString(R"({"x": 100, "y": 50, "w": 900, "h": 400})") << img << QRect(72, 42, 956, 416);
        // The near edge clamped at 0 keeps the full padded size.
        QTest::newRow("near edges") << r.arg(10).arg(3).arg(900).arg(400).arg("1") << img << QRect(0, 0, 956, 416);
        QTest::newRow("far edges") << r.arg(1000).arg(700).arg(900).arg(400).arg("1") << img << QRect(972, 692, 388, 88);
        QTest::newRow("whole numbers as decimals") << r.arg("100.0").arg(50).arg(900).arg(400).arg("1") << img
                                                   << QRect(72, 42, 956, 416);
    }
    void crop() {
        QFETCH(QString, rect);
        QFETCH(QSize, full);
        QFETCH(QRect, crop);
        const ThemeGridRect g = parse_theme_grid_rect(rect.toStdString());
        const CaptureCrop c = theme_capture_crop(g, capture_dpr(g.dpr), full.width(), full.height());
        QCOMPARE(QRect(int(c.x), int(c.y), int(c.w), int(c.h)), crop);
    }

    void brokenMeasures_data() {
        QTest::addColumn<QString>("rect");
        QTest::newRow("not JSON") << "{x: 1}";
        QTest::newRow("a list") << "[1, 2, 3, 4]";
        QTest::newRow("no h") << R"({"x": 1, "y": 2, "w": 3})";
        QTest::newRow("a text") << R"({"x": "1", "y": 2, "w": 3, "h": 4})";
        QTest::newRow("a fraction") << R"({"x": 1.5, "y": 2, "w": 3, "h": 4})";
        QTest::newRow("huge") << R"({"x": 1, "y": 2, "w": 30000000000000, "h": 4})";
        QTest::newRow("beyond 64 bits") << R"({"x": 1, "y": 2, "w": 3, "h": -99999999999999999999999})";
        QTest::newRow("ratio a text") << R"({"x": 1, "y": 2, "w": 3, "h": 4, "dpr": "1.5"})";
        QTest::newRow("ratio huge") << R"({"x": 1, "y": 2, "w": 3, "h": 4, "dpr": 1e300})";
    }
    void brokenMeasures() {
        QFETCH(QString, rect);
        QVERIFY_EXCEPTION_THROWN(
            {
                const ThemeGridRect g = parse_theme_grid_rect(rect.toStdString());
                theme_capture_crop(g, capture_dpr(g.dpr), 100, 100);
            },
            std::runtime_error);
    }

    void fileNameAndFolder() {
        QCOMPARE(capture_file_name(QDateTime(QDate(2025, 1, 14), QTime(15, 32, 7))),
                 QString::fromUtf8("테마포착_20250114_153207.png"));
        QCOMPARE(capture_file_name(QDateTime(QDate(2026, 12, 1), QTime(9, 5, 0))),
                 QString::fromUtf8("테마포착_20261201_090500.png"));
        QTemporaryDir h;
        QCOMPARE(capture_folder(h.path()), h.path());
        QFile file(h.path() + "/Downloads");  // a file of that name is no folder
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(capture_folder(h.path()), h.path());
        QVERIFY(QFile::remove(h.path() + "/Downloads"));
        QVERIFY(QDir(h.path()).mkdir("Downloads"));
        QCOMPARE(capture_folder(h.path()), h.path() + "/Downloads");
        // The form the start looks for among leftovers, and nothing near it.
        QVERIFY(is_capture_file_name(QString::fromUtf8("테마포착_20250114_153207.png")));
        for (const char* other : {"테마포착_2025011_153207.png", "테마포착_20250114_153207.png.png", "x테마포착_20250114_153207.png",
                                  "테마포착_20250114_153207.jpg", "photo.png"})
            QVERIFY2(!is_capture_file_name(QString::fromUtf8(other)), other);
    }

    // ---- the window -------------------------------------------------------------

    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
        w = new CaptureWindow;
        w->show();
        QSignalSpy loaded(w->web, &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(20000));
        // Six cards on a grid painted magenta with the cards hidden, so the
        // picture shows exactly where the grid is.
        QString cards = "[";
        for (int i = 1; i <= 6; ++i)
            cards += QString(R"(%1{"themenm": "T%2", "stocks": [{"code": "C%2", "dp_nm": "s", "drate": 1, "price": 1, "value": 1}]})")
                         .arg(i > 1 ? ", " : "")
                         .arg(i);
        cards += "]";
        page(QStringLiteral("updateTheme(%1);var s=document.createElement('style');"
                            "s.textContent='#thm-grid{background:#ff00ff !important}#thm-grid .thm-card{visibility:hidden}';"
                            "document.head.appendChild(s);true")
                 .arg(QString::fromUtf8(QJsonDocument(QJsonArray{cards}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    }
    void cleanupTestCase() {
        delete w;
        w = nullptr;
    }
    void init() {
        w->scripts.clear();
        w->nullGrab = false;
        showThemeTab(true);
    }

    // The picture is the grid with its margins, at the device-pixel size.
    void savesTheGridWithItsMargins() {
        const QString h = home("with-downloads", true);
        const QJsonObject r = QJsonDocument::fromJson(page(QString::fromUtf8(THEME_GRID_RECT_SCRIPT)).toString().toUtf8()).object();
        QVERIFY2(r.value("w").toInt() > 0 && r.value("h").toInt() > 0, qPrintable(QJsonDocument(r).toJson()));
        const double dpr = r.value("dpr").toDouble();
        qInfo("device-pixel ratio %.2f, grid at %d,%d size %dx%d", dpr, r.value("x").toInt(), r.value("y").toInt(),
              r.value("w").toInt(), r.value("h").toInt());
        const QString path = h + "/Downloads/" + QString::fromUtf8("테마포착_20250114_153207.png");
        QCOMPARE(capture(), QString::fromUtf8("저장 완료!\n\n") + path);
        QImage png(path);
        QVERIFY(!png.isNull());
        const int px = int(28 * dpr), py = int(8 * dpr), gw = r.value("w").toInt(), gh = r.value("h").toInt();
        QCOMPARE(png.size(), QSize(gw + 2 * px, gh + 2 * py));
        auto magenta = [&](int x, int y) {
            const QColor c = png.pixelColor(x, y);
            return c.red() > 240 && c.green() < 20 && c.blue() > 240;
        };
        // Inside the grid, a little in from each edge: magenta; the margins: not.
        for (const QPoint p : {QPoint(px + 3, py + 3), QPoint(px + gw - 4, py + gh - 4), QPoint(px + gw / 2, py + gh / 2)})
            QVERIFY2(magenta(p.x(), p.y()), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        for (const QPoint p : {QPoint(px - 3, py + gh / 2), QPoint(px + gw + 2, py + gh / 2), QPoint(px + gw / 2, py - 3),
                               QPoint(px + gw / 2, py + gh + 2)})
            QVERIFY2(!magenta(p.x(), p.y()), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        QCOMPARE(w->alerts().size(), 1);

        // Within the same second the later capture replaces the earlier.
        page("document.getElementById('thm-grid').style.setProperty('background','#00ff00','important');true");
        QTest::qWait(300);
        QCOMPARE(capture(), QString::fromUtf8("저장 완료!\n\n") + path);
        QCOMPARE(QImage(path).pixelColor(px + gw / 2, py + gh / 2), QColor(0, 255, 0));
        QCOMPARE(QDir(h + "/Downloads").entryList(QDir::Files), QStringList({QString::fromUtf8("테마포착_20250114_153207.png")}));
        page("document.getElementById('thm-grid').style.removeProperty('background');true");
        QTest::qWait(300);
    }

    // No "Downloads" folder: the home folder; the path reaches the alert as it
    // is, quotes and backslashes included.
    void homeFolderWithoutDownloads() {
        const QString h = home(QString::fromUtf8("it's a \\ \"home\" 폴더"), false);
        const QString path = h + "/" + QString::fromUtf8("테마포착_20250114_153207.png");
        QCOMPARE(capture(), QString::fromUtf8("저장 완료!\n\n") + path);
        QVERIFY(!QImage(path).isNull());
    }

    // A file that cannot be written is never reported as saved.
    void saveFailureIsReported() {
        const QString h = home("blocked", true);
        const QString path = h + "/Downloads/" + QString::fromUtf8("테마포착_20250114_153207.png");
        QVERIFY(QDir().mkpath(path));  // a folder stands where the file would go
        QCOMPARE(capture(), QString::fromUtf8("파일 저장에 실패했습니다."));
        QCOMPARE(w->alerts().size(), 1);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(h + "/Downloads").entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void failuresHaveTheirAlerts() {
        const QString h = home("failures", true);
        w->nullGrab = true;
        QCOMPARE(capture(), QString::fromUtf8("화면 캡처에 실패했습니다."));
        w->nullGrab = false;
        showThemeTab(false);  // the grid measures 0 x 0 while its tab is hidden
        QCOMPARE(capture(), kNoSize);
        showThemeTab(true);
        // What the page may answer.
        const QList<QPair<QVariant, QString>> answers = {
            {QVariant(), kNotFound},
            {QVariant(QString()), kNotFound},
            {QVariant(QString("not json")), kBroken},
            {QVariant(QString(R"({"x": 1, "y": 2, "w": 30})")), kBroken},
            {QVariant(QString(R"({"x": "1", "y": 2, "w": 30, "h": 40})")), kBroken},
            {QVariant(QString(R"({"x": 1, "y": 2, "w": 0, "h": 40, "dpr": "bad"})")), kNoSize},
            {QVariant(QString(R"({"x": 1, "y": 2, "w": 30, "h": -4})")), kNoSize},
            {QVariant(QString(R"({"x": 1, "y": 2, "w": 30, "h": 40, "dpr": "1.5"})")), kBroken},
        };
        for (const auto& a : answers) {
            w->scripts.clear();
            w->_on_theme_grid_rect(a.first);
            QCOMPARE(w->alerts(), QStringList({a.second}));
        }
        // No grid in the page.
        page("window._grid=document.getElementById('thm-grid');window._grid.remove();true");
        QCOMPARE(capture(), kNotFound);
        page("document.getElementById('p-테마포착').insertBefore(window._grid,document.querySelector('.thm-cap-row'));true");
        QCOMPARE(QDir(h + "/Downloads").entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(h).entryList(QDir::Files), QStringList());
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestThemeCapture, Application)
#include "test_theme_capture.moc"
