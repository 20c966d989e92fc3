#pragma once

// Side-by-side measurement against a peer library in one process: the two runs alternate
// round by round on one pinned core, so a load that changes during the run hits both
// alike and their ratio stays meaningful on a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

// The 1-, 5- and 15-minute load averages ("" where unknown).
inline std::string MvBenchLoad()
{
    std::string text;
#if defined(__linux__)
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char buffer[128] = {};
        if (std::fgets(buffer, sizeof buffer, f))
            text = buffer;
        std::fclose(f);
    }
    const size_t cut = text.find(' ', text.find(' ', text.find(' ') + 1) + 1);
    if (cut != std::string::npos)
        text.resize(cut);
#endif
    return text;
}

inline double MvBenchLoad1()
{
    const std::string load = MvBenchLoad();
    return load.empty() ? 0.0 : std::atof(load.c_str());
}

// The core the comparisons run on: MV_BENCH_CORE names it (a number below the count of
// configured cores); without it, the core the thread runs on at the start.
inline int MvBenchCore()
{
#if defined(__linux__)
    if (const char* named = std::getenv("MV_BENCH_CORE")) {
        char* end = nullptr;
        const long core = std::strtol(named, &end, 10);
        if (end != named && *end == '\0' && core >= 0 && core < CPU_SETSIZE)
            return int(core);
        std::fprintf(stderr, "MV_BENCH_CORE=%s is no core number; the current core is used\n", named);
    }
    return sched_getcpu();
#else
    return -1;
#endif
}

// Pins the calling thread to one core (MvBenchCore) for the scope and restores its
// affinity afterwards (threads created meanwhile inherit the pin: start none inside).
class MvBenchPinnedCore {
public:
    MvBenchPinnedCore()
    {
#if defined(__linux__)
        mSaved = pthread_getaffinity_np(pthread_self(), sizeof mMask, &mMask) == 0;
        const int cpu = MvBenchCore();
        if (mSaved && cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0)
                std::fprintf(stderr, "cannot pin to core %d; running unpinned\n", cpu);
        }
#endif
    }
    MvBenchPinnedCore(const MvBenchPinnedCore&) = delete;
    MvBenchPinnedCore& operator=(const MvBenchPinnedCore&) = delete;
    ~MvBenchPinnedCore()
    {
#if defined(__linux__)
        if (mSaved)
            pthread_setaffinity_np(pthread_self(), sizeof mMask, &mMask);
#endif
    }

private:
#if defined(__linux__)
    cpu_set_t mMask;
#endif
    bool mSaved = false;
};

// The value at fraction q (0 .. 1) of sorted values, interpolated between neighbours.
inline double MvBenchQuantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return 0.0;
    const double at = q * double(sorted.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - double(low));
}

// Every iteration is one round: ours once and the peer once, each over items items, the
// side that goes first alternating from round to round (so neither always meets the
// caches the other left); before each side, untimed, between() (a reset both start from).
// Counters: both rates in million items per second; "ratio", the median of the per-round
// ratios peer time / our time (above 1: we are faster), with "ratio_min", "ratio_max"
// and the interquartile range "ratio_iqr" as its spread; the round count and the
// 1-minute load at the end. The iteration time is ours.
template <class Ours, class Peer, class Between>
void MvBenchVersus(benchmark::State& state, int64_t items, Ours ours, Peer peer, Between between)
{
    const MvBenchPinnedCore pin;
    using Clock = std::chrono::steady_clock;
    const auto timed = [&](auto& side) {
        between();
        const auto t0 = Clock::now();
        side();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double ourSeconds = 0.0;
    double peerSeconds = 0.0;
    std::vector<double> ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        double own = 0.0, theirs = 0.0;
        if (oursFirst) {
            own = timed(ours);
            theirs = timed(peer);
        } else {
            theirs = timed(peer);
            own = timed(ours);
        }
        oursFirst = !oursFirst;
        ourSeconds += own;
        peerSeconds += theirs;
        if (own > 0.0)
            ratios.push_back(theirs / own);
        state.SetIterationTime(own);
    }
    std::sort(ratios.begin(), ratios.end());
    const double total = double(items) * double(state.iterations()) / 1e6;
    state.counters["M/s"] = ourSeconds > 0.0 ? total / ourSeconds : 0.0;
    state.counters["peer_M/s"] = peerSeconds > 0.0 ? total / peerSeconds : 0.0;
    state.counters["ratio"] = MvBenchQuantile(ratios, 0.5);
    state.counters["ratio_min"] = ratios.empty() ? 0.0 : ratios.front();
    state.counters["ratio_max"] = ratios.empty() ? 0.0 : ratios.back();
    state.counters["ratio_iqr"] = MvBenchQuantile(ratios, 0.75) - MvBenchQuantile(ratios, 0.25);
    state.counters["rounds"] = double(ratios.size());
    state.counters["load"] = MvBenchLoad1();
}

template <class Ours, class Peer>
void MvBenchVersus(benchmark::State& state, int64_t items, Ours ours, Peer peer)
{
    MvBenchVersus(state, items, ours, peer, [] {});
}

// Ours alone where the peer is not installed, timed as MvBenchVersus times it (for
// benchmarks with manual time): "M/s" and the load.
template <class Ours>
void MvBenchAlone(benchmark::State& state, int64_t items, Ours ours)
{
    const MvBenchPinnedCore pin;
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const double own = std::chrono::duration<double>(Clock::now() - t0).count();
        seconds += own;
        state.SetIterationTime(own);
    }
    state.counters["M/s"] = seconds > 0.0 ? double(items) * double(state.iterations()) / 1e6 / seconds : 0.0;
    state.counters["load"] = MvBenchLoad1();
}
