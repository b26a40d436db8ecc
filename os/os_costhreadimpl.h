// Private to the thread module and its tests: the time budgets of a start and a stop. Tests
// shorten them to exercise a start or a stop that runs out of time without waiting for real.
#pragma once

#include <atomic>
#include <cstdint>

// How long Start waits for the new thread to run (5 s) and Stop for the thread to end (70 s).
extern std::atomic<int32_t> s_lThreadStartLimitMs;
extern std::atomic<int32_t> s_lThreadStopLimitMs;
