// Runs a loopback HTTP server on a thread of its own, so that a test can make
// blocking requests against it from the test's thread.
#pragma once

#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <condition_variable>

#include "tools/devpeer/http_server.h"

class ServerThread {
public:
    explicit ServerThread(peer::HttpServer::Handler handler) {
        // The server is built inside the thread's function, so it belongs to that thread. The
        // handler is copied in, since the parameter ends with the constructor while the thread
        // runs on.
        _thread = QThread::create([this, handler] {
            peer::HttpServer server(handler);
            bool ok = server.listen();
            {
                std::lock_guard<std::mutex> l(_m);
                // Set before _ready and under the lock, so port() needs no lock after
                // construction. It is 0 when listening failed.
                _port = ok ? server.port() : 0;
                _ready = true;
            }
            _cv.notify_all();
            QEventLoop loop;
            _loop = &loop;
            loop.exec();
            _loop = nullptr;
        });
        _thread->start();
        std::unique_lock<std::mutex> l(_m);
        _cv.wait(l, [this] { return _ready; });
    }
    ~ServerThread() {
        while (!_loop) QThread::msleep(1);
        // The constructor can return before the loop exists, hence the wait for _loop. A queued
        // quit also survives being posted just before exec() begins.
        QMetaObject::invokeMethod(_loop, "quit", Qt::QueuedConnection);
        _thread->wait();
        delete _thread;
    }
    quint16 port() const { return _port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

private:
    QThread* _thread = nullptr;
    std::mutex _m;
    std::condition_variable _cv;
    bool _ready = false;
    quint16 _port = 0;
    std::atomic<QEventLoop*> _loop{nullptr};
};
