#include "MvTools/MvRandom.h"

#include <atomic>
#include <ctime>

namespace {

constexpr int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr int32_t kMultiplier = 48271;
// Schrage's decomposition of the modulus: m = a * q + r with r < q.
constexpr int32_t kQuotient = kModulus / kMultiplier;   // 44488
constexpr int32_t kRemainder = kModulus % kMultiplier;  // 3399

std::atomic<int32_t> gSeedCounter{0};

}  // namespace

int RandomStep(int x)
{
    // C division truncates toward zero, so for negative x both terms are negative or
    // zero; every intermediate stays inside 32 bits.
    const int32_t high = x / kQuotient;
    const int32_t low = x % kQuotient;
    int32_t t = kMultiplier * low - kRemainder * high;
    if (t <= 0)
        t += kModulus;
    return t;
}

void RandomSeedFromClock(MvRandom& random)
{
    const int32_t counter = int32_t(uint32_t(gSeedCounter.fetch_add(1, std::memory_order_relaxed)) + 1u);
    const int64_t a = (counter < 0 ? -int64_t(counter) : int64_t(counter)) % kModulus;
    const int64_t s = RandomStep(int(a));
    const int64_t c = (int64_t(std::time(nullptr)) + s) % kModulus;
    random.SetState(int((c < 0 ? -c : c) % kModulus));
}

int RandomNextInt(MvRandom& random)
{
    random.SetState(RandomStep(random.GetState()));
    return random.GetState();
}

double RandomNext(MvRandom& random) { return RandomNextInt(random) / 2147483647.0; }

double RandomUniform(MvRandom& random, double min, double max)
{
    return RandomNextInt(random) / 2147483647.0 * (max - min) + min;
}
