#ifndef VOSKAR_TIMER_FLAGS_H
#define VOSKAR_TIMER_FLAGS_H

// Shared with the timer thread: the only data that crosses threads.

#include <atomic>

extern std::atomic<int> logic;    // logic ticks owed
extern std::atomic<int> network;  // 1 when the local player's aim is due to be sent

#endif
