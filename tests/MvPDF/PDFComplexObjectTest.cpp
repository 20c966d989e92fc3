/*
 * Exercises dictionaries, arrays and streams at two levels: through PDFObj handles, and directly
 * on PDFDict, PDFArray and PDFStream bodies. The dictionary tests fill entries and then compare
 * the order that an index walk yields. The stream tests pair a memory source with a dictionary
 * whose Length steers how much is taken. Reference counts and source positions are checked as well
 * as values, because a stream may either share its source or hold a private copy.
 */
#include "MvPDF/PDFComplexObject.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PDFTestSupport.h"

namespace {

// Collects the keys in the order the index walk meets them, so a caller can compare storage order
// and not just membership.
std::vector<std::string> Keys(const PDFObj& d)
{
    std::vector<std::string> keys;
    for (int i = d.FirstDictIndex(); d.IsDictIndex(i); i = d.NextDictIndex(i))
        keys.push_back(d.GetDictKey(i));
    return keys;
}

}  // namespace

TEST(PDFDict, KeysStandInUnsignedByteOrder)
{
    const PDFObj d = PDFObj::MakeDict(0, true);
    for (PDFName k : {pdfName_Type, pdfName_Length, pdfName_Filter, pdfName_BBox})
        d.SetDictEntry(k, PDFObj(1));
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"BBox", "Filter", "Length", "Type"}));
    // As a signed char the byte 0xC3 is negative and would sort before "B"; comparing unsigned
    // bytes puts this name after "f" (0x66).
    const PDFName high = PDFNameContext::Intern("\xC3\xA4", nullptr);
    d.SetDictEntry(high, PDFObj(2));
    d.SetDictEntry(pdfName_f, PDFObj(3));
    d.SetDictEntry(pdfName_Empty, PDFObj(4));
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"", "BBox", "Filter", "Length", "Type", "f", "\xC3\xA4"}));
    EXPECT_EQ(d.GetDictInt(high, 0), 2);
    EXPECT_EQ(d.GetDictInt(pdfName_Empty, 0), 4);
    EXPECT_EQ(d.GetDictValue(0).GetInt(), 4);
}

TEST(PDFDict, SlotsSetAndRemove)
{
    PDFDict d(0, true);
    d.Set(pdfName_Type, PDFObj());  // absent key, null value: nothing
    EXPECT_EQ(d.GetCount(), 0);
    // Unlike Set with a null value, GetSlot creates the missing entry, so Has is true while the
    // value is still null.
    PDFObj& slot = d.GetSlot(pdfName_Size);
    EXPECT_TRUE(d.Has(pdfName_Size));
    EXPECT_EQ(slot.GetRawKind(), pdfNull);
    slot = PDFObj(5);
    EXPECT_EQ(d.Get(pdfName_Size).GetInt(), 5);
    d.Set(pdfName_Size, PDFObj());
    EXPECT_FALSE(d.Has(pdfName_Size));
    d.Remove(pdfName_Size);
    EXPECT_EQ(d.IndexOf(pdfName_Size), -1);
    EXPECT_MV_ERROR(d.Get(nullptr), MvErr::PtrInvalid);
}

TEST(PDFDict, UnsortedKeepsInsertionOrder)
{
    const PDFObj d = PDFObj::MakeDict(0, false);
    for (PDFName k : {pdfName_Type, pdfName_Length, pdfName_BBox})
        d.SetDictEntry(k, PDFObj(1));
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"Type", "Length", "BBox"}));
    EXPECT_TRUE(d.HasDictEntry(pdfName_Length));
}

TEST(PDFDict, ManyKeysFoundByBinarySearch)
{
    const PDFObj d = PDFObj::MakeDict(0, true);
    std::vector<PDFName> names;
    // 119 (7919 mod 300) shares no factor with 300, so the names K000, K119, K238, K057 and so on
    // are all different and arrive unsorted.
    for (int i = 0; i < 300; ++i)
        names.push_back(PDFNameContext::Intern(MvString::Format("K%03d", (i * 7919) % 300), nullptr));
    for (size_t i = 0; i < names.size(); ++i)
        d.SetDictEntry(names[i], PDFObj(int(i)));
    ASSERT_EQ(d.GetDictSize(), 300);
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(d.GetDictInt(names[i], -1), int(i));
    const auto keys = Keys(d);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(PDFArray, GetAtOutsideIsNullAndSetAtGrows)
{
    PDFArray a(0);
    EXPECT_EQ(a.GetAt(0).GetRawKind(), pdfNull);
    a.SetAt(0, PDFObj(1));
    a.SetAt(3, PDFObj(2));
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a.GetAt(1).GetRawKind(), pdfNull);
    EXPECT_EQ(a.GetAt(2).GetRawKind(), pdfNull);
    EXPECT_EQ(a.GetAt(-1).GetRawKind(), pdfNull);
    EXPECT_EQ(a.GetAt(4).GetRawKind(), pdfNull);
    EXPECT_MV_ERROR(a.SetAt(-1, PDFObj(1)), MvErr::IndexError);
}

TEST(PDFStream, InitChecksItsArguments)
{
    MvObjectPtr<MvStream> data;
    data.Adopt(PDFMemory("0123456789"));
    PDFStream s;
    EXPECT_PDF_ERROR(s.Init(data.Get(), false, 0, false, PDFObj(1), false), "4 pdfErrExpectedDict");
    EXPECT_MV_ERROR(s.Init(nullptr, false, 0, false, PDFObj::MakeDict(0, true), false), MvErr::ArgErr);
    EXPECT_EQ(s.GetSource(), nullptr);
}

TEST(PDFStream, CopyToMemoryTakesLengthBytesAndPutsTheSourceBack)
{
    MvObjectPtr<MvStream> data;
    data.Adopt(PDFMemory("0123456789"));
    // A position away from 0 and from the offset 2 used below shows whether Init puts it back.
    data->Seek(7, MvStream::kFromStart);
    const PDFObj dict = PDFObj::MakeDict(0, true);
    dict.SetDictEntry(pdfName_Length, PDFObj(4));
    PDFStream s;
    // Offset 2 and Length 4 pick bytes 2 to 5, "2345". The copy starts at its own byte 0, hence
    // GetOffset is 0, and data keeps just the reference held here.
    s.Init(data.Get(), false, 2, true, dict, true);
    EXPECT_EQ(data->Tell(), 7);
    EXPECT_NE(s.GetSource(), data.Get());
    EXPECT_EQ(s.GetOffset(), 0);
    char got[8] = {};
    int64_t n = 0;
    s.GetSource()->Read(got, 8, &n);
    EXPECT_EQ(std::string(got, size_t(n)), "2345");
    EXPECT_EQ(data->GetRefCount(), 1);

    // From offset 2 only 8 of the 40 bytes exist, so the copy fails, yet the position must still
    // come back to 7.
    dict.SetDictEntry(pdfName_Length, PDFObj(40));
    PDFStream shortData;
    EXPECT_MV_ERROR(shortData.Init(data.Get(), false, 2, true, dict, true), MvErr::IOErr);
    EXPECT_EQ(data->Tell(), 7);
    dict.SetDictEntry(pdfName_Length, PDFObj(int64_t(1) << 40));
    EXPECT_PDF_ERROR(shortData.Init(data.Get(), false, 2, true, dict, true), "11 Stream too long");
}

TEST(PDFStream, KeepsItsSourceCountedAndLeavesDocumentObjectsAlone)
{
    PDFTestDoc doc;
    MvObjectPtr<MvStream> data;
    data.Adopt(PDFMemory("abc"));
    const PDFObj dict = PDFObj::MakeDict(0, true);
    dict.SetDictEntry(pdfName_Length, PDFObj(3));
    const PDFObj dictRef = doc->SetObject(dict, 0, 0);
    {
        const PDFObj stream = doc->NewStream(data.Get(), false, 0, false, dictRef, false);
        // One count is the pointer above, the other belongs to the stream body and goes when the
        // block ends.
        EXPECT_EQ(data->GetRefCount(), 2);
        EXPECT_EQ(stream.GetDictEntry(pdfName_Length).GetInt(), 3);
    }
    EXPECT_EQ(data->GetRefCount(), 1);
    // The dictionary object outlives the stream body that named it.
    EXPECT_EQ(doc->GetObject(dictRef.GetObjNum()).GetBody(), dict.GetBody());
}
