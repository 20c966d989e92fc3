/*
 * Runs the file-system layer against real files in a temporary folder: listing a folder, reading
 * and writing through a file handle, and resolving a path to a regular file. Failures are expected
 * as errno values, returned directly by the listing and through an out parameter by the handle
 * functions. The path query reports failure through its result alone and leaves the path it was
 * given unchanged. Each test builds its own folder, so none depends on another's files.
 */
#include "MvSystem/MvFileSystem.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MvTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Passes the length explicitly, so a zero byte inside the text would show up in a comparison
// instead of cutting it short.
std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

}  // namespace

TEST(MvFileSystem, ListingIsSortedAndTellsLinksApart)
{
    MvTempDir temp;
    const fs::path root = temp.Path();
    for (const char* name : {"b", "A", "a", "B", "_x", "10"})
        std::ofstream(root / name) << name;
    fs::create_directory(root / "Folder");
    // A relative link target is resolved from the folder that holds the link, so these links work
    // whatever the current folder is.
    fs::create_directory_symlink("Folder", root / "toFolder");
    fs::create_symlink("b", root / "toFile");
    fs::create_symlink("nowhere", root / "dangling");

    MvArray<MvSysDirEntry> entries;
    EXPECT_EQ(SysListDir(root.c_str(), entries), 0);
    std::vector<std::string> names;
    for (const MvSysDirEntry& entry : entries)
        names.push_back(S(entry.name));
    // Case is ignored first and then breaks ties, with A before a. The underscore (0x5F) comes
    // after toFolder, which fits folding to upper case, where T is 0x54; folded to lower case, t
    // would be 0x74 and the underscore would precede the letters.
    EXPECT_EQ(names,
        (std::vector<std::string>{"10", "A", "a", "B", "b", "dangling", "Folder", "toFile", "toFolder", "_x"}));

    struct Case {
        int index;
        bool isFolder;
        bool isLink;
        bool linkToFolder;
        uint64_t size;
    };
    // A link reports its target's size when the target is a file, 1 for toFile. A dangling link
    // has only its own size, the length of the stored target path: "nowhere" has 7 characters.
    const Case cases[] = {
        {1, false, false, false, 1},  // A
        {5, false, true, false, 7},   // dangling: the link's own size
        {6, true, false, false, 0},   // Folder
        {7, false, true, false, 1},   // toFile: the target's size
        {8, false, true, true, 0},    // toFolder: a link, not a folder to enter
    };
    for (const Case& c : cases) {
        const MvSysDirEntry& entry = entries[c.index];
        SCOPED_TRACE(S(entry.name));
        EXPECT_EQ(entry.isFolder, c.isFolder);
        EXPECT_EQ(entry.isLink, c.isLink);
        EXPECT_EQ(entry.linkToFolder, c.linkToFolder);
        // The sizes of folders and of links to folders are not compared; the zeros in their rows
        // only fill the field.
        if (!c.isFolder && !c.linkToFolder) {
            EXPECT_EQ(entry.size, c.size);
        }
        EXPECT_TRUE(entry.modified.IsValid());
    }

    MvArray<MvSysDirEntry> none;
    EXPECT_EQ(SysListDir((root / "missing").c_str(), none), ENOENT);
    EXPECT_EQ(SysListDir((root / "b").c_str(), none), ENOTDIR);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(MvFileSystem, FilesOpenReadWriteAndTurn)
{
    MvTempDir temp;
    const std::string path = temp.File("f.bin");
    int error = -1;
    EXPECT_EQ(SysFileOpen(path.c_str(), "rb", &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    // On Linux a plain fopen in read mode accepts a folder and fails only at the first read, so
    // the open call has to find this out by itself.
    EXPECT_EQ(SysFileOpen(temp.Path().c_str(), "rb", &error), nullptr);
    EXPECT_EQ(error, EISDIR);

    MvSysFile* file = SysFileOpen(path.c_str(), "wbx", &error);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(SysFileClose(file, &error));
    EXPECT_EQ(SysFileOpen(path.c_str(), "wbx", &error), nullptr);  // exclusive: exists now
    EXPECT_EQ(error, EEXIST);

    file = SysFileOpen(path.c_str(), "rb+", &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SysFileWrite(file, "0123456789", 10, &error), 10);
    ASSERT_TRUE(SysFileSeek(file, 2, kMvSysSeekSet, &error));
    char two[3] = {};
    EXPECT_EQ(SysFileRead(file, two, 2, &error), 2);
    EXPECT_STREQ(two, "23");
    // C streams need a seek or flush when turning between reading and writing, and the caller
    // makes none here. The read ended at offset 4, so "xy" replaces "45", and the next read yields
    // "67" and ends at 8.
    EXPECT_EQ(SysFileWrite(file, "xy", 2, &error), 2);  // straight after a read
    EXPECT_EQ(SysFileRead(file, two, 2, &error), 2);    // straight after a write
    EXPECT_STREQ(two, "67");
    EXPECT_EQ(SysFileTell(file, &error), 8);
    EXPECT_EQ(SysFileRead(file, two, 2, &error), 2);
    // A result of 0 alone could also mean failure; the zero error code tells the end of the file
    // apart.
    EXPECT_EQ(SysFileRead(file, two, 2, &error), 0);  // the end is no error
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(SysFileSeek(file, -1, kMvSysSeekSet, &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_TRUE(SysFileClose(file, &error));
    EXPECT_TRUE(SysFileClose(nullptr, &error));

    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "0123xy6789");
}

TEST(MvFileSystem, RegularFileInfoResolvesLinksAndRefusesTheRest)
{
    MvTempDir dir;
    const std::string file = dir.File("scene.txt");
    MvWriteWholeFile(file, "p 0 0 0\n");
    std::filesystem::create_directory(dir.Path() / "sub");
    std::filesystem::create_symlink(file, dir.Path() / "link.txt");
    const std::string canonicalFile = std::filesystem::canonical(file).string();
    struct Case {
        std::string path;
        bool regular;
    };
    const Case cases[] = {
        {file, true},
        {dir.File("link.txt"), true},
        {dir.File("sub") + "/../scene.txt", true},
        {dir.File("sub"), false},
        {dir.File("missing.txt"), false},
        {"/dev/null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Preset values that no lookup would produce, so an output written by a failing call
        // becomes visible.
        MvString canonical("unchanged");
        uint64_t size = 99;
        EXPECT_EQ(SysRegularFileInfo(c.path.c_str(), canonical, size), c.regular);
        if (c.regular) {
            EXPECT_EQ(std::string(canonical.c_str()), canonicalFile);
            // "p 0 0 0" and its newline make 8 bytes; for the link this is the target's size, not
            // the link's.
            EXPECT_EQ(size, 8u);
        } else {
            EXPECT_EQ(std::string(canonical.c_str()), "unchanged");
        }
    }
}
