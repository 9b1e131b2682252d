#include <cstdio>

#include "app/config.h"
#include "app/debuglog.h"
#include "app/application.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    // The hook is in place from here on: anything escaping initialisation or
    // the start-up is logged and ends the process with exit code 1.
    pelamir::install_quit_signals();
    try {
        pelamir::init_paths();
        return pelamir::run_startup(argc, argv);
    } catch (...) {
        pelamir::report_current_exception("start-up");
        return 1;
    }
}
