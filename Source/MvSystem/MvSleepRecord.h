#pragma once

#include <cstdint>

// What SleepMs (MvSystem.h) of this library copy was asked since the start or the last
// reset: the sleeps, their milliseconds as given, and the nanoseconds asked of the system
// under the time scale. Tests count fixed waits with it instead of timing them.
struct MvSleepRecord {
    int64_t calls = 0;
    int64_t nominalMs = 0;
    int64_t scaledNs = 0;
};
MvSleepRecord GetSleepRecord();
void ResetSleepRecord();
