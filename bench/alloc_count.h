// Counts the heap allocations a piece of work makes: the global operator new
// is replaced by one that counts, on the calling thread, while a
// benchalloc::Counting is alive. Include in exactly one source file of a
// benchmark (it defines the replacement operators).
#pragma once

#include <cstdlib>
#include <new>

namespace benchalloc {

inline thread_local long tl_allocs = 0;
inline thread_local int tl_on = 0;

// Counts while alive; allocs() is what was made since it began.
class Counting {
public:
    Counting() : _start(tl_allocs) { ++tl_on; }
    ~Counting() { --tl_on; }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
    long allocs() const { return tl_allocs - _start; }

private:
    long _start;
};

inline void* counted(std::size_t n) {
    if (tl_on) ++tl_allocs;
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
inline void* counted_aligned(std::size_t n, std::align_val_t a) {
    if (tl_on) ++tl_allocs;
    const std::size_t al = static_cast<std::size_t>(a);
    void* p = std::aligned_alloc(al, (n + al - 1) / al * al);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace benchalloc

void* operator new(std::size_t n) { return benchalloc::counted(n); }
void* operator new[](std::size_t n) { return benchalloc::counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return benchalloc::counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return benchalloc::counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return benchalloc::counted_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return benchalloc::counted_aligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
