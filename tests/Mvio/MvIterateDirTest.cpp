/*
 * Checks the folder walk of MvIterateDir on a small tree in a temporary folder. Iterate gets a
 * start folder, a depth and an optional flag for throwing when the start folder can't be read, and
 * reports entries through OnFile, a folder before its contents. Recorder keeps these visits and
 * can run a hook, with which the tests stop the walk, throw or delete a folder midway. The error
 * and the stop state are reset by the next Iterate, while the collected entries stay and grow.
 */
#include "Mvio/MvIterateDir.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "Mvio/MvFile.h"

namespace fs = std::filesystem;

namespace {

std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

MvFileSpec FileSpecOf(const std::string& path)
{
    MvFileSpec fileSpec;
    fileSpec.SetPath(path.c_str());
    return fileSpec;
}

// Records every visit as "path relative to the root" plus "/" for folders; an optional
// hook runs after each record.
class Recorder : public MvIterateDir {
public:
    // The root should end in "/", as Root() does, or the recorded paths would begin with a slash.
    explicit Recorder(std::string root) : mRoot(std::move(root)) {}
    void OnFile(const MvFileInfo& record) override
    {
        std::string path = S(record.GetPath());
        // Tests for a prefix: rfind starting at 0 can match only there. A path outside the root is
        // kept whole.
        if (path.rfind(mRoot, 0) == 0)
            path = path.substr(mRoot.size());
        seen.push_back(path + (record.IsFile() ? "" : "/"));
        records.push_back(record);
        // Runs after the entry is stored, so an entry whose hook stops the walk or throws is still
        // found in seen.
        if (hook)
            hook(record);
    }
    std::vector<std::string> seen;
    std::vector<MvFileInfo> records;
    std::function<void(const MvFileInfo&)> hook;

private:
    std::string mRoot;
};

// root/ A.txt b.txt filelink->b.txt loop->. sub/ c.txt deeper/ d.txt
class MvIterateDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path root = mTemp.Path();
        MvWriteWholeFile(root / "b.txt", "bbb");
        MvWriteWholeFile(root / "A.txt", "a");
        fs::create_directories(root / "sub/deeper");
        MvWriteWholeFile(root / "sub/c.txt", "cc");
        MvWriteWholeFile(root / "sub/deeper/d.txt", "dddd");
        // The link's own text is five characters while the file has three bytes, so a reported
        // size of 3 proves that the link was followed.
        fs::create_symlink("b.txt", root / "filelink");
        // Points back to the root, so a walk that entered linked folders would visit the same tree
        // again and again down to the depth limit.
        fs::create_directory_symlink(".", root / "loop");
    }
    std::string Root() const { return mTemp.Path().string() + "/"; }

    MvTempDir mTemp;
    MvLogCapture mQuiet;
};

}  // namespace

TEST_F(MvIterateDirTest, DepthOneListsOwnEntriesSortedByName)
{
    Recorder walker(Root());
    // The start path has no trailing slash here, unlike in the other tests; the reported paths are
    // the same.
    walker.Iterate(FileSpecOf(mTemp.Path().string()), 1, true);
    const std::vector<std::string> expected = {"A.txt", "b.txt", "filelink", "loop/", "sub/"};
    EXPECT_EQ(walker.seen, expected);
    EXPECT_EQ(walker.GetError(), 0);
    ASSERT_EQ(walker.records.size(), expected.size());
    const MvFileInfo& b = walker.records[1];
    EXPECT_EQ(b.GetSize(), 3u);
    EXPECT_EQ(b.GetFileType(), MvFileType::Text);
    EXPECT_EQ(b.GetModificationDate(), GetFileDate(b));
    const MvDate created = b.GetCreationDate();
    EXPECT_TRUE(created == MvDate() || created.IsValid());  // file systems without birth time leave it 0
    EXPECT_EQ(walker.records[2].GetSize(), 3u);  // a link to a file reports the file
    EXPECT_TRUE(walker.records[2].IsFile());
}

TEST_F(MvIterateDirTest, DeeperWalksArePreOrderAndSkipLinkedFolders)
{
    Recorder walker(Root());
    // Depth 2 covers the entries of "sub", but "sub/deeper/" is only listed and not entered.
    walker.Iterate(FileSpecOf(Root()), 2);
    EXPECT_EQ(walker.seen,
        (std::vector<std::string>{"A.txt", "b.txt", "filelink", "loop/", "sub/", "sub/c.txt", "sub/deeper/"}));

    Recorder all(Root());
    all.Iterate(FileSpecOf(Root()), 100);  // the link "loop" to the root itself is not followed
    EXPECT_EQ(all.seen, (std::vector<std::string>{"A.txt", "b.txt", "filelink", "loop/", "sub/", "sub/c.txt",
                            "sub/deeper/", "sub/deeper/d.txt"}));

    Recorder none(Root());
    // A depth of zero or less visits nothing, not even the start folder's own entries.
    none.Iterate(FileSpecOf(Root()), 0);
    none.Iterate(FileSpecOf(Root()), -3);
    EXPECT_TRUE(none.seen.empty());
}

// With the flag off a missing start folder leaves only the system's error code; with it on Iterate
// throws as well.
TEST_F(MvIterateDirTest, MissingFolders)
{
    Recorder quiet(Root());
    quiet.Iterate(FileSpecOf(Root() + "missing"), 1, false);
    EXPECT_TRUE(quiet.seen.empty());
    EXPECT_EQ(quiet.GetError(), ENOENT);

    Recorder loud(Root());
    EXPECT_MV_ERROR(loud.Iterate(FileSpecOf(Root() + "missing"), 1, true), MvErr::NotFound);
    EXPECT_EQ(loud.GetError(), ENOENT);
    // A plain file as start folder throws the same NotFound, and only GetError tells the two cases
    // apart.
    EXPECT_MV_ERROR(loud.Iterate(FileSpecOf(Root() + "b.txt"), 1, true), MvErr::NotFound);
    EXPECT_EQ(loud.GetError(), ENOTDIR);

    // Iterate clears the error of the walk before.
    loud.Iterate(FileSpecOf(Root()), 1, true);
    EXPECT_EQ(loud.GetError(), 0);
}

TEST_F(MvIterateDirTest, FailingSubFolderStoresItsErrorOnly)
{
    Recorder walker(Root());
    // Works because a folder is reported before it is opened: the hook removes it between the two
    // steps.
    walker.hook = [this](const MvFileInfo& record) {
        if (S(record.GetFileName()) == "sub")
            fs::remove_all(mTemp.Path() / "sub");  // gone before the walk enters it
    };
    walker.Iterate(FileSpecOf(Root()), 3, true);  // no throw: only the top folder fails loudly
    EXPECT_EQ(walker.seen, (std::vector<std::string>{"A.txt", "b.txt", "filelink", "loop/", "sub/"}));
    EXPECT_EQ(walker.GetError(), ENOENT);
}

TEST_F(MvIterateDirTest, StopEndsTheWalkInEveryLevel)
{
    Recorder first(Root());
    first.hook = [&first](const MvFileInfo&) { first.Stop(); };
    first.Iterate(FileSpecOf(Root()), 5);
    EXPECT_EQ(first.seen, (std::vector<std::string>{"A.txt"}));
    EXPECT_TRUE(first.IsStopped());

    Recorder deep(Root());
    deep.hook = [&deep](const MvFileInfo& record) {
        // Stops while the walk is inside "sub". "sub/deeper/" would come next and must not appear.
        if (S(record.GetFileName()) == "c.txt")
            deep.Stop();
    };
    deep.Iterate(FileSpecOf(Root()), 5);
    EXPECT_EQ(deep.seen, (std::vector<std::string>{"A.txt", "b.txt", "filelink", "loop/", "sub/", "sub/c.txt"}));

    // The next walk starts afresh.
    deep.hook = nullptr;
    // Iterate resets the stop state but not this list, which belongs to the recorder.
    deep.seen.clear();
    deep.Iterate(FileSpecOf(Root()), 1);
    EXPECT_FALSE(deep.IsStopped());
    EXPECT_EQ(deep.seen.size(), 5u);
}

TEST_F(MvIterateDirTest, ErrorsOfOnFilePassThrough)
{
    Recorder walker(Root());
    // The error leaves OnFile and passes through Iterate unchanged. One entry is recorded, since
    // the hook runs after the record.
    walker.hook = [](const MvFileInfo&) { MV_RAISE(Cancel, "stop here"); };
    EXPECT_MV_ERROR(walker.Iterate(FileSpecOf(Root()), 2), MvErr::Cancel);
    EXPECT_EQ(walker.seen.size(), 1u);
}

TEST_F(MvIterateDirTest, EmptyPathWalksTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back right after the walk.
    fs::current_path(mTemp.Path() / "sub");
    // With an empty root nothing is cut off, which makes the "./" in front of the paths visible.
    Recorder walker("");
    walker.Iterate(MvFileSpec(), 1);
    fs::current_path(before);
    EXPECT_EQ(walker.seen, (std::vector<std::string>{"./c.txt", "./deeper/"}));
}

TEST_F(MvIterateDirTest, LargeFileSize)
{
    // 5 * 2^30 = 5368709120 is above 2^32; a size cut to 32 bits would show as 1073741824.
    constexpr int64_t kSize = int64_t(5) << 30;
    {
        // The inner block ends the file object's life before the walk asks for the size.
        MvFile file(FileSpecOf((mTemp.Path() / "sub/deeper/big.bin").string()), MvFile::kModeWrite);
        file.Seek(kSize - 1, MvStream::kFromStart);  // sparse
        file.Write("x", 1);
    }
    MvIterateDirGetFiles walker;
    walker.Iterate(FileSpecOf((mTemp.Path() / "sub/deeper").string()), 1);
    // The other file is d.txt from SetUp, which sorts after big.bin.
    ASSERT_EQ(walker.GetFileCount(), 2);
    EXPECT_EQ(S(walker.GetFile(0).GetFileName()), "big.bin");
    EXPECT_EQ(walker.GetFile(0).GetSize(), 5368709120u);
}

TEST_F(MvIterateDirTest, GetFilesCollectsFilesAndFolders)
{
    MvIterateDirGetFiles walker;
    walker.Iterate(FileSpecOf(Root() + "sub"), 1);
    ASSERT_EQ(walker.GetFileCount(), 1);
    ASSERT_EQ(walker.GetFolderCount(), 1);
    EXPECT_EQ(S(walker.GetFile(0).GetPath()), Root() + "sub/c.txt");
    EXPECT_EQ(walker.GetFile(0).GetSize(), 2u);
    EXPECT_EQ(S(walker.GetFolder(0).GetPath()), Root() + "sub/deeper");
    // Only index 0 exists, so one past the end and a negative index both raise IndexError.
    EXPECT_MV_ERROR(walker.GetFolder(1), MvErr::IndexError);
    EXPECT_MV_ERROR(walker.GetFile(-1), MvErr::IndexError);

    walker.Iterate(FileSpecOf(Root()), 1);  // the lists grow across walks
    // The root adds A.txt, b.txt and the link to a file, so 1 + 3 = 4; "loop" and "sub" bring the
    // folders to 1 + 2 = 3.
    EXPECT_EQ(walker.GetFileCount(), 4);
    EXPECT_EQ(walker.GetFolderCount(), 3);
}
