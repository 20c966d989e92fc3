// The measuring program run as a black box on the stand-in's default mode, as its
// black-box tests run it: the script chooses a device, connects and opens the 1617-patch
// CMYK chart FOGRA39L (icc-profiles-free); with "Simulon (printer)" it clicks every patch
// (each click measures the patch and shows the chart in the patch pane), with a chart
// reader it reads the whole chart at one click. The script clicks once the instrument is
// connected, as an operator does, and transfers and quits once the measurement is listed. Timed from the first click to the finished
// measurement's entry in the stand-in's log; "run_s" is the whole run from start to exit.
// BM_ScanletReadingCost gives the cost of one hand-held reading (a click measured and
// shown) on a generated chart of 24 and of 20,000 patches: the same 20 patches clicked
// with "Simulon (printer)", one a heartbeat, the program's processor time per reading;
// "first_ms" the first reading alone (the chart's first mark repaints the patches in view),
// "later_ms" the mean of the others. Run under a display (xvfb-run).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// The program's environment for a run in the folder: its log, script, settings and
// documents there, nothing of the caller's stand-in variables.
std::vector<std::string> RunEnvironment(const std::string& folder)
{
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
    return env;
}

pid_t Spawn(std::vector<std::string> env, std::vector<std::string> args)
{
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = MV_SCANLET_PROGRAM;
    std::vector<char*> argv{program.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/mv-scanlet-bench-XXXXXX";
        if (mkdtemp(pattern))
            mPath = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

bool CanRun(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return false;
    }
    if (!std::filesystem::exists(kChart)) {
        state.SkipWithError("FOGRA39L.ti3 (icc-profiles-free) is needed");
        return false;
    }
    return true;
}

void BM_ScanletMeasuresTheChart(benchmark::State& state, const char* device, bool wholeChart)
{
    if (!CanRun(state))
        return;
    const TempFolder temp;
    if (temp.Path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string& folder = temp.Path();
    const std::string connected = folder + "/connected";
    const std::string listed = folder + "/listed";
    std::ofstream(folder + "/script.txt") << Script(device, wholeChart, connected, listed);
    const std::vector<std::string> env = RunEnvironment(folder);

    double runSeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove(folder + "/log.txt");
        std::filesystem::remove(connected);
        std::filesystem::remove(listed);
        const auto start = Clock::now();
        const pid_t pid = Spawn(env, {kChart});
        if (pid < 0) {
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
}

// ---- One reading on a small and on a large chart ----

constexpr int kReadings = 20;

// A CMYK chart of n patches with reference Lab values.
std::string WriteChart(const std::string& folder, int n)
{
    const std::string path = folder + "/Chart" + std::to_string(n) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return {};
    std::fprintf(out, "CGATS.17\nORIGINATOR \"MvScanletRunBench\"\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS %d\nBEGIN_DATA\n",
        n);
    for (int i = 0; i < n; ++i) {
        const int c = (i * 7) % 101, m = (i * 13) % 101, y = (i * 29) % 101, k = (i * 3) % 41;
        const double lightness = 95.0 - 0.18 * (c + m + y) - 0.5 * k;
        std::fprintf(out, "%d %d %d %d %d %.2f %.2f %.2f\n", i + 1, c, m, y, k, lightness < 5 ? 5.0 : lightness,
            0.6 * (m - c), 0.6 * (y - (c + m) / 2));
    }
    std::fprintf(out, "END_DATA\n");
    return std::fclose(out) == 0 ? path : std::string();
}

// Connected, the chart opened; then kReadings heartbeats without a reading (the message
// 30001, which nobody answers, marks their start) and kReadings heartbeats with one click
// each, as an operator clicks: the program shows each reading before the next one.
std::string ReadingScript(const std::string& chart, const std::string& connected)
{
    std::string script = "30000\n30000\n";
    script += "> 7002 @main -1\n> 7002 @main @device 0 \"Simulon (printer)\"\n> 7002 @main -3\n> 7002 @main -1 1\n";
    script += "> 8105 @main 1\nwait " + connected + "\n";
    script += "> 6 @main 0 0 \"" + chart + "\"\n30000\n30000\n30000\n> 30001 @main\n";
    for (int i = 0; i < kReadings; ++i)
        script += "30000\n";
    for (int i = 0; i < kReadings; ++i)
        script += "> 4605 @main " + std::to_string(i) + "\n30000\n";
    return script;
}

// The processor time of every thread of the process so far, in nanoseconds (the
// scheduler's account; the X server's drawing is not in it).
int64_t ProcessCpuNs(pid_t pid)
{
    int64_t total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        int64_t ns = 0;
        if (in >> ns)
            total += ns;
    }
    return total;
}

// Follows the log: the file connected made once the instrument is (4602 with status 34);
// the program's processor time taken at the start of the quiet heartbeats, at the first
// click and at the heartbeat after the last reading.
class ReadingFollower {
public:
    ReadingFollower(std::string path, std::string connected, pid_t pid)
        : mPath(std::move(path)), mConnected(std::move(connected)), mPid(pid)
    {
    }
    ~ReadingFollower()
    {
        if (mFd >= 0)
            close(mFd);
    }
    ReadingFollower(const ReadingFollower&) = delete;
    ReadingFollower& operator=(const ReadingFollower&) = delete;

    void Poll()
    {
        if (mFd < 0 && (mFd = open(mPath.c_str(), O_RDONLY)) < 0)
            return;
        char buffer[1 << 16];
        for (ssize_t n; (n = read(mFd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\n') {
                    Line();
                    mHead.clear();
                } else if (mHead.size() < 40) {
                    mHead += buffer[i];
                }
            }
        }
    }
    bool Done() const { return mEnd > 0; }
    // The processor time of the readings, less that of as many quiet heartbeats.
    double SecondsPerReading() const { return double((mEnd - mClick) - (mClick - mQuiet)) * 1e-9 / kReadings; }
    // The first reading alone and the mean of the others, each less a quiet heartbeat: the
    // chart's first mark repaints the patches in view once (they all get a double frame).
    double FirstReadingSeconds() const { return double((mSecond - mClick) - Heartbeat()) * 1e-9; }
    double LaterReadingSeconds() const
    {
        return double((mEnd - mSecond) - Heartbeat() * (kReadings - 1)) * 1e-9 / (kReadings - 1);
    }

private:
    // One quiet heartbeat's processor time.
    int64_t Heartbeat() const { return (mClick - mQuiet) / kReadings; }
    void Line()
    {
        if (mHead.rfind("U 1 4602 ", 0) == 0 && mHead.find(" 34 0 ", 9) != std::string::npos)
            std::ofstream(mConnected).put('\n');
        if (mQuiet == 0 && mHead.rfind("# played 30001 ", 0) == 0) {
            mQuiet = ProcessCpuNs(mPid);
        } else if (mClick == 0 && mHead.rfind("# played 4605 0 ", 0) == 0) {
            mClick = ProcessCpuNs(mPid);
        } else if (mSecond == 0 && mHead.rfind("# played 4605 1 ", 0) == 0) {
            mSecond = ProcessCpuNs(mPid);
        } else if (mClick > 0 && mHead.rfind("U ", 0) == 0 && mHead.find(" 3011 ") == 3) {
            ++mReadings;
        } else if (mReadings >= kReadings && mEnd == 0 && mHead.rfind("A 1 0 0 0 0 ", 0) == 0) {
            mEnd = ProcessCpuNs(mPid);
        }
    }

    std::string mPath;
    std::string mConnected;
    pid_t mPid;
    int mFd = -1;
    std::string mHead;
    int64_t mQuiet = 0;
    int64_t mClick = 0;
    int64_t mSecond = 0;
    int64_t mEnd = 0;
    int mReadings = 0;
};

void BM_ScanletReadingCost(benchmark::State& state)
{
    if (!CanRun(state))
        return;
    const TempFolder temp;
    const int patches = static_cast<int>(state.range(0));
    const std::string chart = temp.Path().empty() ? std::string() : WriteChart(temp.Path(), patches);
    if (chart.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string& folder = temp.Path();
    const std::string connected = folder + "/connected";
    std::ofstream(folder + "/script.txt") << ReadingScript(chart, connected);
    const std::vector<std::string> env = RunEnvironment(folder);
    double first = 0;
    double later = 0;
    for (auto _ : state) {
        std::filesystem::remove(folder + "/log.txt");
        std::filesystem::remove(connected);
        const auto start = Clock::now();
        const pid_t pid = Spawn(env, {});
        if (pid < 0) {
            state.SkipWithError("the program does not start");
            break;
        }
        ReadingFollower log(folder + "/log.txt", connected, pid);
        while (!log.Done() && Clock::now() - start < std::chrono::seconds(120)) {
            log.Poll();
            if (!log.Done())
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // Half measured, the program would ask before quitting: it is stopped instead.
        kill(pid, SIGKILL);
        int status = -1;
        waitpid(pid, &status, 0);
        if (!log.Done()) {
            state.SkipWithError("the readings did not arrive within 120 s");
            break;
        }
        state.SetIterationTime(log.SecondsPerReading());
        first += log.FirstReadingSeconds();
        later += log.LaterReadingSeconds();
    }
    state.counters["patches"] = patches;
    if (state.iterations() > 0) {
        state.counters["first_ms"] = 1e3 * first / static_cast<double>(state.iterations());
        state.counters["later_ms"] = 1e3 * later / static_cast<double>(state.iterations());
    }
}

BENCHMARK_CAPTURE(BM_ScanletMeasuresTheChart, SimulonPrinter, "Simulon (printer)", false)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
// The processor time of one reading (the mean of kReadings) as the manual time.
BENCHMARK(BM_ScanletReadingCost)->Arg(24)->Arg(20000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
