/*
 * Checks a record that joins a file's path and type with its dates, size, file flag and note. It
 * is built from a file spec, from a path or from a cached database record. Both ways of copying it
 * must carry the fields along.
 */
#include "Mvio/MvFileInfo.h"

#include <string>

#include "MvData/MvDataBase.h"
#include "MvTestSupport.h"

namespace {

// Takes the stored length, so zero bytes inside the text would show up in a comparison.
std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

}  // namespace

TEST(MvFileInfo, DefaultsAndConstruction)
{
    const MvFileInfo empty;
    EXPECT_TRUE(empty.IsFile());
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.GetCreationDate(), MvDate());
    EXPECT_EQ(empty.GetModificationDate(), MvDate());
    EXPECT_TRUE(empty.GetNote().IsEmpty());

    MvFileSpec fileSpec;
    fileSpec.SetPath("dir/file");
    fileSpec.SetFileType(MvFileType::Profile);
    const MvFileInfo fromSpec(fileSpec);
    // The Profile type appended its extension to a path that had none.
    EXPECT_EQ(S(fromSpec.GetPath()), "dir/file.icc");
    EXPECT_EQ(fromSpec.GetTypeCode(), fileSpec.GetTypeCode());
    EXPECT_TRUE(fromSpec.IsFile());

    const MvFileInfo fromPath(MvString("a\\b.pdf"));
    EXPECT_EQ(S(fromPath.GetPath()), "a/b.pdf");
    EXPECT_EQ(fromPath.GetFileType(), MvFileType::Pdf);
    EXPECT_TRUE(MvFileInfo(MvString()).GetPath().IsEmpty());
}

TEST(MvFileInfo, CopiesEveryField)
{
    MvFileInfo info(MvString("x/folder"));
    info.SetCreationDate(MvDate(2020, 1, 2, 3, 4, 5));
    info.SetModificationDate(MvDate(2021, 6, 7, 8, 9, 10));
    info.SetIsFile(false);
    // 2^40 does not fit 32 bits, so a narrowed size would show.
    info.SetSize(uint64_t(1) << 40);
    info.SetNote("cached");
    MvFileInfo copy(info);
    MvFileInfo assigned;
    assigned = info;
    // Copy construction and assignment are separate operations, so both results go through the
    // same checks.
    for (const MvFileInfo* c : {&copy, &assigned}) {
        EXPECT_EQ(S(c->GetPath()), "x/folder");
        EXPECT_EQ(c->GetCreationDate(), MvDate(2020, 1, 2, 3, 4, 5));
        EXPECT_EQ(c->GetModificationDate(), MvDate(2021, 6, 7, 8, 9, 10));
        EXPECT_FALSE(c->IsFile());
        EXPECT_EQ(c->GetSize(), uint64_t(1) << 40);
        EXPECT_EQ(S(c->GetNote()), "cached");
    }
}

TEST(MvFileInfo, ReadsACachedFileRecord)
{
    MvDataBase record;
    record.Parse("F = /data/icc/Proof.icc\r\nC = 2024-05-03T09:05:01\r\nI = 0\r\nS = 1234567890123\r\nU = note\r\n");
    MvFileInfo info;
    info.Read(&record);
    EXPECT_EQ(info.GetPath(), "/data/icc/Proof.icc");
    EXPECT_EQ(info.GetCreationDate().Year(), 2024);
    EXPECT_EQ(info.GetCreationDate().Second(), 1);
    EXPECT_FALSE(info.IsFile());
    EXPECT_EQ(info.GetSize(), 1234567890123u);
    EXPECT_EQ(info.GetNote(), "note");

    MvDataBase empty;
    MvFileInfo defaults;
    // Absent keys leave the defaults.
    defaults.Read(&empty);
    EXPECT_TRUE(defaults.IsFile());
    EXPECT_EQ(defaults.GetSize(), 0u);
    EXPECT_TRUE(defaults.GetNote().IsEmpty());
    EXPECT_MV_ERROR(defaults.Read(nullptr), MvErr::ArgErr);
}
