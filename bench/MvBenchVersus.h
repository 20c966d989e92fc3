#pragma once

// Side-by-side measurement against a peer library in one process: the two runs alternate
// round by round on one pinned core, so a load that changes during the run hits both
// alike and their ratio stays meaningful on a busy machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Pins the calling thread to the core it runs on for the scope and restores its affinity
// afterwards (threads created meanwhile inherit the pin: start none inside).
class MvBenchPinnedCore {
public:
    MvBenchPinnedCore()
    {
#if defined(__linux__)
        mSaved = pthread_getaffinity_np(pthread_self(), sizeof mMask, &mMask) == 0;
        const int cpu = sched_getcpu();
        if (mSaved && cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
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

// Every iteration is one round: ours once, then the peer once, each over items items;
// before each round, untimed, between() (a reset both sides start from).
// Counters: both rates in million items per second, "ratio" = peer time / our time (above
// 1: we are faster) and the 1-minute load at the end. The iteration time is ours.
template <class Ours, class Peer, class Between>
void MvBenchVersus(benchmark::State& state, int64_t items, Ours ours, Peer peer, Between between)
{
    const MvBenchPinnedCore pin;
    using Clock = std::chrono::steady_clock;
    double ourSeconds = 0.0;
    double peerSeconds = 0.0;
    for (auto _ : state) {
        between();
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        peer();
        const auto t2 = Clock::now();
        const double own = std::chrono::duration<double>(t1 - t0).count();
        ourSeconds += own;
        peerSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(own);
    }
    const double total = double(items) * double(state.iterations()) / 1e6;
    state.counters["M/s"] = ourSeconds > 0.0 ? total / ourSeconds : 0.0;
    state.counters["peer_M/s"] = peerSeconds > 0.0 ? total / peerSeconds : 0.0;
    state.counters["ratio"] = ourSeconds > 0.0 ? peerSeconds / ourSeconds : 0.0;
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
