/*
 * Checks the debug log: its category switches, the form and length of its lines, the replaceable
 * stream they go to, its behaviour under several threads, and the timers and stack traces that
 * write to it. The log belongs to the whole process, so the fixture puts the category flags back
 * and tests that install a stream set the previous one again. Two helper streams provoke the hard
 * cases: one calls the log from inside its own Write, the other holds a writer until the test lets
 * it go.
 */
#include "MvTools/MvDebug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "Mvio/MvStream.h"

namespace {

// Keeps every category flag as it was before the test.
class MvDebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kMvDebugCategoryCount; ++i)
            mFlags[i] = GetDebugCategory(i).on;
    }
    // Runs after a failed assertion too, so a test that leaves early does not pass its switches on
    // to the next one.
    void TearDown() override
    {
        for (int i = 0; i < kMvDebugCategoryCount; ++i)
            SetDebugCategory(i, mFlags[i]);
    }

private:
    bool mFlags[kMvDebugCategoryCount] = {};
};

// A stream that calls back into the log from its own Write.
class MvReenteringStream : public MvStreamImplemented {
public:
    void Write(const void* data, int64_t count, int64_t*) override
    {
        // One entry per call, so the list shows the number of writes as well as their text.
        lines.emplace_back(static_cast<const char*>(data), size_t(count));
        DebugWrite(0, "from inside the stream");  // dropped: same thread, inside the writer
        if (replacement) {
            // The log may give up its reference to this stream while Write is still running. The
            // member access that follows is valid because the test holds a reference of its own.
            SetDebugStream(replacement);
            replacement = nullptr;
        }
    }
    std::vector<std::string> lines;
    // Not owned: the test keeps the new stream alive until the log has taken it.
    MvStream* replacement = nullptr;
};

// A stream whose Write blocks until released.
class MvBlockingStream : public MvStreamImplemented {
public:
    void Write(const void* data, int64_t count, int64_t*) override
    {
        // Set before the wait, as the sign to the test that a writer is now stuck inside the log.
        inWrite = true;
        while (!release)
            SleepMs(1);
        lines.emplace_back(static_cast<const char*>(data), size_t(count));
    }
    // Both flags pass between threads and so are atomic; lines needs no lock because the test
    // reads it after joining the writers.
    std::atomic<bool> inWrite{false};
    std::atomic<bool> release{false};
    std::vector<std::string> lines;
};

// True when text is well-formed UTF-8 (no cut sequence).
bool IsWholeUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length of the sequence. A continuation byte in
        // lead position, such as 0x82, matches no form and gives 0.
        const size_t n = lead < 0x80 ? 1
            : (lead >> 5) == 0x6     ? 2
            : (lead >> 4) == 0xE     ? 3
            : (lead >> 3) == 0x1E    ? 4
                                     : 0;
        // Checked before the following bytes are read, so a sequence cut at the end is refused
        // without reading past the text.
        if (n == 0 || i + n > text.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

}  // namespace

TEST_F(MvDebugTest, CategoryTableAndSwitches)
{
    struct Case {
        int index;
        const char* name;
        bool on;
    } const cases[] = {
        {0, "General", true},
        {1, "Always on", true},
        {2, "Always off", false},
        {3, "Error", true},
        {4, "CallApp", false},
        {6, "DataBase", false},
        {18, "", false},
        {20, "Stack trace", false},
        {21, "Test 1", false},
        {24, "Thread", false},
        {27, "Timing", false},
        {30, "DebugSpotColorsIteration", false},
        {31, "KVZ", false},
        {32, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const MvDebugCategory& category = GetDebugCategory(c.index);
        EXPECT_EQ(category.index, c.index);
        EXPECT_STREQ(category.name, c.name);
        EXPECT_EQ(category.on.load(), c.on);
        EXPECT_EQ(IsDebugCategoryOn(c.index), c.on);
    }
    // Raising an MvError writes to the log, so a capture takes up the lines of the errors provoked
    // here.
    MvLogCapture quiet;
    EXPECT_MV_ERROR(GetDebugCategory(33), 7);
    EXPECT_MV_ERROR(GetDebugCategory(-1), 7);

    SetDebugCategory(1, false);
    SetDebugCategory(2, true);
    EXPECT_TRUE(IsDebugCategoryOn(1));  // always on
    EXPECT_FALSE(IsDebugCategoryOn(2));  // always off
    // Unlike GetDebugCategory, which raises, the setter ignores an index out of range and the
    // query answers false.
    SetDebugCategory(40, true);
    EXPECT_FALSE(IsDebugCategoryOn(40));
    EXPECT_FALSE(IsDebugCategoryOn(-3));
}

TEST_F(MvDebugTest, SwitchingEverythingOffSilencesErrorsButNotCategoryOne)
{
    MvLogCapture log;
    // The index -1 switches all categories at once, apart from the fixed category 1.
    SetDebugCategory(-1, false);
    for (int i = 0; i < kMvDebugCategoryCount; ++i)
        EXPECT_EQ(IsDebugCategoryOn(i), i == 1) << i;
    {
        // Creating the error is enough to log it, without a throw; with the error category off it
        // leaves no line.
        const MvError e(19, "bad header", nullptr, 1);
    }
    DebugPrintf(0, "general");
    DebugPrintf(1, "always %d", 1);
    DebugPrintf(2, "never");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"always 1\n"});
}

TEST_F(MvDebugTest, LinesEndInExactlyOneLineEnd)
{
    MvLogCapture log;
    SetDebugCategory(5, true);
    DebugWrite(5, "");
    DebugWrite(5, "plain");
    DebugWrite(5, "ended\n");
    DebugWrite(5, "two\nlines");
    DebugWriteString(5, MvString("string"));
    DebugPrintf(5, "%s=%d, %.2f", "n", 7, 1.5);
    DebugPrintf(5, "%s", "");
    DebugWrite(5, nullptr);
    DebugWrite(4, "category off");
    // Nine calls give seven lines: the null text and the category that is off write nothing, while
    // an empty text still gives a bare line end.
    EXPECT_EQ(log.Lines(),
        (std::vector<std::string>{
            "\n", "plain\n", "ended\n", "two\nlines\n", "string\n", "n=7, 1.50\n", "\n"}));
}

TEST_F(MvDebugTest, FormattedLinesAreCutAtACharacterBoundary)
{
    struct Case {
        const char* name;
        std::string text;
        size_t kept;  // bytes before the line end
    };
    const std::string two = "\xC3\xA9";  // é
    const std::string three = "\xE2\x82\xAC";  // €
    const std::string four = "\xF0\x9F\x8E\xA8";  // 🎨
    // The cap is 4093 bytes before the line end, and a character that would cross it is dropped
    // whole. Four bytes after 4089 end exactly at 4093 and stay; after 4090 they would reach 4094,
    // so the line ends at 4090.
    const Case cases[] = {
        {"fits", std::string(4093, 'a'), 4093},
        {"ASCII over the cap", std::string(5000, 'a'), 4093},
        {"two-byte character across the cap", std::string(4092, 'a') + two + "tail", 4092},
        {"two-byte characters to the end",
            [&] {
                // 4200 bytes in all: the cap falls in the middle of character 2047, so 2046
                // characters, or 4092 bytes, are kept.
                std::string s;
                for (int i = 0; i < 2100; ++i)
                    s += two;
                return s;
            }(),
            4092},
        {"three-byte character across the cap", std::string(4091, 'a') + three, 4091},
        {"four-byte character ending at the cap", std::string(4089, 'a') + four + "x", 4093},
        {"four-byte character across the cap", std::string(4090, 'a') + four, 4090},
    };
    MvLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        DebugPrintf(0, "%s", c.text.c_str());
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0];
        // Must hold before the contents are compared; the extra byte is the line end.
        ASSERT_EQ(line.size(), c.kept + 1);
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(line.compare(0, c.kept, c.text, 0, c.kept), 0);
        EXPECT_TRUE(IsWholeUtf8(line));
    }
    // DebugWrite itself has no cap.
    log.Clear();
    DebugWrite(0, std::string(6000, 'b').c_str());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].size(), 6001u);
}

TEST_F(MvDebugTest, LinesCausedByTheStreamItselfAreDropped)
{
    MvObjectPtr<MvReenteringStream> stream;
    stream.Adopt(new MvReenteringStream());
    MvObjectPtr<MvStream> previous(GetDebugStream());
    SetDebugStream(stream.Get());
    DebugWrite(0, "outer");
    {
        // The block on nested lines must be lifted once Write has returned, so an error created
        // now is logged. The flag leaves out its stack trace, which keeps it to one line.
        const MvError e(19, "from outside", nullptr, 1, kMvErrNoStackTrace);
    }
    EXPECT_EQ(stream->lines,
        (std::vector<std::string>{"outer\n", "Error: 19 \"from outside\", file \"\", line 1\n"}));

    // The stream may even replace itself from inside its Write.
    MvObjectPtr<MvReenteringStream> second;
    second.Adopt(new MvReenteringStream());
    stream->replacement = second.Get();
    // This line is already on its way to the first stream when that stream replaces itself, so the
    // change takes effect with the next line.
    DebugWrite(0, "last for the first");
    DebugWrite(0, "first for the second");
    EXPECT_EQ(stream->lines.back(), "last for the first\n");
    EXPECT_EQ(second->lines, std::vector<std::string>{"first for the second\n"});
    EXPECT_EQ(GetDebugStream(), second.Get());
    SetDebugStream(previous.Get());
}

TEST_F(MvDebugTest, TheLogKeepsItsOwnReferenceAndNeverReleasesTheDefault)
{
    MvObjectPtr<MvStream> previous(GetDebugStream());
    MvOutputDebugStream* fallback = GetDefaultDebugStream();
    EXPECT_EQ(GetDefaultDebugStream(), fallback);
    EXPECT_STREQ(fallback->GetClassName(), "MvOutputDebugStream");
    EXPECT_NE(MvCast<MvStreamImplemented>(fallback), nullptr);

    SetDebugStream(nullptr);
    EXPECT_EQ(GetDebugStream(), fallback);
    // Taken while the log uses the default stream; setting the same stream again must leave the
    // count as it is.
    const int count = fallback->GetRefCount();
    SetDebugStream(nullptr);
    EXPECT_EQ(fallback->GetRefCount(), count);

    // A raw pointer, to follow the count by hand: the test owns the first reference and gives it
    // up with Release at the end.
    auto* stream = new MvReenteringStream();
    SetDebugStream(stream);
    EXPECT_EQ(stream->GetRefCount(), 2);  // the caller's and the log's
    SetDebugStream(stream);
    EXPECT_EQ(stream->GetRefCount(), 2);
    // Switching away from the default costs it one reference, which comes back when the log
    // returns to it.
    EXPECT_EQ(fallback->GetRefCount(), count - 1);
    SetDebugStream(nullptr);
    EXPECT_EQ(stream->GetRefCount(), 1);
    EXPECT_EQ(fallback->GetRefCount(), count);
    stream->Release();
    SetDebugStream(previous.Get());
}

TEST_F(MvDebugTest, TheDefaultStreamWritesWhereTheEnvironmentSays)
{
    MvTempDir temp;
    const std::filesystem::path file = temp.Path() / "log.txt";
    const char* old = std::getenv("MV_DEBUG_LOG");
    // Copied into a string, because the pointer from getenv need not survive the setenv below.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    MvObjectPtr<MvStream> previous(GetDebugStream());
    SetDebugStream(nullptr);

    // The variable is looked at when a line is written: setting or removing it works on the
    // existing stream at once.
    setenv("MV_DEBUG_LOG", file.string().c_str(), 1);
    DebugWrite(0, "first");
    int64_t written = -1;
    // The count reports 3 bytes as taken although none has reached the file yet.
    GetDefaultDebugStream()->Write("par", 3, &written);  // waits for its line end
    EXPECT_EQ(written, 3);
    EXPECT_EQ(MvReadWholeFile(file), "first\n");
    GetDefaultDebugStream()->Write("tial\n", 5);
    EXPECT_EQ(MvReadWholeFile(file), "first\npartial\n");

    unsetenv("MV_DEBUG_LOG");  // silent again
    DebugWrite(0, "lost");
    EXPECT_EQ(MvReadWholeFile(file), "first\npartial\n");

    if (saved)
        setenv("MV_DEBUG_LOG", saved->c_str(), 1);
    SetDebugStream(previous.Get());
}

TEST_F(MvDebugTest, LinesOfManyThreadsNeverInterleave)
{
    MvLogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            // The filler is 20 to 69 bytes long and uses one letter per thread, so pieces of two
            // lines mixed together would show.
            for (int i = 0; i < 300; ++i)
                DebugPrintf(
                    0, "thread %d line %d %s", t, i, std::string(size_t(20 + i % 50), char('a' + t)).c_str());
        });
    for (std::thread& t : threads)
        t.join();
    ASSERT_EQ(log.Lines().size(), 8u * 300u);
    std::vector<int> nextLine(8, 0);
    for (const std::string& line : log.Lines()) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < 8) << line;
        // Lines of different threads may come in any order; within one thread the numbers must run
        // up from 0 without a gap.
        EXPECT_EQ(i, nextLine[size_t(t)]++) << line;  // each thread's lines in its own order
        // Rebuilt from the numbers at the start of the line, which proves that its end comes from
        // the same call.
        const std::string tail = " " + std::string(size_t(20 + i % 50), char('a' + t)) + "\n";
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    }
}

TEST_F(MvDebugTest, ALineThatCannotGetTheLockIsDroppedWithoutStallingTheLog)
{
    MvObjectPtr<MvBlockingStream> stream;
    stream.Adopt(new MvBlockingStream());
    MvObjectPtr<MvStream> previous(GetDebugStream());
    SetDebugStream(stream.Get());

    std::thread stuck([] { DebugWrite(0, "first"); });
    // Waits until the first writer is inside Write, so that the second thread surely finds the log
    // busy.
    while (!stream->inWrite)
        SleepMs(1);
    const uint32_t start = GetClock();
    std::thread late([] { DebugWrite(0, "dropped"); });  // gives up after 10000 ms
    // Returns only once the second line has been given up, so this test takes at least ten
    // seconds.
    late.join();
    EXPECT_GE(GetElapsedClock(start), 10000u);

    stream->release = true;
    stuck.join();
    DebugWrite(0, "third");  // the abandoned ticket is skipped: a stalled one would be dropped
    EXPECT_EQ(stream->lines, (std::vector<std::string>{"first\n", "third\n"}));
    SetDebugStream(previous.Get());
}

TEST_F(MvDebugTest, TimerReportsItsScope)
{
    MvLogCapture log;
    SetDebugCategory(27, true);
    {
        // The timer writes its line when it is destroyed, so the block has to end before the log
        // is checked.
        const MvTimer timer("Load", 27);
        SleepMs(40);
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    unsigned ms = 0;
    ASSERT_EQ(std::sscanf(log.Lines()[0].c_str(), "TIMER Load: %u ms", &ms), 1) << log.Lines()[0];
    // Comparing with a line rebuilt from the parsed number shows that nothing follows it.
    EXPECT_EQ(log.Lines()[0], "TIMER Load: " + std::to_string(ms) + " ms\n");
    EXPECT_GE(ms, 40u);
    // Five seconds of slack for a busy machine.
    EXPECT_LT(ms, 5040u);

    log.Clear();
    {
        // Without a name the timer stays silent even though its category is on.
        const MvTimer unnamed("", 27);
    }
    SetDebugCategory(27, false);
    {
        const MvTimer off("Off", 27);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MvDebugTest, StackTracesGoToTheirCategory)
{
    MvLogCapture log;
    WriteStackTrace();
    EXPECT_TRUE(log.Lines().empty());  // category 20 starts off

    SetDebugCategory(20, true);
    WriteStackTrace();
    // A heading and at least two frames.
    ASSERT_GE(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].rfind("Stack trace of thread ", 0), 0u) << log.Lines()[0];
    EXPECT_EQ(log.Lines()[1].rfind("  #0  ", 0), 0u) << log.Lines()[1];
    EXPECT_NE(log.Text().find("MvToolsTests"), std::string::npos);

    log.Clear();
    {
        // With the stack trace category on, an error logs its own line first and the trace after
        // it.
        const MvError e(19, "traced", nullptr, 1);
    }
    ASSERT_GE(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0], "Error: 19 \"traced\", file \"\", line 1\n");
    EXPECT_EQ(log.Lines()[1].rfind("Stack trace of thread ", 0), 0u);

    log.Clear();
    {
        // The flag suppresses the trace although the category is still on.
        const MvError e(19, "untraced", nullptr, 1, kMvErrNoStackTrace);
    }
    EXPECT_EQ(log.Lines().size(), 1u);
}
