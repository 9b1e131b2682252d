#include "sync/sync_workers.h"

#include <QDeadlineTimer>
#include <QThread>
#include <string>

#include "app/debuglog.h"
#include "app/http.h"

namespace pelamir {

SyncWorkers::SyncWorkers() = default;

// Running exchanges are cut off first; the wait is only a bound should one
// not notice.
SyncWorkers::~SyncWorkers() { end(25000); }

void SyncWorkers::start(const char* place, std::function<void(Liveness&)> job) {
    _reap();
    std::shared_ptr<Liveness> life = _life;
    QThread* t = QThread::create([life, where = std::string(place), job = std::move(job)] {
        try {
            job(*life);
        } catch (...) {
            report_current_exception(where);
        }
    });
    _threads.push_back(t);
    t->start();
}

void SyncWorkers::end(int wait_ms) {
    _life->end();
    // Their exchanges end now instead of running out their time-outs.
    if (running() > 0) http_abort_all();
    QDeadlineTimer deadline(wait_ms);
    for (QThread* t : _threads) {
        if (t->wait(deadline)) delete t;
        // else: it reaches nothing of the window any more; leave it rather
        // than destroy a running thread.
    }
    _threads.clear();
}

int SyncWorkers::running() const {
    int n = 0;
    for (QThread* t : _threads)
        if (!t->isFinished()) ++n;
    return n;
}

void SyncWorkers::_reap() {
    std::vector<QThread*> keep;
    for (QThread* t : _threads) {
        if (t->isFinished()) {
            t->wait();
            delete t;
        } else {
            keep.push_back(t);
        }
    }
    _threads.swap(keep);
}

}  // namespace pelamir
