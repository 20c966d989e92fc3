/*
 * Checks how errors are built, logged, remembered as the last error and turned into text.
 * Constructing an error with a nonzero code may write a log line and store the error as the last
 * one, depending on its code, its flags and the debug categories; Set, copying and assignment do
 * neither. The last error and the categories are shared state, so a fixture resets them around
 * each test. The final test has several threads replace the last error at once.
 */
#include "MvCore/MvError.h"

#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvString.h"
#include "MvTestSupport.h"
#include "MvTools/MvDebug.h"

namespace {

// Restores the categories this file switches.
class MvErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Category 3 switches the log lines of ordinary errors, and category 21 those of cancels.
        SetDebugCategory(3, true);
        SetDebugCategory(21, false);
        // A default error has code 0; storing it clears whatever an earlier test left as the last
        // error.
        MvError().SetLastError();
    }
    void TearDown() override
    {
        SetDebugCategory(3, true);
        SetDebugCategory(21, false);
    }
};

}  // namespace

TEST_F(MvErrorTest, ConstructionLogsTheLineAndRecordsTheLastError)
{
    MvLogCapture log;
    const MvError e(19, "bad header", "Source/MvData/MvDataBase", 42, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The stored file name has lost its directories and its "Mv", and the log line shows this
    // short form.
    EXPECT_EQ(log.Lines()[0], "Error: 19 \"bad header\", file \"DataBase\", line 42\n");
    const MvError last = MvError::GetLastError();
    EXPECT_EQ(last.GetCode(), 19);
    EXPECT_STREQ(last.GetMessage(), "bad header");
    EXPECT_STREQ(last.GetFile(), "DataBase");
    EXPECT_EQ(last.GetLine(), 42);

    log.Clear();
    // Null texts are logged as empty strings, but the getters still return null, so a caller has
    // to check before using them.
    const MvError nulls(7, nullptr, nullptr, 0, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Error: 7 \"\", file \"\", line 0\n");
    EXPECT_EQ(nulls.GetMessage(), nullptr);
    EXPECT_EQ(nulls.GetFile(), nullptr);
}

TEST_F(MvErrorTest, CodeZeroNeitherLogsNorRecords)
{
    // A known error is recorded first; otherwise an overwrite by code 0 could not be told from an
    // empty last error.
    const MvError before(3, "earlier", nullptr, 0, 0);
    MvLogCapture log;
    const MvError none(0, "ignored", "x", 1, 0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(MvError::GetLastError().GetCode(), 3);
    EXPECT_EQ(none.GetText(), "No Error");
}

TEST_F(MvErrorTest, CancelIsLoggedOnlyInItsCategoryAndNeverRecorded)
{
    const MvError before(5, "earlier", nullptr, 0, 0);
    MvLogCapture log;
    { const MvError cancel(56, "stop", nullptr, 0, 0); }
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(MvError::GetLastError().GetCode(), 5);

    // For a cancel, category 21 alone decides: the line appears although category 3 is off and the
    // no-log flag is set. It still does not replace the last error.
    SetDebugCategory(21, true);
    SetDebugCategory(3, false);
    { const MvError cancel(56, "stop", nullptr, 0, kMvErrNoLog); }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Error: 56 \"stop\", file \"\", line 0\n");
    EXPECT_EQ(MvError::GetLastError().GetCode(), 5);
}

TEST_F(MvErrorTest, NoLogFlagStillRecordsTheLastError)
{
    MvLogCapture log;
    { const MvError e(9, "quiet", nullptr, 0, kMvErrNoLog); }
    // The flag silences the log line only; the error is recorded all the same.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(MvError::GetLastError().GetCode(), 9);

    // Switching the category off acts like the flag: no line, but the last error is replaced.
    SetDebugCategory(3, false);
    { const MvError e(8, "off", nullptr, 0, 0); }
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(MvError::GetLastError().GetCode(), 8);
}

TEST_F(MvErrorTest, ReadableTexts)
{
    // A null message falls back to the name of the code, or to UnknownError if it has none, while
    // an empty message leaves just the number. The line is added only when it is positive and
    // there is text to go with it, so -4 and 0 do not show.
    struct Case {
        int code;
        const char* message;
        int line;
        const char* text;
    } const cases[] = {
        {0, "whatever", 5, "No Error"},
        {7, nullptr, 12, "Error=7 (IndexError, 12)"},
        {7, nullptr, 0, "Error=7 (IndexError)"},
        {7, "", 12, "Error=7"},
        {90, nullptr, 0, "Error=90 (UnknownError)"},
        {-1, nullptr, 0, "Error=-1 (UnknownError)"},
        {19, "Missing header", 3, "Error=19 (Missing header, 3)"},
        {30, nullptr, -4, "Error=30 (UnknownError)"},
    };
    MvLogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MvError e(c.code, c.message, "file", c.line, 0);
        EXPECT_EQ(std::string(e.GetText().c_str()), c.text);
    }
}

TEST_F(MvErrorTest, FileNamesAreShortened)
{
    // Only the part after the last slash or backslash is kept. A leading "Mv" or "mv" is then
    // dropped unless a vowel follows: MvPoint becomes Point, but MvArray and mvector stay whole.
    // "Mv" alone leaves an empty name.
    struct Case {
        const char* path;
        const char* stored;
    } const cases[] = {
        {"Source/MvData/MvDataBase", "DataBase"},
        {"Source/MvCore/MvString", "String"},
        {"Source/MvData/MvArray", "MvArray"},
        {"Source/Mvio/MvIterateDir", "MvIterateDir"},
        {"C:/x/MvPoint", "Point"},
        {"C:\\x\\MvPoint", "Point"},
        {"mvmatrix", "matrix"},
        {"Mv", ""},
        {"MvOther", "MvOther"},
        {"mvector", "mvector"},
        {"MVUse", "MVUse"},
        {"plain", "plain"},
    };
    MvLogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MvError e(1, "x", c.path, 1, 0);
        EXPECT_STREQ(e.GetFile(), c.stored);
    }
}

TEST_F(MvErrorTest, RaiseMacroRecordsTheShortSourceName)
{
    MvLogCapture quiet;
    try {
        MV_RAISE(FormatErr, "bad");
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), 19);
        // The expected name has neither directory nor extension.
        EXPECT_STREQ(e.GetFile(), "MvErrorTest");  // a vowel follows "Mv"
        EXPECT_GT(e.GetLine(), 0);
    }
}

TEST_F(MvErrorTest, CopiesAndSetDoNotLogOrRecord)
{
    MvLogCapture log;
    MvError e;
    // Set fills the fields of an existing error without the logging and recording that
    // construction does.
    e.Set(12, "not open", "Source/Mvio/MvFile", 3, 0);
    EXPECT_STREQ(e.GetFile(), "Source/Mvio/MvFile");  // Set does not shorten
    const MvError copy(e);
    MvError assigned;
    assigned = copy;
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(MvError::GetLastError().GetCode(), 0);
    EXPECT_STREQ(assigned.GetMessage(), "not open");
    EXPECT_EQ(assigned.GetLine(), 3);

    // Recording a copied error takes this explicit call. TakeLastError then returns the error and
    // clears it, so the following query finds code 0.
    assigned.SetLastError();
    EXPECT_EQ(MvError::GetLastError().GetCode(), 12);
    EXPECT_EQ(MvError::TakeLastError().GetCode(), 12);
    EXPECT_EQ(MvError::GetLastError().GetCode(), 0);
}

TEST_F(MvErrorTest, CodeTableNames)
{
    struct Case {
        int code;
        // Null marks a code without a name, which occurs between named codes as well as past the
        // end.
        const char* name;
    } const cases[] = {
        {0, "NoErr"},          {3, "ArgErr"},         {19, "FormatErr"},
        {26, "LibraryNLoadErr"}, {30, nullptr},       {56, "Cancel"},
        {64, "DecodeErr"},     {65, nullptr},         {84, nullptr},
        {88, "SpotColorDisplayInfoNotSupported"},     {89, "MvMissingJobTicket"},
        {90, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.name)
            EXPECT_STREQ(MvError::GetCodeName(c.code), c.name);
        else
            EXPECT_EQ(MvError::GetCodeName(c.code), nullptr);
    }
    // The cases above sample the table; the total also catches a name added or lost at a code they
    // do not list.
    int named = 0;
    for (int code = -5; code < 100; ++code)
        named += MvError::GetCodeName(code) != nullptr;
    EXPECT_EQ(named, 85);
}

TEST_F(MvErrorTest, ThrowSystemErrorBuildsItsText)
{
    MvLogCapture quiet;
    try {
        ThrowSystemError(5, "GetCurrentDirectory", 0);
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), 68);
        EXPECT_STREQ(e.GetMessage(), "System error: 5 GetCurrentDirectory");
        EXPECT_EQ(e.GetFile(), nullptr);
        EXPECT_EQ(e.GetLine(), 0);
    }
    try {
        // The code is printed as a signed number, so 0xFFFFFFFF reads -1. An empty text adds no
        // trailing space, and the flags are passed on to the error.
        ThrowSystemError(0xFFFFFFFFu, "", kMvErrNoLog);
    } catch (const MvError& e) {
        EXPECT_STREQ(e.GetMessage(), "System error: -1");
        EXPECT_EQ(e.GetFlags(), kMvErrNoLog);
    }
}

TEST_F(MvErrorTest, LastErrorIsWholeUnderContention)
{
    // With the category off, the 8000 errors built below write no log lines.
    SetDebugCategory(3, false);
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t)
        threads.emplace_back([t] {
            // Length and letter both follow from the code: code 1 has 51 times 'b', code 2 has 52
            // times 'c'. A message mixed from two errors would not match.
            const std::string text = std::string(50 + t, char('a' + t));
            for (int i = 0; i < 2000; ++i) {
                const MvError e(t, text.c_str(), nullptr, t, 0);
                // Another thread may have stored its own error in between, so the code need not be
                // t; what must hold is that message and line belong to the code that was read.
                const MvError last = MvError::GetLastError();
                const int code = last.GetCode();
                ASSERT_GE(code, 1);
                ASSERT_EQ(std::string(last.GetMessage()), std::string(50 + code, char('a' + code)));
                ASSERT_EQ(last.GetLine(), code);
            }
        });
    for (std::thread& t : threads)
        t.join();
}
