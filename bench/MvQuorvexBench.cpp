// The stand-in application library as a front end meets it: a CallApp round trip with
// one reply, FOGRA39L.ti3 (1,617 patches) opened (6), listed (5504) and shown (the view's
// 3011) in the data editor's default mode, and the same round trip and a point-cloud
// reply through the binding and the bus to 200 registered objects.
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

// The bus behind the binding: every reply visits all registered objects.
class Listener : public MvCommObject {
public:
    explicit Listener(uint64_t id) : MvCommObject(id, true) { }
    void HandleMessage(const MvAppMessage& m) override { bytes += m.Text.GetLength(); }
    int64_t bytes = 0;
};

void BindStandIn()
{
    static const bool bound = [] {
        Lib();
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        InstallUIHandler(HandleUiCall);
        return IsAppLibraryLoaded();
    }();
    if (!bound)
        std::abort();
}

void BM_RoundTripTo200Objects(benchmark::State& state)
{
    BindStandIn();
    CallAppInit("Quillon8");
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>(i % 2 ? ~uint64_t(0) : uint64_t(5000 + i)));
    MvCommObject sender(~uint64_t(0));
    const MvAppMessage request(1013, ~uint64_t(0), 0, "UpdateCheck/UpdateIntervalEnabled", 0);
    for (auto _ : state)
        sender.SendToApp(request);
    listeners.clear();
    CallAppDeInit();
}
BENCHMARK(BM_RoundTripTo200Objects);

// The library's call into the front end with a 100,000-point cloud (24 bytes a point as
// hexadecimal text, 4.8 MB): one copy into the record, shared by 200 receivers.
void BM_PointCloudReplyShared(benchmark::State& state)
{
    BindStandIn();
    const std::string cloud(4800000, 'A');
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>(21));
    for (auto _ : state)
        ForwardCallUI(3011, 0, cloud.c_str(), 0, 21);
    state.SetBytesProcessed(state.iterations() * int64_t(cloud.size()));
    if (listeners.front()->bytes != int64_t(state.iterations()) * int64_t(cloud.size()))
        state.SkipWithError("a receiver missed the cloud");
    listeners.clear();
}
BENCHMARK(BM_PointCloudReplyShared)->Unit(benchmark::kMillisecond);

} // namespace
