// The measuring program run as a black box on the stand-in's default mode, as its
// black-box tests run it: the script chooses a device, connects and opens the 1617-patch
// CMYK chart FOGRA39L (icc-profiles-free); with "Simulon (printer)" it clicks every patch
// (each click measures the patch and shows the chart in the patch pane), with a chart
// reader it reads the whole chart at one click. The script clicks once the instrument is
// connected, as an operator does, and transfers and quits once the measurement is listed. Timed from the first click to the finished
// measurement's entry in the stand-in's log; "run_s" is the whole run from start to exit.
// Run under a display (xvfb-run).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

constexpr const char* kChart = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr int kPatches = 1617;
using Clock = std::chrono::steady_clock;

// The device chosen and connected, the chart opened; a printer's patches clicked one by
// one, a chart reader's whole chart read on one click (measure direction 2). The clicks
// wait for the file connected, the quit for the file listed, which the log follower makes.
std::string Script(const std::string& device, bool wholeChart, const std::string& connected, const std::string& listed)
{
    std::string script = "30000\n30000\n";
    script += "> 7002 @main -1\n";
    script += "> 7002 @main @device 0 \"" + device + "\"\n";
    script += "> 7002 @main -3\n";
    script += "> 7002 @main -1 1\n";
    script += "> 8105 @main 1\n";
    script += "wait " + connected + "\n";
    script += std::string("> 6 @main 0 0 \"") + kChart + "\"\n";
    if (wholeChart)
        script += "> 4601 0 2\n";
    for (int i = 0; i < (wholeChart ? 1 : kPatches); ++i)
        script += "> 4605 @main " + std::to_string(i) + "\n";
    // Transferred first: the program asks before it drops measurements at quitting.
    script += "wait " + listed + "\n> 2314 @main 0 0 \"TransferData\"\n30000\n30000\n> 12 @main\n";
    return script;
}

// Follows the log as the program writes it, makes the file connected when the instrument
// is (4602 with status 34), notes when the first click is played and when the finished
// measurement is listed (2313 with Param 1 and its text), and then makes the file listed.
class LogFollower {
public:
    LogFollower(std::string path, std::string connected, std::string listed)
        : mPath(std::move(path)), mConnected(std::move(connected)), mListedFile(std::move(listed))
    {
    }
    ~LogFollower()
    {
        if (mFd >= 0)
            close(mFd);
    }
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    void Poll()
    {
        if (mFd < 0 && (mFd = open(mPath.c_str(), O_RDONLY)) < 0)
            return;
        char buffer[1 << 16];
        for (ssize_t n; (n = read(mFd, buffer, sizeof buffer)) > 0;) {
            const auto now = Clock::now();
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buffer[i];
                if (c == '\n') {
                    Line(now);
                    mHead.clear();
                    mHeadDone = false;
                } else if (!mHeadDone) {
                    // Only the start of a line counts: the texts of 3011 are long.
                    mHead += c;
                    mHeadDone = mHead.size() >= 40;
                }
            }
        }
    }
    bool Clicked() const { return mClicked; }
    bool Listed() const { return mListed; }
    Clock::time_point ClickTime() const { return mClickTime; }
    Clock::time_point ListTime() const { return mListTime; }

private:
    void Line(Clock::time_point now)
    {
        if (mHead.rfind("U 1 4602 ", 0) == 0) {
            const size_t status = mHead.find(' ', 9);
            if (status != std::string::npos && mHead.compare(status, 6, " 34 0 ") == 0)
                std::ofstream(mConnected).put('\n');
        }
        if (!mClicked && mHead.rfind("# played 4605 0 ", 0) == 0) {
            mClicked = true;
            mClickTime = now;
        } else if (mClicked && !mListed && mHead.rfind("U 1 2313 ", 0) == 0) {
            // "U 1 2313 <target> 1 0 \"1\n...": the entry of the first measurement.
            const size_t param = mHead.find(' ', 9);
            if (param != std::string::npos && mHead.compare(param, 6, " 1 0 \"") == 0
                && mHead.size() > param + 6 && mHead[param + 6] != '"') {
                mListed = true;
                mListTime = now;
                std::ofstream(mListedFile).put('\n');
            }
        }
    }

    std::string mPath;
    std::string mConnected;
    std::string mListedFile;
    int mFd = -1;
    std::string mHead;
    bool mHeadDone = false;
    bool mClicked = false;
    bool mListed = false;
    Clock::time_point mClickTime;
    Clock::time_point mListTime;
};

void BM_ScanletMeasuresTheChart(benchmark::State& state, const char* device, bool wholeChart)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    if (!std::filesystem::exists(kChart)) {
        state.SkipWithError("FOGRA39L.ti3 (icc-profiles-free) is needed");
        return;
    }
    char pattern[] = "/tmp/mv-scanlet-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string connected = folder + "/connected";
    const std::string listed = folder + "/listed";
    std::ofstream(folder + "/script.txt") << Script(device, wholeChart, connected, listed);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QUORVEX_", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0
            && entry.rfind("XDG_DOCUMENTS_DIR=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("QUORVEX_LOG=" + folder + "/log.txt");
    env.push_back("QUORVEX_SCRIPT=" + folder + "/script.txt");
    env.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    env.push_back("XDG_DOCUMENTS_DIR=" + folder + "/documents");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = MV_SCANLET_PROGRAM;
    std::string chart = kChart;
    char* argv[] = {program.data(), chart.data(), nullptr};

    double runSeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove(folder + "/log.txt");
        std::filesystem::remove(connected);
        std::filesystem::remove(listed);
        const auto start = Clock::now();
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("the program does not start");
            break;
        }
        LogFollower log(folder + "/log.txt", connected, listed);
        int status = -1;
        bool exited = false;
        while (!exited && Clock::now() - start < std::chrono::seconds(60)) {
            log.Poll();
            exited = waitpid(pid, &status, WNOHANG) == pid;
            if (!exited)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        log.Poll();
        if (!exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            state.SkipWithError("the program did not end within 60 s");
            break;
        }
        runSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!log.Listed() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run did not list the measurement or ended with an error");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(log.ListTime() - log.ClickTime()).count());
    }
    if (state.iterations() > 0)
        state.counters["run_s"] = runSeconds / static_cast<double>(state.iterations());
    state.counters["patches"] = kPatches;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

BENCHMARK_CAPTURE(BM_ScanletMeasuresTheChart, SimulonPrinter, "Simulon (printer)", false)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The chart readers on the simulation's own time (no MV_TIME_SCALE): 1,617 patches each,
// a case per plug-in.
const bool gChartReaders = [] {
    const std::pair<const char*, const char*> readers[] = {{"Tabulor", "eye-one iO"}, {"Tabulex", "eye-one iO 3"},
        {"Sheetor", "eye-one iSis 2"}, {"Larchet", "Konica Minolta FD-9"}, {"Fernwick", "MYIRO-9"}};
    for (const auto& [plugin, device] : readers)
        benchmark::RegisterBenchmark((std::string("BM_ScanletMeasuresTheChart/") + plugin).c_str(),
            [device = device](benchmark::State& state) { BM_ScanletMeasuresTheChart(state, device, true); })
            ->UseManualTime()
            ->Iterations(2)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
