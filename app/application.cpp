/*
 * Turns SIGTERM and SIGINT into ordinary event-loop work, and sends exceptions that escape an
 * event handler to the error report. The signal handler writes one byte to a socket pair; the
 * notifier on the other end wakes the loop, and the slot closes the windows there. The constructor
 * calls install_quit_signals itself, so an earlier call from main only makes the catching start
 * sooner.
 */
#include "app/application.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/debuglog.h"

namespace pelamir {

static int g_sig_fd[2] = {-1, -1};

// Only async-signal-safe calls such as write are allowed here; Qt calls are not.
static void on_signal(int) {
    char c = 1;
    if (g_sig_fd[0] >= 0) (void)!::write(g_sig_fd[0], &c, 1);
}

void install_quit_signals() {
    // The pair already exists on a second call.
    if (g_sig_fd[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_sig_fd) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    install_quit_signals();
    if (g_sig_fd[1] >= 0) {
        _sig_notifier = new QSocketNotifier(g_sig_fd[1], QSocketNotifier::Read, this);
        connect(_sig_notifier, &QSocketNotifier::activated, this, &Application::_on_signal);
    }
}

Application::~Application() = default;

void Application::_on_signal() {
    char buf[16];
    (void)!::read(g_sig_fd[1], buf, sizeof buf);
    // A modal gate dialog or the main window: closing them ends the run
    // through the usual paths.
    closeAllWindows();
    if (topLevelWidgets().isEmpty()) quit();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::string place = "event ";
        place += std::to_string(event ? static_cast<int>(event->type()) : -1);
        if (receiver) place += std::string(" to ") + receiver->metaObject()->className();
        report_current_exception(place);
        // The event counts as not handled and the loop goes on.
        return false;
    }
}

}  // namespace pelamir
