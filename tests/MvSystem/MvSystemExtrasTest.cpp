// Versions, rectangles, the front-end services behind the clipboard, keys and bell, shell
// opening through a replaceable launcher, and the current folder.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvSystem/MvDisplayBackEnd.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

// A letter of 0 means a text of one zero character, not an empty text; CheckVersions relies on
// this.
struct VersionCase {
    const char* text;
    uint32_t major, minor, release, build;
    char letter;
    bool parsed;
};

// The forms tried in order; values a failed form read stay for the later ones.
const VersionCase kVersions[] = {
    {"4.0b", 4, 0, 0, 0, 'b', true},
    {"8.1.2.345", 8, 1, 2, 345, 0, true},
    {"8.1.2, build 345", 8, 1, 2, 345, ' ', true}, // form 2 reads the blank, form 3 succeeds
    {"8.1.2, BUILD 345", 8, 1, 2, 345, ' ', true},
    {"(7.8.9.10)", 7, 8, 9, 10, 0, true},
    {"2-3-4", 2, 3, 4, 0, 0, true},
    {"Version 3.4.5 678", 3, 4, 5, 678, 0, true},
    {"1.2", 1, 2, 0, 0, '.', true}, // form 7 read the dot as its letter before it failed
    {"5", 5, 0, 0, 0, 0, true},
    {"abc", 0, 0, 0, 0, 0, false},
    {"", 0, 0, 0, 0, 0, false},
};

// Shared by two tests, so that the same table is checked under the usual locale and under one with
// a decimal comma.
void CheckVersions()
{
    for (const VersionCase& c : kVersions) {
        SCOPED_TRACE(c.text);
        const MvVersion v{MvString(c.text)};
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.release, c.release);
        EXPECT_EQ(v.build, c.build);
        // The length stays 1 even where the letter is the zero character, as for "5" or "abc".
        EXPECT_EQ(v.letter.GetLength(), 1);
        // 'X' is the letter of no case in the table, so an empty letter fails here without an
        // index into nothing.
        EXPECT_EQ(v.letter.GetLength() ? v.letter.c_str()[0] : 'X', c.letter);
        EXPECT_EQ(v.IsParsed(), c.parsed);
    }
}

TEST(MvVersion, FormsInOrder)
{
    CheckVersions();
}

TEST(MvVersion, FormsIgnoreTheProcessLocale)
{
    // If the locale could not be put in place the test stops, because a pass under the usual
    // locale would prove nothing.
    MvCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    CheckVersions();
}

TEST(MvVersion, OrderWithoutTheLetter)
{
    const MvVersion b{MvString("4.0b")};
    const MvVersion plain{MvString("4.0")};
    EXPECT_TRUE(b < MvVersion{MvString("4.1")});
    // Neither is less than the other, so 4.0b and 4.0 rank as equal although their letters differ.
    EXPECT_FALSE(b < plain);
    EXPECT_FALSE(plain < b);
    // As texts "10" sorts before "9"; these two cases hold only when the parts are compared as
    // numbers.
    EXPECT_TRUE(MvVersion{MvString("8.1.2.9")} < MvVersion{MvString("8.1.2.10")});
    EXPECT_TRUE(MvVersion{MvString("9.0")} < MvVersion{MvString("10.0")});
}

TEST(MvRect, SizesAndContainsWithEdges)
{
    const MvRect r(0, 10, 30, 50);
    EXPECT_EQ(r.GetWidth(), 30);
    EXPECT_EQ(r.GetHeight(), 40);
    EXPECT_EQ(r.GetY(), 10);
    // The left, top, right and bottom edges all belong to the rectangle, so (30, 50) is inside and
    // 31 is the first x outside. The width is still the plain difference, 30 - 0.
    EXPECT_TRUE(r.Contains(0, 10));
    EXPECT_TRUE(r.Contains(30, 50));
    EXPECT_FALSE(r.Contains(31, 20));
    const MvRect reversed(10, 10, 0, 0); // whichever value is the larger
    EXPECT_TRUE(reversed.Contains(5, 5));
    EXPECT_TRUE(reversed.Contains(10, 0));
    EXPECT_FALSE(reversed.Contains(11, 5));
    const MvPoint p(3, -4);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -4);
    EXPECT_TRUE(reversed.Contains(MvPoint(5, 5)));
    EXPECT_FALSE(r.Contains(p));
}

// Stands in for a front end. The two clipboard calls answer -1 when the clipboard is not open, 0
// when it has nothing of that kind and 1 when it has; the tests steer this through open and data.
// Format names and beeps are recorded in call order.
class FakeServices : public MvFrontEndServices {
public:
    int HasClipboardData(int kind, const MvString& format) override
    {
        formats.push_back(format.c_str());
        if (!open)
            return -1;
        return data.count(kind) ? 1 : 0;
    }
    // The text is written only together with the result 1; on -1 and 0 the caller's text stays as
    // it was.
    int GetClipboardData(int kind, const MvString& format, MvString& text) override
    {
        formats.push_back(format.c_str());
        if (!open)
            return -1;
        auto it = data.find(kind);
        if (it == data.end())
            return 0;
        text = it->second.c_str();
        return 1;
    }
    bool IsKeyDown(int key) override { return held.count(key) > 0; }
    void Beep(int kind) override { beeps.push_back(kind); }

    bool open = true;
    std::map<int, std::string> data;
    std::set<int> held;
    std::vector<int> beeps;
    std::vector<std::string> formats;
};

class MvSystemServices : public ::testing::Test {
protected:
    // The services are registered by address and fake dies with the fixture, so the pointer is
    // cleared first. It also keeps one test's services out of the next.
    void TearDown() override { SetFrontEndServices(nullptr); }
    FakeServices fake;
};

TEST_F(MvSystemServices, WithoutServicesNothingIsOpenNoKeyIsDownAndBeepsAreLogged)
{
    EXPECT_FALSE(MvSystem::IsClipboardFormatAvailable(kMvClipboardText));
    EXPECT_TRUE(MvSystem::GetClipboardText(kMvClipboardText).IsEmpty());
    EXPECT_FALSE(MvSystem::IsKeyDown(MvKey::LeftShift));
    // The counts are shared by the whole process, so earlier beeps have to be cleared before an
    // exact count is expected. Kind 7 has no entry of its own and counts as Simple.
    MvSystem::ResetBeepCounts();
    MvSystem::Beep(7);
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Simple), 1);
}

TEST_F(MvSystemServices, ClipboardKeysAndBellGoThroughTheServices)
{
    SetFrontEndServices(&fake);
    fake.data[kMvClipboardText] = "pasted";
    fake.data[5] = "private";
    EXPECT_TRUE(MvSystem::IsClipboardFormatAvailable(kMvClipboardText));
    EXPECT_FALSE(MvSystem::IsClipboardFormatAvailable(kMvClipboardFiles));
    EXPECT_EQ(MvSystem::GetClipboardText(kMvClipboardText), "pasted");
    EXPECT_EQ(MvSystem::GetClipboardText(5), "private");
    // The name handed to the services is built from the number for a private kind: 5 gives
    // "MvCLIPBOARD_5".
    EXPECT_EQ(fake.formats.back(), "MvCLIPBOARD_5");
    EXPECT_EQ(GetClipboardFormatName(kMvClipboardFiles), "files");
    // Open but without kind 9 the services answer 0, and that is an error. A clipboard that is not
    // open, tested next, gives an empty text and no error.
    EXPECT_MV_ERROR(MvSystem::GetClipboardText(9), MvErr::SystemError);
    fake.open = false;
    EXPECT_FALSE(MvSystem::IsClipboardFormatAvailable(kMvClipboardText));
    EXPECT_TRUE(MvSystem::GetClipboardText(kMvClipboardText).IsEmpty());

    fake.held = {MvKey::LeftShift};
    EXPECT_TRUE(MvSystem::IsKeyDown(MvKey::LeftShift));
    // Two keys must be down together; LeftShift alone is not enough until Alt is added.
    EXPECT_FALSE(MvSystem::IsKeyDown(MvKey::LeftShift, MvKey::Alt));
    fake.held.insert(MvKey::Alt);
    EXPECT_TRUE(MvSystem::IsKeyDown(MvKey::LeftShift, MvKey::Alt));
    EXPECT_FALSE(MvSystem::IsKeyDown(MvKey::Escape));

    MvSystem::Beep(3);
    EXPECT_EQ(fake.beeps, std::vector<int>{3});
}

// Set before a call to choose what FakeLauncher returns; gLaunched then holds the target of the
// latest call.
int gLauncherResult = 0;
std::string gLaunched;

int FakeLauncher(const MvString& target)
{
    gLaunched = target.c_str();
    return gLauncherResult;
}

TEST(MvShellOpen, ResultsMapOntoErrors)
{
    SetShellLauncher(FakeLauncher);
    // The launcher's number decides the outcome: one found in the error table throws with that
    // code and message, while another, such as 15, passes as success even though it lies between
    // failing numbers.
    struct Case {
        int result;
        int code; // 0: success
        const char* message;
    } cases[] = {
        {42, 0, nullptr},
        {33, 0, nullptr},
        {15, 0, nullptr}, // not in the table
        {2, MvErr::FileNotOpen, "The specified file was not found."},
        {3, MvErr::FileNotOpen, "The specified path was not found."},
        {5, MvErr::FileAccessErr, "The operating system denied access to the specified file."},
        {31, MvErr::SystemError, "There is no application associated with the given file name extension."},
        {0, MvErr::SystemError, "The operating system is out of memory or resources."},
        {32, MvErr::SystemError, "The specified DLL was not found."},
    };
    MvFileSpec file;
    file.SetPath("/data/chart one.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        gLauncherResult = c.result;
        if (c.code == 0) {
            EXPECT_NO_THROW(MvSystem::ShellOpenFile(file));
            continue;
        }
        try {
            MvSystem::ShellOpenFile(file);
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_STREQ(e.GetMessage(), c.message);
        }
    }
    // The path arrives as it was set, with its blank neither quoted nor escaped.
    EXPECT_EQ(gLaunched, "/data/chart one.txt");
    // ShellOpen does not turn the launcher's result into an error: 2 made ShellOpenFile throw
    // FileNotOpen above, but passes here.
    gLauncherResult = 2;
    EXPECT_NO_THROW(MvSystem::ShellOpen("https://example.org/a?b=c"));
    EXPECT_EQ(gLaunched, "https://example.org/a?b=c");
    // The launcher is global, so it is put back for the tests that follow.
    SetShellLauncher(nullptr);
}

TEST(MvShellOpen, DefaultLauncherChecksBeforeItStartsAnything)
{
    MvTempDir dir;
    EXPECT_EQ(LaunchWithXdgOpen(dir.File("missing.txt").c_str()), 2);
    // A missing parent folder gives 3, while a missing file in an existing folder gives 2.
    EXPECT_EQ(LaunchWithXdgOpen(dir.File("no-folder/missing.txt").c_str()), 3);
    // Root may read a file whatever its permission bits are, so the refusal cannot be provoked
    // there.
    if (geteuid() != 0) {
        MvWriteWholeFile(dir.File("secret.txt"), "x");
        std::filesystem::permissions(dir.File("secret.txt"), std::filesystem::perms::none);
        EXPECT_EQ(LaunchWithXdgOpen(dir.File("secret.txt").c_str()), 5);
    }
}

TEST(MvSystemFolder, SetCurrentDirectory)
{
    MvTempDir dir;
    // The current folder belongs to the whole process. It is restored at the end, before the
    // temporary folder goes, so that later tests do not run inside a removed folder.
    const std::filesystem::path before = std::filesystem::current_path();
    MvFileSpec folder;
    folder.SetPath(dir.Path().string().c_str());
    MvSystem::SetCurrentDirectory(folder);
    EXPECT_EQ(std::filesystem::current_path(), dir.Path());
    MvFileSpec missing;
    missing.SetPath(dir.File("gone").c_str());
    try {
        MvSystem::SetCurrentDirectory(missing);
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::SystemError);
        EXPECT_NE(std::string(e.GetMessage()).find("couldn't change directory to " + dir.File("gone")),
            std::string::npos);
    }
    // A failed change leaves the process in the folder it had reached before.
    EXPECT_EQ(std::filesystem::current_path(), dir.Path());
    std::filesystem::current_path(before);
}

} // namespace
