/*
 * Runs the profile list manager against temporary folders filled with small generated profiles,
 * and against a hand-built cache. The manager is one shared instance, so the fixture points the
 * global profile folder at a fresh directory and resets the manager before and after each of its
 * tests. A test writes files, marks the list dirty where a new check is wanted, and then asks for
 * the count, which brings the list up to date. The expected lists thus depend on the order of
 * writing, marking and asking. The last test reads the profiles installed on the machine instead.
 */
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvICCTestSupport.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCProfileList.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"

namespace fs = std::filesystem;

namespace {

MvFileSpec FileSpecOf(const std::string& path) { return MvFileSpec(MvString(path.c_str())); }

// A small valid CMYK profile, with a characterization identifier when one is given.
void WriteProfile(const std::string& path, const std::string& identifier = "")
{
    // Tests pass nested paths such as one/two/deep.icc, so the folders in between have to be made
    // first.
    fs::create_directories(fs::path(path).parent_path());
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->GetHeader().deviceClass = Sig('p', 'r', 't', 'r');
    profile->GetHeader().colorSpace = Sig('C', 'M', 'Y', 'K');
    profile->GetHeader().pcs = Sig('L', 'a', 'b', ' ');
    profile->SetDescription(MvString(fs::path(path).filename().string().c_str()));
    // Without an identifier the profile gets no targ tag, and GetCharacterizationId is then
    // expected to return an empty text.
    if (!identifier.empty()) {
        MvObjectPtr<MvICCTag> targ;
        targ.Adopt(NewICCTag(MvICCSig::Text, Sig('t', 'a', 'r', 'g')));
        targ->SetType(MvICCSig::Text);
        // The identifier follows the keyword ICCHDAT: for FOGRA39 the tag holds "ICCHDAT FOGRA39"
        // and a line feed, and the manager reports just FOGRA39.
        targ->SetFromText(MvString(("ICCHDAT " + identifier + "\n").c_str()));
        // With false the profile takes its own reference, and targ gives up its own at the end of
        // the block.
        profile->AddTag(targ.Get(), false);
    }
    profile->WriteFile(FileSpecOf(path), 0, true);
}

// Returns the file names in list order, so a comparison checks the sorting as well as the
// contents.
std::vector<std::string> ListedNames(MvProfileListMgr& manager)
{
    std::vector<std::string> names;
    // Asking for the count comes first because it rebuilds a dirty list; the indexes used below
    // refer to the rebuilt one.
    const int count = manager.GetProfileCount();
    for (int i = 0; i < count; ++i)
        names.push_back(manager.GetFileSpec(i).GetFileName().c_str());
    return names;
}

// Gives each test two empty directories: mColor serves as the profile folder, while mExtra is not
// scanned until a test calls AddFolder.
class MvProfileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProfileFolder(MvString(mColor.Path().string().c_str()));
        mManager->ResetForTests();
    }
    void TearDown() override
    {
        // The reset runs before the fixture's members are destroyed, so the shared manager drops
        // its entries while the temporary directories still exist.
        mManager->ResetForTests();
        SetProfileFolder(MvString());
    }
    void AddFolder(const MvTempDir& dir) { mManager->AddFolder(FileSpecOf(dir.Path().string() + "/")); }

    MvTempDir mColor;
    MvTempDir mExtra;
    // Not owned: this is the process-wide instance, and whatever a test leaves in it would reach
    // the next one without the resets.
    MvProfileListMgr* mManager = MvProfileListMgr::GetInstance();
};

}  // namespace

TEST_F(MvProfileListTest, ScansColorFolderAndExtraFolders)
{
    WriteProfile(mColor.File("b.icc"), "FOGRA39");
    WriteProfile(mColor.File("Upper.ICM"));
    // At 200 bytes the file is longer than the 128-byte ICC header, so it is the content that
    // rules it out, not the length.
    MvWriteWholeFile(mColor.File("fake.icc"), std::string(200, 'x'));  // no 'acsp'
    MvWriteWholeFile(mColor.File("notes.txt"), "hello");
    WriteProfile(mExtra.File("one/two/deep.icc"));
    // Marks the depth limit: a profile two folders below the added one is listed, one three
    // folders below is not.
    WriteProfile(mExtra.File("one/two/three/too-deep.icc"));
    // The same file name twice: the smaller full path stays.
    WriteProfile(mExtra.File("a/b.icc"));
    AddFolder(mExtra);

    // The order ignores case: compared byte by byte, "Upper.ICM" would come before "b.icc".
    EXPECT_EQ(ListedNames(*mManager), (std::vector<std::string>{"b.icc", "deep.icc", "Upper.ICM"}));
    const int b = 0;
    const std::string bPath = mManager->GetFileSpec(b).GetPath().c_str();
    // The names of the temporary directories differ between runs, so the test works out which of
    // the two paths is smaller.
    EXPECT_EQ(bPath, std::min(mColor.File("b.icc"), mExtra.File("a/b.icc")));
    EXPECT_EQ(mManager->GetHeader(b).deviceClass, Sig('p', 'r', 't', 'r'));
    // Only the copy in mColor carries an identifier, so the expected value depends on which copy
    // was kept.
    EXPECT_EQ(std::string(mManager->GetCharacterizationId(b).c_str()), bPath == mColor.File("b.icc") ? "FOGRA39" : "");
    // Three entries make 0 to 2 the valid indexes; 3 is the first one past the end and -1 the last
    // one before the start.
    EXPECT_MV_ERROR(mManager->GetHeader(3), MvErr::IndexError);
    EXPECT_MV_ERROR(mManager->GetCharacterizationId(-1), MvErr::IndexError);
}

TEST_F(MvProfileListTest, RebuildsOnceAndRereadsOnlyChangedFiles)
{
    WriteProfile(mColor.File("x.icc"));
    EXPECT_EQ(mManager->GetProfileCount(), 1);
    WriteProfile(mColor.File("y.icc"));
    EXPECT_EQ(mManager->GetProfileCount(), 1);  // no second scan without a reason
    mManager->SetDirty();
    EXPECT_EQ(mManager->GetProfileCount(), 2);

    // A check that finds the same files changes nothing; once the file list changes, a
    // file whose date changed is read again and dropped when it is no profile any more.
    MvWriteWholeFile(mColor.File("x.icc"), std::string(300, 'z'));
    // Moves the date forward explicitly, since two writes in quick succession could leave the same
    // modification date.
    const std::string later = "touch -d '+1 hour' " + mColor.File("x.icc");
    ASSERT_EQ(std::system(later.c_str()), 0);
    mManager->SetDirty();
    // x.icc is no profile by now but stays listed, because the set of files is the same as at the
    // last scan.
    EXPECT_EQ(ListedNames(*mManager), (std::vector<std::string>{"x.icc", "y.icc"}));
    // The new file changes the set, which makes the manager compare dates and read x.icc again.
    WriteProfile(mColor.File("z.icc"));
    mManager->SetDirty();
    EXPECT_EQ(ListedNames(*mManager), (std::vector<std::string>{"y.icc", "z.icc"}));
}

TEST_F(MvProfileListTest, AddedProfilesAndFindProfile)
{
    WriteProfile(mColor.File("x.icc"));
    WriteProfile(mExtra.File("added.icc"));
    // mExtra is not a scanned folder here, so the file is unknown although it exists, and without
    // the adding flag the result is -1.
    EXPECT_EQ(mManager->FindProfile(FileSpecOf(mExtra.File("added.icc")), false, false, false), -1);
    // The last flag turns a failed search into an error instead of -1.
    EXPECT_MV_ERROR(mManager->FindProfile(FileSpecOf(mExtra.File("missing.icc")), false, false, true), MvErr::NotFound);
    // The third argument lets the manager add an existing file it does not know yet; the result is
    // its index.
    const int added = mManager->FindProfile(FileSpecOf(mExtra.File("added.icc")), false, true, false);
    ASSERT_GE(added, 0);
    EXPECT_EQ(mManager->GetAddedProfiles().GetSize(), 1);
    // With the second argument true the file name is enough: the folder /elsewhere differs, yet
    // the same entry is found.
    EXPECT_EQ(mManager->FindProfile(FileSpecOf("/elsewhere/added.icc"), true, false, false), added);

    // A missing added profile is dropped at the next check; the one after it stays.
    WriteProfile(mExtra.File("second.icc"));
    mManager->FindProfile(FileSpecOf(mExtra.File("second.icc")), false, true, false);
    fs::remove(mExtra.File("added.icc"));
    mManager->SetDirty();
    EXPECT_EQ(ListedNames(*mManager), (std::vector<std::string>{"second.icc", "x.icc"}));
    EXPECT_EQ(mManager->GetAddedProfiles().GetSize(), 1);
}

// Works on a list of its own, so neither the fixture nor the shared manager is involved.
TEST(MvProfileList, AddFileSpecAppendsOrLetsTheLookupDecide)
{
    struct Case {
        std::vector<std::string> paths;
        bool append;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        // Appended without a lookup: both files of one name stay, in order.
        {{"/b/x.icc", "/a/x.icc"}, true, {"/b/x.icc", "/a/x.icc"}},
        // Looked up: one entry per name, the smallest path.
        {{"/b/x.icc", "/a/x.icc"}, false, {"/a/x.icc"}},
        {{"/a/x.icc", "/b/x.icc"}, false, {"/a/x.icc"}},
        {{"/a/x.icc", "/a/y.icc"}, false, {"/a/x.icc", "/a/y.icc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths[0] + (c.append ? " append" : " look up"));
        MvProfileList list;
        for (const std::string& path : c.paths)
            list.AddFileSpec(FileSpecOf(path), c.append);  // none of them exists
        std::vector<std::string> listed;
        for (int i = 0; i < list.GetCount(); ++i) {
            listed.push_back(list.GetFileSpec(i).GetPath().c_str());
            const MvFileInfo record = list.GetFileInfo(i);
            // A file that does not exist is still listed; its record has size zero and default
            // dates.
            EXPECT_EQ(record.GetSize(), 0u);
            EXPECT_EQ(record.GetModificationDate(), MvDate());
            EXPECT_EQ(record.GetCreationDate(), MvDate());
        }
        EXPECT_EQ(listed, c.listed);
    }
}

// Names that sort alike without regard to case are still different names, so the rule of one entry
// per name does not merge them.
TEST_F(MvProfileListTest, PathsThatDifferInCaseAreTwoFiles)
{
    WriteProfile(mColor.File("sRGB.icc"));
    WriteProfile(mExtra.File("SRGB.icc"));
    AddFolder(mExtra);
    EXPECT_EQ(mManager->GetProfileCount(), 2);
}

TEST_F(MvProfileListTest, CacheRecords)
{
    EXPECT_MV_ERROR(mManager->ReadFromDataBase(nullptr), MvErr::ArgErr);
    MvDataBase cache;
    cache.SetInt("Version", 1);
    cache.SetBool("Dirty", false);
    mManager->ReadFromDataBase(&cache);
    EXPECT_TRUE(mManager->IsDirty());  // another version reads nothing

    cache.SetInt("Version", 2);
    // The entry belongs to the cache, so the change made through this pointer further down is seen
    // by the next read.
    MvDataBase* entry = cache.OpenSubDataBase("Profiles/0", true);
    entry->SetString("FI/F", "/cached/one.icc");
    // 256 hex digits give the 128 bytes of an ICC header. Each byte becomes 0xAA, so the magic
    // number reads the same in either byte order.
    entry->SetString("H", std::string(256, 'A').c_str());
    entry->SetString("PI", "0102");  // not 32 digits: zeros
    mManager->ReadFromDataBase(&cache);
    EXPECT_FALSE(mManager->IsDirty());
    EXPECT_EQ(mManager->GetSortMode(), 0);
    ASSERT_EQ(mManager->GetEntries().GetSize(), 1);
    EXPECT_EQ(mManager->GetEntries()[0].header.magic, 0xAAAAAAAAu);
    EXPECT_EQ(mManager->GetEntries()[0].profileId[0], 0);

    // 255 digits cannot be paired into bytes; unlike the malformed PI value, which reads as zeros,
    // this is an error.
    entry->SetString("H", std::string(255, '0').c_str());  // odd length
    EXPECT_MV_ERROR(mManager->ReadFromDataBase(&cache), MvErr::FormatErr);
}

TEST_F(MvProfileListTest, CacheFileWithAndWithoutDirty)
{
    WriteProfile(mColor.File("real.icc"));
    MvTempDir cacheHome;
    MvEnvScope env({"XDG_CACHE_HOME"});
    setenv("XDG_CACHE_HOME", cacheHome.Path().string().c_str(), 1);
    const MvFileSpec file = MvProfileListMgr::GetCacheFileSpec();
    EXPECT_EQ(std::string(file.GetPath().c_str()), cacheHome.File("ProfileListMgr.txt"));

    for (const bool dirty : {false, true}) {
        // Clears what the previous round loaded, so that each round starts from the cache file
        // alone.
        mManager->ResetForTests();
        MvDataBase cache;
        cache.SetInt("Version", 2);
        cache.SetBool("Dirty", dirty);
        MvDataBase* entry = cache.OpenSubDataBase("Profiles/0", true);
        entry->SetBool("PR", true);
        entry->SetString("FI/F", "/cached/one.icc");
        entry->SetString("IC", "CACHED-ID");
        // Colorant names are stored as one text separated by tabs and come back as two names.
        entry->SetString("DCSC", "Cyan\tOrange");
        MvWriteWholeFile(cacheHome.File("ProfileListMgr.txt"), cache.ToString().c_str());
        chmod(cacheHome.File("ProfileListMgr.txt").c_str(), 0600);
        mManager->LoadCache(file);
        if (!dirty) {
            // Every answer from the cache; the entry's details are not read again.
            ASSERT_EQ(mManager->GetProfileCount(), 1);
            EXPECT_STREQ(mManager->GetCharacterizationId(0).c_str(), "CACHED-ID");
            EXPECT_EQ(MvStdStrings(mManager->GetEntries()[0].dataColorantNames),
                (std::vector<std::string>{"Cyan", "Orange"}));
        } else {
            // A dirty cache is rebuilt; the cached entry's file does not exist.
            EXPECT_EQ(ListedNames(*mManager), (std::vector<std::string>{"real.icc"}));
        }
    }
}

// Needs sRGB.icc, Crayons.icc and more than 20 profiles in all to be installed under these
// folders.
TEST_F(MvProfileListTest, ListsTheInstalledProfiles)
{
    SetProfileFolder("/usr/share/color/icc");
    for (const char* folder : {"/usr/share/color/icc/colord/", "/usr/share/color/argyll/ref/"})
        mManager->AddFolder(FileSpecOf(folder));
    const int count = mManager->GetProfileCount();
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        const MvFileSpec fileSpec = mManager->GetFileSpec(i);
        // insert reports false for a name already in the set, so this fails on a repeated file
        // name and prints its path.
        EXPECT_TRUE(names.insert(fileSpec.GetFileName().c_str()).second) << fileSpec.GetPath().c_str();
        EXPECT_EQ(mManager->GetHeader(i).magic, Sig('a', 'c', 's', 'p'));
    }
    EXPECT_TRUE(names.count("sRGB.icc"));
    EXPECT_TRUE(names.count("Crayons.icc"));
    EXPECT_GT(count, 20);
}
