#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varnek::heap_retention {

// Freed memory stays with the process, up to a bound, instead of going back to the system
// after every large free. The polls and reports of a quiet minute each build and free a few
// megabytes of records; with glibc's defaults (trim above 128 KiB free at the top of the heap,
// blocks of 128 KiB and more mapped and unmapped each time) every read paid its pages again
// in faults, about two thirds of a minute's reading time on a virtual machine, and on the UI
// thread. The bound is what a warning program may hold back: at most 64 MiB kept free at the
// top of the heap; blocks up to 32 MiB (glibc's own ceiling for this) come from the heap.
inline void retainFreedHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

// Gives the free memory of every heap arena back to the system: the top of each heap and the
// whole pages of free runs inside it. The work of start-up (geodata parsed, the map's first
// layers built on workers) leaves tens of megabytes free in the workers' arenas, below the
// bound above and in the middle of heaps, where the allocator would keep them for good. It
// takes each arena's lock in turn, so it belongs on a worker, not the UI thread.
inline void giveBackFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace varnek::heap_retention
