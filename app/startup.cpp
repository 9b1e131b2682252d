#include "app/startup.h"

#include <QDir>
#include <QFont>
#include <QStyleFactory>
#include <cstdlib>

#include "app/application.h"
#include "app/atomic_file.h"
#include "app/config.h"
#include "app/debuglog.h"
#include "app/gates.h"
#include "app/render_path.h"
#include "app/version.h"
#include "popups/maintenance_dialog.h"
#include "popups/theme_capture.h"
#include "shell/dirozivuv.h"

namespace pelamir {

static void atexit_entry() { debug_log("프로세스 종료 (atexit)", "INFO"); }

int run_startup(int& argc, char** argv) {
    // Temporary files of saves a killed run left behind go before anything
    // is written.
    remove_temp_leftovers(data_dir(), is_data_file_name);
    remove_temp_leftovers(capture_folder(QDir::homePath()), is_capture_file_name);
    std::string rule;
    for (int i = 0; i < 38; ++i) rule += "═";
    debug_log(rule, "INFO");
    debug_log(std::string("앱 시작 (버전: ") + CURRENT_VERSION + ")", "INFO");
    std::atexit(atexit_entry);

    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");
    try {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    } catch (...) {
    }

    Application app(argc, argv);
    // Before the first web view: without a graphics card the window is drawn
    // in software.
    choose_render_path();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The font the program is designed for; where it is not installed the
    // closest Korean fonts stand in.
    QFont::insertSubstitutions(QStringLiteral("맑은 고딕"),
                               {QStringLiteral("Malgun Gothic"), QStringLiteral("NanumGothic"),
                                QStringLiteral("Noto Sans CJK KR"), QStringLiteral("UnDotum")});
    QFont font(QStringLiteral("맑은 고딕"), 9);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);

    VersionResult v = check_version();
    THEME_ACCESS().slot[0] = v.theme_access;

    Gate gate = choose_gate(v);
    if (gate.kind != Gate::None) {
        MaintenanceDialog::Args a;
        a.msg = gate.msg;
        a.title = gate.title;
        a.subtitle = gate.subtitle;
        a.show_contact = gate.show_contact;
        MaintenanceDialog dlg(a);
        dlg.exec();
        return 0;
    }

    DiroziVuv window;
    window.show();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { debug_log("앱 종료 (aboutToQuit)", "INFO"); });
    return app.exec();
}

}  // namespace pelamir
