// The main() of a headless test that shows web views: the sandbox setting
// for root, shared GL contexts before the application exists, and every view
// gone before the application object goes.
#pragma once

#include <QCoreApplication>
#include <QtTest>
#include <unistd.h>

template <class App, class Tests>
int run_engine_tests(int argc, char** argv) {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    App app(argc, argv);
    int rc;
    {
        Tests tests;
        rc = QTest::qExec(&tests, argc, argv);
    }
    return rc;
}

#define PELAMIR_ENGINE_TEST_MAIN(Tests, App) \
    int main(int argc, char** argv) { return run_engine_tests<App, Tests>(argc, argv); }
