// The program's application object for a benchmark that drives the real main
// window against a data server alone: the program's own application class
// (without the start-up's style and font settings), the engine's sandbox off
// when run as root (as scripts/run has it), drawn the way the program draws
// on this display, the folders set up. The settings the bench wants
// (benchwin::use_data_server_only) are made before the call.
#pragma once

#include <QGuiApplication>

#include <memory>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "app/render_path.h"

namespace benchwin {

inline std::unique_ptr<pelamir::Application> program_application(int& argc, char** argv) {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto app = std::make_unique<pelamir::Application>(argc, argv);
    pelamir::choose_render_path();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    pelamir::init_paths();
    return app;
}

}  // namespace benchwin
