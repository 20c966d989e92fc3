// The 3D view's per-event work against the recording back end: the scene script runs at
// every scene rebuild, the ray pick at every mouse event.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "MvwxGLRecorder.h"
#include "MvwxClasses/GL/GLSettings.h"

namespace {
// Runs the 3D helper against a recorder instead of a real GL context, once for scene scripts and
// once for ray picks. Both benchmarks put in-memory settings in place first and restore the old
// ones last; the inner block makes sure that helper and recorder are gone by then. PointScript
// writes two set-up commands and then one p line per point, with a decimal comma in the second
// number: point 1 is "p 1 7,5 13".
std::string PointScript(int n)
{
    std::string script = "r 0 0 0 255 255 255 c 255 0 0\n";
    for (int i = 0; i < n; ++i)
        script += "p " + std::to_string(i % 256) + " " + std::to_string(i * 7 % 256) + ",5 " +
                  std::to_string(i * 13 % 256) + "\n";
    return script;
}

void BM_SceneScriptPoints(benchmark::State& state)
{
    GLMemorySettings settings;
    GLSettings* old = SetGLSettings(&settings);
    {
        MvwxGLRecorder gl;
        MvObjectPtr<MvwxRecordingHelper> helper;
        helper.Adopt(new MvwxRecordingHelper(gl));
        const MvString script(PointScript(int(state.range(0))).c_str());
        helper->events.reserve(size_t(state.range(0)) + 8);
        for (auto _ : state) {
            // Emptied in each round, so the events do not pile up and the space reserved above can
            // be used again.
            helper->ClearEvents();
            helper->RunScene(script);
            benchmark::DoNotOptimize(helper->events.data());
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    SetGLSettings(old);
}
BENCHMARK(BM_SceneScriptPoints)->Arg(70000)->Unit(benchmark::kMillisecond);

void BM_PickByRay(benchmark::State& state)
{
    GLMemorySettings settings;
    GLSettings* old = SetGLSettings(&settings);
    {
        MvwxGLRecorder gl;
        MvObjectPtr<MvwxRecordingHelper> helper;
        helper.Adopt(new MvwxRecordingHelper(gl));
        std::vector<GLPointRecord> points;
        const int n = int(state.range(0));
        for (int i = 0; i < n; ++i)
            points.push_back({0, 0, 0, float(i % 47) / 46, float(i / 47 % 47) / 46, float(i / 2209 % 47) / 46});
        helper->SetMaxPointSize(10);
        helper->SetPointData(MvwxPointHex(points).c_str());
        helper->SetPointSize(2);
        helper->SetHiddenPoints("1 5 9");
        helper->SetLastMouse(120, 140);
        helper->DragRotate(150, 300, 160, 300);
        int x = 0;
        for (auto _ : state) {
            // The mask sweeps x from 100 to 163, so successive picks use different rays.
            benchmark::DoNotOptimize(helper->PickByRay(100 + (x++ & 63), 150));
        }
        state.SetItemsProcessed(state.iterations() * n);
    }
    SetGLSettings(old);
}
BENCHMARK(BM_PickByRay)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace
