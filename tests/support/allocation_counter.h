// Counts every operator new made on a thread while `counting` is set there.
// allocation_counter.cpp replaces the global operator new and delete, so it is
// compiled into the allocation tests' own programs only, never into a library
// other tests link.
#pragma once

#include <atomic>

extern thread_local bool counting;
extern std::atomic<long> allocations;
