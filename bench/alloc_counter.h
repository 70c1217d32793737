// Counts heap allocations for a benchmark program (include it in exactly one
// file of the program): set AllocCounter.counting around the code measured.
// With traceLeft > 0 the call stacks of that many counted allocations go to
// stderr, to find where they come from.
#pragma once
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <new>

struct T_AllocCounter {
  bool counting = false;
  long long allocations = 0;
  int traceLeft = 0;
};
inline T_AllocCounter AllocCounter;

void* operator new(std::size_t size) {
  if (AllocCounter.counting) {
    ++AllocCounter.allocations;
    if (AllocCounter.traceLeft > 0) {
      --AllocCounter.traceLeft;
      AllocCounter.counting = false;
      void* frames[24];
      const int n = backtrace(frames, 24);
      std::fprintf(stderr, "ALLOC %zu bytes\n", size);
      backtrace_symbols_fd(frames, n, 2);
      AllocCounter.counting = true;
    }
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
