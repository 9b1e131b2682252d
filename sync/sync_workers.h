// The short-lived worker threads of the server sync. Each runs one job; a job
// writes into the window and queues its continuation only through the shared
// liveness guard, so once the window has ended the guard nothing of it is
// touched. The window waits for running jobs (bounded) when it goes, so no
// worker outlives the application object in the ordinary case.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "feed/wire/liveness.h"

class QThread;

namespace pelamir {

class SyncWorkers {
public:
    SyncWorkers();
    ~SyncWorkers();
    SyncWorkers(const SyncWorkers&) = delete;
    SyncWorkers& operator=(const SyncWorkers&) = delete;

    // Starts `job` on a new thread and returns at once. `job` receives the
    // guard to run its hand-over through; whatever escapes it is logged with
    // `place`.
    void start(const char* place, std::function<void(Liveness&)> job);
    // Ends the guard and waits up to `wait_ms` for the jobs still running; a
    // job that takes longer is left to finish on its own.
    void end(int wait_ms);
    // Jobs started and not yet finished.
    int running() const;

private:
    void _reap();
    std::shared_ptr<Liveness> _life = std::make_shared<Liveness>();
    std::vector<QThread*> _threads;
};

}  // namespace pelamir
