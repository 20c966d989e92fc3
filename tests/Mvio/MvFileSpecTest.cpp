/*
 * Covers the path class that stores a slash-separated path together with a file type code. SetPath
 * normalises the text and looks the code up from the extension; the naming methods cut and rebuild
 * the path and keep the code in step. Other tests read file content for the type or version, map
 * standard folders through environment variables and show a file in the file manager. The folder
 * and file manager tests change process-wide state, namely the environment, the current folder and
 * the process launcher, and put it back, so they must not run in parallel within one process.
 */
#include "Mvio/MvFileSpec.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvSystem/MvProcess.h"
#include "MvTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

// The array reference accepts text of exactly four characters plus the terminator, so shorter
// codes are padded with blanks, as in "CSV ".
uint32_t Code(const char (&text)[5]) { return uint32_t(MV_FOURCC(text[0], text[1], text[2], text[3])); }

MvFileSpec FileSpecOf(const char* path)
{
    MvFileSpec fileSpec;
    fileSpec.SetPath(path);
    return fileSpec;
}

// A temporary HOME and temporary folder without other XDG variables; all put back afterwards.
class MvFileSpecFolders : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is left unset here, so a test can see the fallback below HOME or set a value
    // of its own.
    void SetUp() override
    {
        setenv("HOME", Home().c_str(), 1);
        fs::create_directories(mTemp.Path() / "tmp");
        setenv("TMPDIR", (Home() + "/tmp").c_str(), 1);
        setenv("XDG_DATA_DIRS", "/opt/share", 1);
        setenv("XDG_DOCUMENTS_DIR", (Home() + "/Docs").c_str(), 1);
    }
    std::string Home() const { return mTemp.Path().string(); }

    MvTempDir mTemp;

private:
    // After mTemp: the variables are back before the folder goes.
    MvEnvScope mEnv{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_DOCUMENTS_DIR",
        "TMPDIR"};
};

}  // namespace

TEST(MvFileSpec, SetPathNormalisesSeparators)
{
    // Backslashes become slashes and runs shrink to one slash. Only a pair at the very start
    // survives, since it marks a network path: \\server\share\\x.txt turns into
    // //server/share/x.txt.
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\Data\\\\Charts\\Chart.TXT", "C:/Data/Charts/Chart.TXT"},
        {"\\\\server\\share\\\\x.txt", "//server/share/x.txt"},
        {"//server//share", "//server/share"},
        {"a///b\\/c", "a/b/c"},
        {"/", "/"},
        {"", ""},
        {"name", "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        MvFileSpec fileSpec;
        fileSpec.SetPath(c.in);
        EXPECT_EQ(S(fileSpec.GetPath()), c.out);
        MvFileSpec assigned;
        assigned = MvString(c.in);
        EXPECT_EQ(S(assigned.GetPath()), c.out);
    }
    // The upper-case extension still gives the text type.
    const MvFileSpec chart = FileSpecOf("C:\\Data\\\\Charts\\Chart.TXT");
    EXPECT_EQ(chart.GetTypeCode(), Code("TEXT"));
    EXPECT_EQ(chart.GetFileType(), MvFileType::Text);
}

TEST(MvFileSpec, TypeComesFromTheFirstRowWithTheExtension)
{
    // The text after the last dot is looked up without regard to case, and the row found gives
    // both the code and the id. Several codes may share an id: j2c and pnm both have 22. A final
    // dot counts as the empty extension, which has a row of its own, while an extension without a
    // row gives the unknown code and id 0.
    struct Case {
        const char* path;
        uint32_t code;
        int32_t id;
    };
    const Case cases[] = {
        {"a.txt", Code("TEXT"), 1}, {"a.CEJ", Code("TEXT"), 1}, {"a.icm", Code("prof"), 2},
        {"a.psb", Code("8BPS"), 3}, {"a.aco", Code("8BCO"), 4}, {"a.ase", Code("8BSE"), 5},
        {"a.act", Code("8BCT"), 6}, {"a.pict", Code("PICT"), 7}, {"a.jpg", Code("JPEG"), 8},
        {"a.jpeg", Code("JPEG"), 8}, {"a.j2c", Code("j2c "), 22}, {"a.pnm", Code("pnm "), 22},
        {"a.tiff", Code("TIFF"), 9}, {"a.png", Code("PNGf"), 10}, {"a.tga", Code("TPIC"), 11},
        {"a.sct", Code("..CT"), 12}, {"a.gif", Code("GIFf"), 13}, {"a.pdf", Code("PDF "), 14},
        {"a.", Code("BINA"), 15}, {"a.exe", Code("APPL"), 16}, {"a.htm", Code("HTML"), 17},
        {"a.afm", Code("AFM "), 18}, {"a.ppm", Code("PPM "), 19}, {"a.link", Code("LINK"), 20},
        {"a.dll", Code("DLL "), 21}, {"a.so", Code("DLL "), 21}, {"a.dylib", Code("DYLB"), 21},
        {"a.csc", Code("CSC "), 23}, {"a.script", Code("scri"), 24}, {"a.csv", Code("CSV "), 25},
        {"a.ccf", Code("CCF "), 26}, {"a.xml", Code("XML "), 27}, {"a.psn", Code("PSN "), 28},
        {"a.mmd", Code("MMD "), 29}, {"a.cxf", Code("CxF "), 30}, {"a.icns", Code("ICNS"), 31},
        {"a.gz", Code("GZIP"), 32}, {"a.db", Code("DB  "), 33}, {"a.json", Code("JSON"), 34},
        {"a.zip", 0x005A4950u, 41}, {"a.ttf", Code("TTF "), 35}, {"a.ttx", Code("TTX "), 36},
        {"a.otf", Code("OTF "), 37}, {"a.acv", Code("ACV "), 38}, {"a.mif", Code("MIF "), 39},
        {"report.old", kMvFileTypeUnknownCode, 0},
        {"dir.v2/readme", kMvFileTypeUnknownCode, 0},  // the last dot of the whole path counts
        {".txt", Code("TEXT"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MvFileSpec fileSpec = FileSpecOf(c.path);
        EXPECT_EQ(fileSpec.GetTypeCode(), c.code);
        EXPECT_EQ(fileSpec.GetFileType(), c.id);
    }

    // A name without a dot keeps the type it had.
    MvFileSpec fileSpec = FileSpecOf("x/chart.it8");
    fileSpec.SetPath("x/chart");
    EXPECT_EQ(fileSpec.GetTypeCode(), Code("TEXT"));
    EXPECT_EQ(MvFileSpec().GetTypeCode(), 0u);
    EXPECT_EQ(MvFileSpec().GetFileType(), 0);
}

TEST(MvFileSpec, NameParts)
{
    // Name parts look behind the last slash only, so v1.2/notes has no extension. A dot that
    // starts the name does not begin an extension either. The base name loses an extension just
    // when the type table knows it: chart.it8 gives chart, but report.old stays whole although its
    // extension is old.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* base;
    };
    const Case cases[] = {
        {"a/b/chart.it8", "a/b/", "chart.it8", "it8", "chart"},
        {"a/b/report.old", "a/b/", "report.old", "old", "report.old"},
        {"a/.profile", "a/", ".profile", "", ".profile"},
        {"a/name.", "a/", "name.", "", "name"},
        {"a/archive.tar.GZ", "a/", "archive.tar.GZ", "GZ", "archive.tar"},
        {"plain", "", "plain", "", "plain"},
        {"folder/", "folder/", "", "", ""},
        {"v1.2/notes", "v1.2/", "notes", "", "notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MvFileSpec fileSpec = FileSpecOf(c.path);
        EXPECT_EQ(S(fileSpec.GetFolder()), c.folder);
        EXPECT_EQ(S(fileSpec.GetFileName()), c.name);
        EXPECT_EQ(fileSpec.HasFileName(), *c.name != 0);
        EXPECT_EQ(S(fileSpec.GetExtension()), c.extension);
        EXPECT_EQ(S(fileSpec.GetBaseName()), c.base);
    }
}

TEST(MvFileSpec, RenamingKeepsTheFolder)
{
    // A known extension is replaced: a/b.tif with png gives a/b.png. Behind an unknown one the new
    // extension is added, so text after a dot that belongs to the name is not lost. An empty
    // extension removes the dot too.
    struct Case {
        const char* path;
        const char* extension;
        const char* out;
    };
    const Case extensions[] = {
        {"a/b.pdf", "", "a/b"},
        {"a/b.old", "icc", "a/b.old.icc"},  // an extension of no row is not replaced
        {"a/b.tif", "png", "a/b.png"},
        {"a/b", "txt", "a/b.txt"},
    };
    for (const Case& c : extensions) {
        SCOPED_TRACE(c.path);
        MvFileSpec fileSpec = FileSpecOf(c.path);
        fileSpec.SetExtension(c.extension);
        EXPECT_EQ(S(fileSpec.GetPath()), c.out);
    }
    const MvFileSpec renamed = [] {
        MvFileSpec fileSpec = FileSpecOf("a/b.tif");
        fileSpec.SetExtension("pdf");
        return fileSpec;
    }();
    EXPECT_EQ(renamed.GetFileType(), MvFileType::Pdf);

    MvFileSpec fileSpec = FileSpecOf("x/y/old.txt");
    // Replaces what follows the last slash, and the type follows the new name.
    fileSpec.SetFileName("new.csv");
    EXPECT_EQ(S(fileSpec.GetPath()), "x/y/new.csv");
    EXPECT_EQ(fileSpec.GetFileType(), MvFileType::Csv);
    fileSpec.SetBaseName("other");
    EXPECT_EQ(S(fileSpec.GetPath()), "x/y/other.csv");
    fileSpec.SetPath("x/y/noext");
    fileSpec.SetBaseName("named");
    EXPECT_EQ(S(fileSpec.GetPath()), "x/y/named.");  // the dot is written also for no extension
}

TEST(MvFileSpec, SetFileTypeRewritesTheExtension)
{
    // The first extension of the new type replaces a known one and is added behind an unknown one.
    // A type whose row has no extension, such as Binary, and an id without a row both strip the
    // old one; the latter also leaves the unknown code.
    struct Case {
        const char* path;
        int32_t id;
        const char* out;
        uint32_t code;
    };
    const Case cases[] = {
        {"x/photo.tif", MvFileType::Jpeg, "x/photo.jpg", Code("JPEG")},
        {"x/photo.tif", MvFileType::Binary, "x/photo", Code("BINA")},
        {"x/photo.tif", MvFileType::Jpeg2000, "x/photo.jpf", Code("jpf ")},
        {"x/photo.old", MvFileType::Pdf, "x/photo.old.pdf", Code("PDF ")},
        {"x/Plugin.dll", MvFileType::Library, "x/Plugin.so", Code("DLL ")},
        {"x/photo.tif", 40, "x/photo", kMvFileTypeUnknownCode},  // an id without a row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.id);
        MvFileSpec fileSpec = FileSpecOf(c.path);
        fileSpec.SetFileType(c.id);
        EXPECT_EQ(S(fileSpec.GetPath()), c.out);
        EXPECT_EQ(fileSpec.GetTypeCode(), c.code);
    }
}

TEST(MvFileSpec, AbsolutePathsAndJoining)
{
    // A leading slash, backslash or colon makes a path absolute. A drive letter does so only with
    // a separator behind its colon: C:/x is absolute, but C:x still depends on the drive's current
    // folder.
    struct Case {
        const char* text;
        bool absolute;
    };
    const Case cases[] = {
        {"/usr", true}, {"\\x", true}, {":x", true}, {"C:/x", true}, {"C:\\x", true},
        {"C:x", false}, {"C:", false}, {"rel/x", false}, {"", false}, {"./x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsAbsolutePath(c.text), c.absolute);
    }

    MvFileSpec fileSpec;
    fileSpec.SetFolderAndName("/data/sets", "a.txt");
    EXPECT_EQ(S(fileSpec.GetPath()), "/data/sets/a.txt");
    fileSpec.SetFolderAndName("/data/sets/", "a.txt");
    EXPECT_EQ(S(fileSpec.GetPath()), "/data/sets/a.txt");
    // An absolute name wins over the folder.
    fileSpec.SetFolderAndName("/data", "/abs/b.txt");
    EXPECT_EQ(S(fileSpec.GetPath()), "/abs/b.txt");
    // No slash is put in front, or a relative name would become absolute.
    fileSpec.SetFolderAndName("", "c.txt");
    EXPECT_EQ(S(fileSpec.GetPath()), "c.txt");
    // Joining with another slash would give //d.txt, whose leading pair means a network path.
    fileSpec.SetFolderAndName("/", "d.txt");  // not a network path
    EXPECT_EQ(S(fileSpec.GetPath()), "/d.txt");
}

TEST(MvFileSpec, ComparisonIgnoresTheTypeAndSystemFormIsThePath)
{
    const MvFileSpec plain = FileSpecOf("dir/file");
    MvFileSpec typed = FileSpecOf("dir/file.pdf");
    typed.SetPath("dir/file");  // no dot: the code "PDF " stays
    EXPECT_EQ(typed.GetFileType(), MvFileType::Pdf);
    // The codes differ, 0 against "PDF ", but the paths are equal, and only those are compared.
    EXPECT_FALSE(plain != typed);
    EXPECT_TRUE(plain != FileSpecOf("dir/File"));

    // POSIX: the operating-system form is the path itself, long names included.
    EXPECT_EQ(S(FileSpecOf("C:\\long\\path.txt").GetSystemPath()), "C:/long/path.txt");
    // 300 characters exceed the 255 bytes that Linux file systems usually allow for a name; the
    // path is just text here, so it comes back uncut.
    const std::string longName(300, 'n');
    EXPECT_EQ(S(FileSpecOf(("/tmp/" + longName).c_str()).GetSystemPath()), "/tmp/" + longName);
}

TEST(MvFileSpec, DetectFileTypeUsesTheCodeBeforeTheContent)
{
    MvTempDir temp;
    EXPECT_EQ(FileSpecOf(temp.File("missing.txt").c_str()).DetectFileType(), MvFileType::Text);  // not opened
    {
        std::ofstream out(temp.File("scan.bin"), std::ios::binary);
        out << "%PDF-1.7\n";
    }
    // The .bin extension does not settle the type, so the first bytes decide, here %PDF.
    EXPECT_EQ(FileSpecOf(temp.File("scan.bin").c_str()).DetectFileType(), MvFileType::Pdf);
    // A file that cannot be opened gives 0, not an error.
    EXPECT_EQ(FileSpecOf(temp.File("missing.bin").c_str()).DetectFileType(), 0);
    EXPECT_EQ(FileSpecOf(temp.File("noname").c_str()).DetectFileType(), 0);
}

// The version marker of ELF files, found wherever it lies, also across the reader's
// 64 KiB chunks; the first well-formed marker counts.
TEST(MvFileSpec, FileVersionComesFromTheMarkerText)
{
    MvTempDir temp;
    struct Case {
        const char* name;
        size_t offset;  // of the marker text
        std::string text;
        int code;
        std::array<int, 4> version;
    };
    // The marker prefix is 15 characters long. Offset 65516 therefore puts the chunk border behind
    // "3.1.4", and offset 65519 puts it behind "3.", so a reader that looked at chunks one by one
    // would miss the number or cut it short. A part of 65535 is accepted; 65536, a missing fourth
    // part or a missing prefix end in GeneralErr.
    const Case cases[] = {
        {"start", 0, "MV_FILEVERSION=1.2.3.4", 0, {1, 2, 3, 4}},
        {"middle", 1000, "MV_FILEVERSION=10.0.65535.7", 0, {10, 0, 65535, 7}},
        {"across chunks", 65536 - 20, "MV_FILEVERSION=3.1.4.159", 0, {3, 1, 4, 159}},
        {"number across chunks", 65536 - 17, "MV_FILEVERSION=3.1.4.159", 0, {3, 1, 4, 159}},
        {"after a broken one", 10, "MV_FILEVERSION=1.2.x MV_FILEVERSION=5.6.7.8", 0, {5, 6, 7, 8}},
        {"too large", 10, "MV_FILEVERSION=1.2.3.65536", MvErr::GeneralErr, {}},
        {"three numbers", 10, "MV_FILEVERSION=1.2.3", MvErr::GeneralErr, {}},
        {"none", 10, "FILEVERSION=1.2.3.4", MvErr::GeneralErr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(c.offset, '\0');
        bytes += c.text;
        bytes += std::string(100, '\x7f');
        {
            std::ofstream out(temp.File("lib.so"), std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        std::array<int, 4> version{};
        // Stays 0 if nothing is thrown, so one field covers success and failure.
        int code = 0;
        try {
            version = FileSpecOf(temp.File("lib.so").c_str()).GetFileVersion();
        } catch (const MvError& error) {
            code = error.GetCode();
        }
        EXPECT_EQ(code, c.code);
        if (!c.code) {
            EXPECT_EQ(version, c.version);
        }
    }
    int code = 0;
    try {
        // A missing file fails with the same code as a file without a marker.
        FileSpecOf(temp.File("missing.so").c_str()).GetFileVersion();
    } catch (const MvError& error) {
        code = error.GetCode();
    }
    EXPECT_EQ(code, MvErr::GeneralErr);
}

TEST_F(MvFileSpecFolders, StandardFoldersMapToTheXdgPlaces)
{
    // Set apart from the fallback below HOME, so a result under /cfg shows that the variable was
    // used.
    setenv("XDG_CONFIG_HOME", (Home() + "/cfg").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home() + "/data").c_str(), 1);
    // The program's folder is known only at run time; /proc/self/exe links to the running
    // executable.
    const std::string program = fs::read_symlink("/proc/self/exe").parent_path().string();
    const std::string current = fs::current_path().string();
    struct Case {
        int kind;
        std::string path;
    };
    // Kinds that map to no folder return the bare name, which makes the path relative to the
    // current folder. Others share one place, as 5, 9, 12 and 19 do.
    const Case cases[] = {
        {0, "n.txt"}, {4, "n.txt"}, {8, "n.txt"},
        {1, Home() + "/data/icc/n.txt"}, {2, Home() + "/data/icc/n.txt"}, {3, Home() + "/data/icc/n.txt"},
        {5, Home() + "/cfg/n.txt"}, {9, Home() + "/cfg/n.txt"}, {12, Home() + "/cfg/n.txt"},
        {19, Home() + "/cfg/n.txt"},
        {6, Home() + "/Docs/n.txt"},
        {7, Home() + "/tmp/n.txt"},
        {10, "n.txt"},  // no shared documents folder
        {11, "/opt/share/n.txt"},
        {13, program + "/Resources/n.txt"},
        {14, program + "/n.txt"}, {15, program + "/n.txt"}, {16, program + "/n.txt"},
        {17, "n.txt"},  // no program-files folder
        {18, Home() + "/cfg/Morvane/n.txt"},
        {20, current + "/n.txt"},
        {21, "n.txt"}, {22, "n.txt"}, {23, "n.txt"},  // the system's own folders
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The constructor and SetStandardFolder must agree, so both are run for each kind.
        EXPECT_EQ(S(MvFileSpec("n.txt", c.kind).GetPath()), c.path);
        // SetStandardFolder keeps only the file name.
        MvFileSpec moved = FileSpecOf("/elsewhere/n.txt");
        moved.SetStandardFolder(c.kind);
        EXPECT_EQ(S(moved.GetPath()), c.path);
    }
    // Without a name it names the folder itself.
    EXPECT_EQ(S(MvFileSpec("", MvFolder::Temp).GetPath()), Home() + "/tmp/");
    EXPECT_EQ(MvFileSpec("n.txt", MvFolder::Temp).GetFileType(), MvFileType::Text);
}

TEST_F(MvFileSpecFolders, MakerFolderIsCreatedUnderTheConfigurationFolder)
{
    // No XDG_CONFIG_HOME: ~/.config, which does not exist yet.
    const MvFileSpec settings("settings.txt", MvFolder::MakerAppData);
    EXPECT_EQ(S(settings.GetPath()), Home() + "/.config/Morvane/settings.txt");
    // Asking for the path already created the folder, parents included, but not the file.
    EXPECT_TRUE(fs::is_directory(mTemp.Path() / ".config/Morvane"));
    EXPECT_FALSE(fs::exists(mTemp.Path() / ".config/Morvane/settings.txt"));
    // Once more with the folder there.
    EXPECT_EQ(S(MvFileSpec("settings.txt", MvFolder::MakerAppData).GetPath()), S(settings.GetPath()));

    // A file in the way of the folder.
    std::ofstream(mTemp.File("blocked")) << "x";
    // The configuration folder is now a plain file, so no folder can be made below it, whatever
    // rights the test runs with.
    setenv("XDG_CONFIG_HOME", mTemp.File("blocked").c_str(), 1);
    MvLogCapture quiet;
    MvFileSpec fileSpec = FileSpecOf("/keep/me.txt");
    EXPECT_MV_ERROR(fileSpec.SetStandardFolder(MvFolder::MakerAppData), MvErr::DirCreationError);
}

TEST_F(MvFileSpecFolders, KindsOutsideTheTableFailAndChangeNothing)
{
    MvLogCapture quiet;
    // The table covers 0 to 23, so 24 is the first kind beyond it.
    for (const int kind : {24, -1, 1000}) {
        SCOPED_TRACE(kind);
        MvFileSpec fileSpec = FileSpecOf("/keep/me.txt");
        EXPECT_MV_ERROR(fileSpec.SetStandardFolder(kind), MvErr::IndexError);
        EXPECT_EQ(S(fileSpec.GetPath()), "/keep/me.txt");
        EXPECT_MV_ERROR(MvFileSpec("x.txt", kind), MvErr::IndexError);
    }
}

// ---- File-type extensions and showing a file in the file manager -----------------------

namespace {

TEST(MvFileSpec, FileTypeExtensionIsTheFirstOfTheId)
{
    // An id that several extensions share answers with the first: tif for Tiff, though tiff has
    // the same id. Ids without a row give empty text instead of an error.
    struct Case {
        int32_t id;
        const char* extension;
    } cases[] = {
        {MvFileType::Text, "txt"}, {MvFileType::Profile, "icc"}, {MvFileType::Png, "png"},
        {MvFileType::Jpeg, "jpg"}, {MvFileType::Tiff, "tif"}, {MvFileType::Zip, "zip"},
        {MvFileType::Binary, ""},  // a row without an extension
        {MvFileType::Unknown, ""}, {40, ""}, {99, ""}, {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(S(GetFileTypeExtension(c.id)), c.extension);
    }
}

struct Launch {
    std::vector<std::string> arguments, fallback;
    std::string folder;
};
// RecordLaunch is a plain function with no object to keep state in, so its record and its result
// live here.
std::vector<Launch> gLaunches;
int gLaunchResult = 0;

std::vector<std::string> Texts(const MvArray<MvString>& array)
{
    std::vector<std::string> texts;
    for (int i = 0; i < array.GetSize(); ++i)
        texts.push_back(S(array[i]));
    return texts;
}

// Records first and then returns the prepared result: 0 for success or an errno value such as
// ENOENT.
int RecordLaunch(const MvArray<MvString>& arguments, const MvArray<MvString>& fallback, const MvString& folder)
{
    gLaunches.push_back({Texts(arguments), Texts(fallback), S(folder)});
    return gLaunchResult;
}

// The argument vectors are recorded instead of starting a file manager.
class MvFileSpecShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLaunches.clear();
        gLaunchResult = 0;
        SetProcessLauncher(RecordLaunch);
    }
    // Without this the recorder would stay installed for the tests that follow.
    void TearDown() override { SetProcessLauncher(nullptr); }

    static std::vector<std::string> FileManager(const std::string& uri)
    {
        // The URI is one element of a dbus-send string array. That tool splits array elements at
        // commas, so a comma in a file name has to arrive encoded as %2C. The final "string:" is
        // an empty text argument.
        return {"dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.FileManager1",
            "--type=method_call", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
            "array:string:" + uri, "string:"};
    }
};

TEST_F(MvFileSpecShow, PathTravelsAsOneEncodedArgument)
{
    struct Case {
        const char* path;
        const char* uri;
        const char* folderUri;
    } cases[] = {
        {"/home/u/My Files/\"quoted\" Grün,1.icc", "file:///home/u/My%20Files/%22quoted%22%20Gr%C3%BCn%2C1.icc",
            "file:///home/u/My%20Files/"},
        {"/tmp/a;b$(rm -rf x)&`y`'z'", "file:///tmp/a%3Bb%24%28rm%20-rf%20x%29%26%60y%60%27z%27", "file:///tmp/"},
        {"/-n --help", "file:///-n%20--help", "file:///"},
        {"/data/Ünïcødé ×/ß.txt", "file:///data/%C3%9Cn%C3%AFc%C3%B8d%C3%A9%20%C3%97/%C3%9F.txt",
            "file:///data/%C3%9Cn%C3%AFc%C3%B8d%C3%A9%20%C3%97/"},
        {"/keep/A-Z_a.z~09", "file:///keep/A-Z_a.z~09", "file:///keep/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gLaunches.clear();
        FileSpecOf(c.path).ShowInExplorer();  // the file does not exist
        ASSERT_EQ(gLaunches.size(), 1u);
        EXPECT_EQ(gLaunches[0].arguments, FileManager(c.uri));
        EXPECT_EQ(gLaunches[0].fallback, (std::vector<std::string>{"xdg-open", c.folderUri}));
        EXPECT_EQ(gLaunches[0].folder, "");
    }
}

TEST_F(MvFileSpecShow, RelativePathIsTakenFromTheCurrentFolder)
{
    MvTempDir dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.Path());
    // Read back after the change, so symbolic links in the temporary path are already resolved in
    // the expected text.
    const std::string here = fs::current_path().string();
    FileSpecOf("sub dir/x.txt").ShowInExplorer();
    // The current folder belongs to the whole process. It is restored before the ASSERT lines,
    // which leave the test at once on failure.
    fs::current_path(previous);
    ASSERT_EQ(gLaunches.size(), 1u);
    ASSERT_EQ(here.find_first_of(" %\"'"), std::string::npos);  // the temporary folder needs no escapes
    EXPECT_EQ(gLaunches[0].arguments, FileManager("file://" + here + "/sub%20dir/x.txt"));
    EXPECT_EQ(gLaunches[0].fallback[1], "file://" + here + "/sub%20dir/");
}

TEST_F(MvFileSpecShow, FailedStartIsASystemErrorNamingTheProgram)
{
    // ENOENT is 2 on Linux, the number in the expected message.
    gLaunchResult = ENOENT;
    try {
        FileSpecOf("/tmp/x.txt").ShowInExplorer();
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::SystemError);
        // The message names the fallback program, not dbus-send.
        EXPECT_STREQ(error.GetMessage(), "System error: 2 posix_spawnp \"xdg-open\"");
    }
}

}  // namespace
