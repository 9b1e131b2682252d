/*
 * Writes each line, its newline and the flush under one lock, so lines printed from several
 * threads do not mix.
 */
#include "app/print.h"

#include <cstdio>
#include <mutex>

#include "app/debuglog.h"

namespace pelamir {
void print_line(const std::string& utf8) {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void print_failure(const std::string& utf8) {
    print_line(utf8);
    debug_log(utf8, "ERROR");
}
}  // namespace pelamir
