// The stand-in application library as a front end meets it: a CallApp round trip with
// one reply, and FOGRA39L.ti3 (1,617 patches) opened (6), listed (5504) and shown (the
// view's 3011) in the data editor's default mode.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MvwxClasses/MvAppLibrary.h"
#include "MvwxClasses/MvCommObject.h"
#include "QuorvexLoader.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";

uint64_t gLastParam = 0;
size_t gTextBytes = 0;

uint32_t Receive(int32_t, uint64_t, const char* text, uint64_t param, uint64_t)
{
    gLastParam = param;
    gTextBytes += text ? std::char_traits<char>::length(text) : 0;
    return 0;
}

const QuorvexLibrary& Lib()
{
    static const QuorvexLibrary& library = []() -> const QuorvexLibrary& {
        // Settings of the benchmark stay out of the user's folders.
        setenv("XDG_CONFIG_HOME", "/tmp/mv-quorvex-bench", 1);
        const QuorvexLibrary& l = QuorvexLibrary::Get(MV_QUORVEX_LIBRARY);
        l.SetUICommFunc(Receive);
        return l;
    }();
    return library;
}

void BM_CallAppRoundTrip(benchmark::State& state)
{
    const QuorvexLibrary& l = Lib();
    l.AppInit("Quillon8");
    for (auto _ : state)
        l.CallApp(1013, 0, "UpdateCheck/UpdateIntervalEnabled", 0, ~uint64_t(0));
    l.AppDeInit();
}
BENCHMARK(BM_CallAppRoundTrip);

void BM_OpenListShowFogra39(benchmark::State& state)
{
    const QuorvexLibrary& l = Lib();
    for (auto _ : state) {
        l.AppInit("Quillon8");
        l.CallApp(5482, 0, "", 0, 0);
        const uint64_t main = gLastParam;
        gTextBytes = 0;
        l.CallApp(6, 0, kFogra39, 0, 0);
        l.CallApp(5504, 0, "", 0, 0);
        l.CallApp(3010, 0, "", 0, main);
        l.CallApp(5488, 0, "FOGRA39L.ti3", 0, 0);
        benchmark::DoNotOptimize(gTextBytes);
        l.AppDeInit();
    }
}
BENCHMARK(BM_OpenListShowFogra39)->Unit(benchmark::kMillisecond);

} // namespace
