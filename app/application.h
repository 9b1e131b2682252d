// The application object: every event handler runs under the unhandled-error
// hook, and SIGTERM/SIGINT end the run the orderly way (windows close, their
// close handlers run, the exit entries are written).
#pragma once

#include <QApplication>

class QSocketNotifier;

namespace pelamir {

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
