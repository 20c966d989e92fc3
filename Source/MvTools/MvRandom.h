#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"

// The minimal standard generator of Park and Miller: s = 48271 * s mod (2^31 - 1).
// Not a cryptographic generator.
class MV_EXPORT MvRandom {
public:
    explicit MvRandom(int seed) : mState(seed) {}  // taken as it is, without reduction
    int GetState() const { return mState; }
    void SetState(int state) { mState = state; }

private:
    int32_t mState;
};

// One step for any 32-bit x: 48271 * x mod (2^31 - 1), exact; a result of 0 becomes
// 2^31 - 1, so 0 and 2^31 - 1 both lead to the fixed point 2^31 - 1.
MV_EXPORT int RandomStep(int x);
// Seeds from the clock and a process-wide counter: two seeds in one second differ.
MV_EXPORT void RandomSeedFromClock(MvRandom& random);
MV_EXPORT int RandomNextInt(MvRandom& random);  // 1 .. 2^31 - 1
MV_EXPORT double RandomNext(MvRandom& random);  // (0, 1]
MV_EXPORT double RandomUniform(MvRandom& random, double min, double max);
