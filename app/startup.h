#pragma once

namespace pelamir {

// The program's start-up sequence, from the first log entry to the end of the
// event loop; returns the process exit code. Errors escape to the caller.
int run_startup(int& argc, char** argv);


}  // namespace pelamir
