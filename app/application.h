// The application object: every event handler runs under the unhandled-error
// hook, and SIGTERM/SIGINT end the run the orderly way (windows close, their
// close handlers run, the exit entries are written).
#pragma once

#include <QApplication>

class QSocketNotifier;

namespace pelamir {

// SIGTERM and SIGINT are caught from here on; they take effect once an event
// loop runs (the gate dialog or the main loop). Call first thing in main().
void install_quit_signals();

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;
    bool notify(QObject* receiver, QEvent* event) override;

private slots:
    void _on_signal();

private:
    QSocketNotifier* _sig_notifier = nullptr;
};

}  // namespace pelamir
