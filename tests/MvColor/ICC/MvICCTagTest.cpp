/*
 * Checks ICC tag objects from creation to output: which class the factory picks, how size, padding
 * and byte order are kept, and how the tag classes read, write and print their contents. Most
 * inputs are built as big-endian bytes, wrapped with MakeFileOrderTag and read through an accessor
 * or GetData, which converts the tag's own bytes to the order asked for. That order is state of
 * the tag, so an access can change it and Write changes it back. Tag sizes and stored offsets
 * count the 8-byte type header, while data pointers and data lengths start after it.
 */
#include "MvColor/ICC/MvICCTag.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "../MvICCTestSupport.h"
#include "MvColor/ICC/MvICCData.h"
#include "MvColor/ICC/MvICCLutTag.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"

// Type and signature both take part in the choice of class. A 'chad' signature gives the
// adaptation class even with an unknown type, and so does the Chad type under another signature. A
// pair that matches nothing falls back to the base class.
TEST(MvICCTag, NewTagsHaveTheirClassTypeAndConstructionState)
{
    struct Case {
        uint32_t type;
        uint32_t signature;
        const char* className;
        // The type the new tag reports. It differs from the requested one for the adaptation tags
        // (SF32), for CSED (Text) and for unknown types (Binary).
        uint32_t typeMade;
        // The 8 header bytes plus dataLength: 8 for a tag without data, 12 where the constructor
        // already stores a count word.
        uint32_t size;
        int32_t dataLength;
    };
    const Case cases[] = {
        {MvICCSig::XYZ, Sig('w', 't', 'p', 't'), "MvICCXYZTag", MvICCSig::XYZ, 8, 0},
        {Sig('a', 'n', 'y', ' '), Sig('c', 'h', 'a', 'd'), "MvChromaticAdaptationTag", MvICCSig::SF32, 8, 0},
        {MvICCSig::Chad, Sig('x', 'x', 'x', 'x'), "MvChromaticAdaptationTag", MvICCSig::SF32, 8, 0},
        {MvICCSig::ColorantTable, Sig('c', 'l', 'r', 't'), "MvColorantTableTag", MvICCSig::ColorantTable, 12, 4},
        {MvICCSig::CSED, Sig('d', 'e', 's', 'c'), "MvCSEDTag", MvICCSig::Text, 8, 0},
        {MvICCSig::Curve, Sig('r', 'T', 'R', 'C'), "MvICCCurveTag", MvICCSig::Curve, 8, 0},
        {MvICCSig::Data, Sig('p', 's', '2', 'i'), "MvDataTag", MvICCSig::Data, 8, 0},
        {MvICCSig::Desc, Sig('d', 'e', 's', 'c'), "MvICCDescriptionTag", MvICCSig::Desc, 8, 0},
        {MvICCSig::LutAtoB, Sig('A', '2', 'B', '0'), "MvICC4LutTag", MvICCSig::LutAtoB, 8, 0},
        {MvICCSig::LutBtoA, Sig('B', '2', 'A', '0'), "MvICC4LutTag", MvICCSig::LutBtoA, 8, 0},
        {MvICCSig::Lut8, Sig('A', '2', 'B', '0'), "MvICCLutTag", MvICCSig::Lut8, 8, 0},
        {MvICCSig::Lut16, Sig('A', '2', 'B', '1'), "MvICCLutTag", MvICCSig::Lut16, 8, 0},
        {MvICCSig::MLUC, Sig('c', 'p', 'r', 't'), "MvICCMLUCTag", MvICCSig::MLUC, 8, 0},
        {MvICCSig::NamedColor2, Sig('n', 'c', 'l', '2'), "MvNamedColor2TypeTag", MvICCSig::NamedColor2, 8, 0},
        {MvICCSig::Parametric, Sig('k', 'T', 'R', 'C'), "MvICCParametricCurveTag", MvICCSig::Parametric, 8, 0},
        {MvICCSig::SequenceId, Sig('p', 's', 'i', 'd'), "MvICCSequenceIdentifierTag", MvICCSig::SequenceId, 12, 4},
        {MvICCSig::Text, Sig('t', 'a', 'r', 'g'), "MvICCTextTag", MvICCSig::Text, 8, 0},
        {MvICCSig::Vcgt, Sig('v', 'c', 'g', 't'), "MvICCGammaTag", MvICCSig::Vcgt, 8, 0},
        {Sig('z', 'z', 'z', 'z'), Sig('z', 'z', 'z', 'z'), "MvICCTag", MvICCSig::Binary, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        MvObjectPtr<MvICCTag> tag;
        // NewICCTag returns a raw pointer. It is handed to the smart pointer here, while the tags
        // made with new further down are released by hand.
        tag.Adopt(NewICCTag(c.type, c.signature));
        EXPECT_STREQ(tag->GetClassName(), c.className);
        EXPECT_NE(tag->Cast("MvICCTag"), nullptr);
        EXPECT_EQ(tag->GetType(), c.typeMade);
        EXPECT_EQ(tag->GetSignature(), c.signature);
        EXPECT_EQ(tag->GetOffset(), 0u);
        EXPECT_EQ(tag->GetSize(), c.size);
        EXPECT_EQ(tag->GetPadding(), 0u);
        // Asking for the order the tag already has needs no conversion, so this looks at the data
        // as the constructor left it.
        EXPECT_EQ(tag->GetData(tag->GetByteOrder()).length, c.dataLength);
    }
    // These two classes have construction state beyond the table: no device colour space and Lab
    // as the PCS here, a stored count of zero below.
    auto* named = new MvNamedColor2TypeTag(Sig('n', 'c', 'l', '2'));
    EXPECT_EQ(named->GetDeviceColorType(), 0);
    EXPECT_EQ(named->GetPCSColorType(), int(MvICCSig::Lab));
    named->Release();
    auto* sequence = new MvICCSequenceIdentifierTag(MvICCSig::SequenceId);
    EXPECT_EQ(sequence->GetEntryCount(), 0);
    const MvICCTagData d = sequence->GetData(kICCFileOrder);
    // A zero count has the same four bytes in both orders, so a byte comparison is enough.
    EXPECT_EQ(std::memcmp(d.bytes, "\0\0\0\0", 4), 0);
    sequence->Release();
}

TEST(MvICCTag, SetSizeKeepsPaddingToFourBytes)
{
    MvICCTag tag(Sig('t', 'e', 's', 't'));
    // Sizes 8 to 13 run through all four remainders and start again. Size 9 gives (4 - 1) % 4 = 3
    // and a padded size of 12. The outer % 4 turns the 4 that a multiple of four would give into
    // 0.
    for (uint32_t size : {8u, 9u, 10u, 11u, 12u, 13u}) {
        tag.SetSize(size);
        EXPECT_EQ(tag.GetPaddedSize() % 4, 0u);
        EXPECT_EQ(tag.GetPadding(), (4 - size % 4) % 4);
    }
    // Five data bytes and the 8 header bytes make 13, and the next multiple of four is 16, hence 3
    // bytes of padding. GetSize itself leaves the padding out.
    tag.SetData("abcde", 5, kICCFileOrder);
    EXPECT_EQ(tag.GetSize(), 13u);
    EXPECT_EQ(tag.GetPadding(), 3u);
}

// Validity depends on the pair of signature and type; these tags hold no data at all. Known
// signatures accept a fixed set of types, such as Parametric for 'kTRC' but not Curve for 'wtpt'.
// A signature without such a set, like 'DevD', takes a made-up type but not 0, and signature 0 is
// invalid even with a known type.
TEST(MvICCTag, ValidityOfTypeForSignature)
{
    struct Case {
        uint32_t signature;
        uint32_t type;
        bool valid;
    };
    const Case cases[] = {
        {Sig('A', '2', 'B', '0'), MvICCSig::Lut16, true},
        {Sig('B', '2', 'A', '3'), MvICCSig::LutAtoB, true},
        {Sig('A', '2', 'B', '4'), MvICCSig::Curve, true},  // not a LUT signature
        {Sig('A', '2', 'B', '1'), MvICCSig::Curve, false},
        {Sig('p', 'r', 'e', '2'), MvICCSig::LutAtoB, false},
        {Sig('g', 'a', 'm', 't'), MvICCSig::LutBtoA, true},
        {Sig('w', 't', 'p', 't'), MvICCSig::XYZ, true},
        {Sig('w', 't', 'p', 't'), MvICCSig::Curve, false},
        {Sig('k', 'T', 'R', 'C'), MvICCSig::Parametric, true},
        {Sig('d', 'e', 's', 'c'), MvICCSig::CSED, true},
        {Sig('d', 'e', 's', 'c'), MvICCSig::Text, false},
        {Sig('c', 'p', 'r', 't'), MvICCSig::Text, true},
        {Sig('c', 'p', 'r', 't'), MvICCSig::Desc, false},
        {Sig('t', 'a', 'r', 'g'), Sig('C', 'G', 'A', 'T'), true},
        {Sig('c', 'h', 'a', 'd'), MvICCSig::SF32, true},
        {Sig('c', 'l', 'o', 't'), MvICCSig::ColorantTable, true},
        {Sig('n', 'c', 'l', '2'), MvICCSig::NamedColor2, true},
        {Sig('p', 's', 'd', '3'), MvICCSig::Data, true},
        {Sig('t', 'e', 'c', 'h'), Sig('s', 'i', 'g', ' '), true},
        {Sig('v', 'c', 'g', 't'), MvICCSig::Text, false},
        {Sig('D', 'e', 'v', 'D'), Sig('a', 'n', 'y', ' '), true},
        {Sig('D', 'e', 'v', 'D'), 0, false},
        {0, MvICCSig::Text, false},
    };
    for (const Case& c : cases) {
        MvString name;
        SCOPED_TRACE(std::string(name.SetSignature(c.signature).c_str()));
        // The base class with an explicit SetType lets a row combine a signature with a type that
        // NewICCTag would have replaced.
        MvICCTag tag(c.signature);
        tag.SetType(c.type);
        EXPECT_EQ(tag.IsValid(), c.valid);
    }
}

TEST(MvICCTag, DataSwapsToHostOnAccessAndBackForWriting)
{
    MvBEBytes xyz;
    // XYZ values are s15Fixed16 numbers, so a word is divided by 65536: 0xF6D6 is 63190 and gives
    // 0.9642, 0x00010000 gives 1.0, and 0xD32D is 54061 and gives 0.8249.
    xyz.U32(0x0000F6D6).U32(0x00010000).U32(0x0000D32D);
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::XYZ, MvICCSig::MediaWhite, xyz);
    EXPECT_EQ(tag->GetByteOrder(), kICCFileOrder);
    // Reading the values swaps the stored words to host order, which the next check sees as a
    // lasting change of the tag.
    EXPECT_TRUE(ValuesNear(MvCast<MvICCXYZTag>(tag.Get())->GetXYZ(), {0.9642, 1.0, 0.8249}, 1e-4));
    EXPECT_EQ(tag->GetByteOrder(), GetHostByteOrder());
    const MvICCTagData host = tag->GetData(GetHostByteOrder());
    // Y is the second 32-bit word, so it starts at byte 4 and reads as 1.0 with a plain host load.
    EXPECT_EQ(MvICCData::LoadHost32(host.bytes + 4), 0x00010000u);

    MvBuffer out;
    // Write needs the bytes in file order, converts the tag for it and leaves it in that order.
    tag->Write(out);
    EXPECT_EQ(tag->GetByteOrder(), kICCFileOrder);
    const std::string written(out.GetData(), size_t(out.GetSize()));
    // The header is the type signature and four reserved zero bytes. The explicit length 8
    // matters, since a string built from the literal alone would stop at the first NUL.
    EXPECT_EQ(written.substr(0, 8), std::string("XYZ \0\0\0\0", 8));
    EXPECT_EQ(written.substr(8), std::string(reinterpret_cast<const char*>(xyz.Data()), 12));
}

TEST(MvICCTag, CloneCopiesTypeDataAndByteOrder)
{
    MvBEBytes bytes;
    bytes.U32(2).U16(0).U16(0xFFFF);
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::Curve, Sig('r', 'T', 'R', 'C'), bytes);
    // A non-zero offset makes it visible that the clone starts at 0: the place in the file belongs
    // to the original and is not copied.
    tag->SetOffset(400);
    MvObjectPtr<MvICCTag> copy;
    copy.Adopt(tag->Clone());
    // Clone returns a base pointer, so the class name is what shows that the concrete curve class
    // was kept.
    EXPECT_STREQ(copy->GetClassName(), "MvICCCurveTag");
    EXPECT_EQ(copy->GetOffset(), 0u);
    // The order has to travel with the bytes. A clone that took the file-order bytes but called
    // them host order would misread the count 2 on a little-endian machine.
    EXPECT_EQ(copy->GetByteOrder(), kICCFileOrder);
    const MvICCTagData d = copy->GetData(kICCFileOrder);
    ASSERT_EQ(d.length, bytes.Size());
    EXPECT_EQ(std::memcmp(d.bytes, bytes.Data(), size_t(d.length)), 0);
}

// Lengths are checked by the accessors and not when the tag is made, so building a short tag
// succeeds and the error comes with the first read. The rows stand just below and just at the
// limits.
TEST(MvICCTag, AccessorsFailBelowTheirMinimumLengths)
{
    // (type, bytes, accessor, expected code; 0 = reads fine)
    struct Case {
        const char* what;
        uint32_t type;
        MvBEBytes bytes;
        int code;
    };
    std::vector<Case> cases;
    cases.push_back({"xyz 11", MvICCSig::XYZ, MvBEBytes().Zeros(11), MvErr::InvalidICCTag});
    cases.push_back({"xyz 12", MvICCSig::XYZ, MvBEBytes().Zeros(12), 0});
    cases.push_back({"curve 3", MvICCSig::Curve, MvBEBytes().Zeros(3), MvErr::InvalidICCTag});
    // A count of 1 needs one 16-bit entry, thus 4 + 2 bytes, but the data ends after the count.
    cases.push_back({"curve n=1 short", MvICCSig::Curve, MvBEBytes().U32(1), MvErr::InvalidICCTag});
    // Three entries need 4 + 3 * 2 = 10 bytes and 8 are there. The next row adds the last entry
    // and reads fine.
    cases.push_back({"curve n=3 short", MvICCSig::Curve, MvBEBytes().U32(3).U16(1).U16(2), MvErr::InvalidICCTag});
    cases.push_back({"curve n=3", MvICCSig::Curve, MvBEBytes().U32(3).U16(1).U16(2).U16(3), 0});
    // Function type 3 has five parameters of 4 bytes, which with the 4 leading bytes makes 24.
    // This row has 20, the next one 24.
    cases.push_back({"para 3 short", MvICCSig::Parametric, MvBEBytes().U16(3).U16(0).Zeros(16), MvErr::InvalidICCTag});
    cases.push_back({"para 3", MvICCSig::Parametric, MvBEBytes().U16(3).U16(0).Zeros(20), 0});
    // The 28 parameter bytes would be enough even for the seven parameters of type 4. The type
    // number itself is refused, hence ArgErr and not the length error.
    cases.push_back({"para type 5", MvICCSig::Parametric, MvBEBytes().U16(5).U16(0).Zeros(28), MvErr::ArgErr});
    // A name field has 32 bytes and only 30 follow the count, so not even the name can be read.
    cases.push_back({"clrt name short", MvICCSig::ColorantTable, MvBEBytes().U32(1).Zeros(30), MvErr::InvalidICCTag});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(c.type, Sig('t', 'e', 's', 't'), c.bytes);
        // A cast to another class gives null, so one function serves all rows and calls the
        // accessor that fits the tag's class.
        auto access = [&] {
            if (auto* xyz = MvCast<MvICCXYZTag>(tag.Get()))
                xyz->GetXYZ();
            if (auto* curve = MvCast<MvICCCurveTag>(tag.Get()))
                curve->GetValues(0, 1);
            if (auto* para = MvCast<MvICCParametricCurveTag>(tag.Get())) {
                int type = 0;
                MvVector values;
                para->GetParameters(type, values);
            }
            if (auto* table = MvCast<MvColorantTableTag>(tag.Get()))
                table->GetColorantName(0);
        };
        if (c.code == 0)
            EXPECT_NO_THROW(access());
        else
            ExpectErrorCode(c.code, access);
    }
    // A tag without data reports MissingICCTagData, which callers can tell from the InvalidICCTag
    // of data that is too short.
    MvICCCurveTag empty(Sig('r', 'T', 'R', 'C'));
    ExpectErrorCode(MvErr::MissingICCTagData, [&] { empty.GetValues(0, 1); });
    MvICCParametricCurveTag emptyPara(Sig('r', 'T', 'R', 'C'));
    ExpectErrorCode(MvErr::MissingICCTagData, [&] {
        int type;
        MvVector v;
        emptyPara.GetParameters(type, v);
    });
}

// The count decides how a curve is read. Zero entries mean the identity and give an empty vector,
// one entry is a gamma, and more are samples divided by 65535 into the range 0 to 1.
TEST(MvICCTag, CurveValuesAndGamma)
{
    auto values = [](const MvBEBytes& bytes) {
        MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::Curve, Sig('r', 'T', 'R', 'C'), bytes);
        return MvCast<MvICCCurveTag>(tag.Get())->GetValues(0.0, 1.0);
    };
    EXPECT_EQ(values(MvBEBytes().U32(0)).GetDim(), 0);
    // 0x0233 is 563, and 563 / 256 = 2.19921875 exactly, so the tolerance can be 0.
    EXPECT_TRUE(ValuesNear(values(MvBEBytes().U32(1).U16(0x0233)), {2.19921875}, 0));
    // u8Fixed8 is unsigned: 0x8000 is a gamma of 128, not a negative one.
    EXPECT_TRUE(ValuesNear(values(MvBEBytes().U32(1).U16(0x8000)), {128.0}, 0));
    EXPECT_TRUE(ValuesNear(values(MvBEBytes().U32(3).U16(0).U16(0x8000).U16(0xFFFF)), {0, 32768 / 65535.0, 1}, 1e-12));
}

TEST(MvICCTag, ColorantTableNamesAndPCS)
{
    MvBEBytes bytes;
    bytes.U32(2).Text("Cyan", 32).U16(0x8000).U16(0x8080).U16(0x8080);
    // This name fills its 32 bytes without a closing NUL, so the reader has to stop at the field
    // width or it would run into the PCS values.
    bytes.Text(std::string(32, 'N'), 32).U16(0xFFFF).U16(0).U16(0);
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::ColorantTable, Sig('c', 'l', 'r', 't'), bytes);
    auto* table = MvCast<MvColorantTableTag>(tag.Get());
    EXPECT_EQ(table->GetColorantCount(), 2);
    EXPECT_STREQ(table->GetColorantName(0).c_str(), "Cyan");
    EXPECT_EQ(table->GetColorantName(1).GetLength(), 32);
    // Valid indices run from 0 to the count less one. Both ends are tried, 2 here and -1 below.
    ExpectErrorCode(MvErr::IndexError, [&] { table->GetColorantName(2); });
    ExpectErrorCode(MvErr::IndexError, [&] { table->GetColorantPCS(-1, 0); });
    const MvVector lab = table->GetColorantPCS(0, 0);
    EXPECT_EQ(lab.GetColorType(), int(MvColorType::Lab));
    // L* spreads over the full 16 bits: 0x8000 is 32768, and 100 * 32768 / 65535 is about 50.0008,
    // not exactly 50.
    EXPECT_NEAR(lab[0], 100.0 * 0x8000 / 65535.0, 1e-9);
    EXPECT_EQ(table->GetText(), MvString("Cyan, ") + MvString(std::string(32, 'N').c_str()));
}

TEST(MvICCTag, SequenceIdentifierEntriesAndLimits)
{
    MvICCSequenceIdentifierTag tag(MvICCSig::SequenceId);
    tag.AddEntry("abcd");  // 4 units: mluc data of 28 bytes
    const MvICCTagData d = tag.GetData(GetHostByteOrder());
    // The parts are the count (4), the entry's offset and size (8), the profile ID (16), the type
    // header of the nested description (8) and its data (28), 64 bytes in all. The 28 are 20 bytes
    // of count, record size and record, plus 4 units of 2 bytes.
    ASSERT_EQ(d.length, 4 + 8 + 16 + 8 + 28);
    EXPECT_EQ(MvICCData::LoadHost32(d.bytes), 1u);
    // Offsets count from the start of the tag with its type header: 8 + 4 + 8 = 20. The entry size
    // that follows is 16 + 8 + 28 = 52.
    EXPECT_EQ(MvICCData::LoadHost32(d.bytes + 4), 20u);
    EXPECT_EQ(MvICCData::LoadHost32(d.bytes + 8), 52u);
    EXPECT_EQ(MLUCToString(*tag.GetEntryDescription(0)), MvString("abcd"));
    ExpectErrorCode(MvErr::IndexError, [&] { tag.GetEntryDescription(1); });

    // The data written in file order parses back into the same entry.
    MvBuffer out;
    tag.Write(out);
    MvICCSequenceIdentifierTag copy(MvICCSig::SequenceId);
    // Write puts the 8-byte type header in front, but SetData expects the data after it, so
    // pointer and length both skip 8.
    copy.SetData(out.GetData() + 8, int32_t(out.GetSize() - 8), kICCFileOrder);
    ASSERT_EQ(copy.GetEntryCount(), 1);
    EXPECT_EQ(MLUCToString(*copy.GetEntryDescription(0)), MvString("abcd"));

    // The loop starts at 1 because one entry is already there, and so stops exactly at the limit.
    // The refused entry after it must leave the count as it was.
    for (int i = 1; i < MvICCSequenceIdentifierTag::kMaxEntries; ++i)
        tag.AddEntry("x");
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { tag.AddEntry("eleventh"); });
    EXPECT_EQ(tag.GetEntryCount(), MvICCSequenceIdentifierTag::kMaxEntries);

    MvBEBytes eleven;
    // The table is complete, with 8 bytes for each of the 11 entries, so its length is no reason
    // to fail. The zero offsets would give ArgErr, as the next test shows, so InvalidICCTag means
    // that the count is judged before the offsets.
    eleven.U32(11).Zeros(8 * 11);
    MvICCSequenceIdentifierTag big(MvICCSig::SequenceId);
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { big.SetData(eleven.Data(), eleven.Size(), kICCFileOrder); });
    // The tag outlives the failed call and can still be asked for its entries, so a count above
    // the limit must not stay behind.
    EXPECT_LE(big.GetEntryCount(), MvICCSequenceIdentifierTag::kMaxEntries);

    tag.Clear();
    EXPECT_EQ(tag.GetEntryCount(), 0);
    // Clear keeps the count word, as in a newly made tag.
    EXPECT_EQ(tag.GetData(GetHostByteOrder()).length, 4);
}

// SetData parses the entry table at once, so bad offsets and sizes fail there and not at a later
// read.
TEST(MvICCTag, SequenceIdentifierRejectsEntriesOutsideItsData)
{
    struct Case {
        const char* what;
        MvBEBytes bytes;
        int code;
    };
    std::vector<Case> cases;
    // One entry needs 8 table bytes after the count, but just the offset is there.
    cases.push_back({"table short", MvBEBytes().U32(1).U32(12), MvErr::InvalidICCTag});
    // Offset 4 points into the type header. Taken relative to the data it would be 4 - 8 = -4,
    // before the buffer.
    cases.push_back({"offset below 8", MvBEBytes().U32(1).U32(4).U32(24).Zeros(24), MvErr::ArgErr});
    // The data has 36 bytes, so the tag ends at 44, while the entry claims to reach 20 + 200 =
    // 220.
    cases.push_back({"size past end", MvBEBytes().U32(1).U32(20).U32(200).Zeros(24), MvErr::InvalidICCTag});
    // 2^28 entries of 8 bytes are 2^31, one more than a signed 32-bit length can hold, so a check
    // built on that product could overflow.
    cases.push_back({"more than the table holds", MvBEBytes().U32(1u << 28).Zeros(8), MvErr::InvalidICCTag});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvICCSequenceIdentifierTag tag(MvICCSig::SequenceId);
        ExpectErrorCode(c.code, [&] { tag.SetData(c.bytes.Data(), c.bytes.Size(), kICCFileOrder); });
    }
}

TEST(MvICCTag, DescriptionCodec)
{
    MvICCDescriptionTag tag(MvICCSig::Desc);
    // The ASCII part cannot hold the umlaut and gets a plain u. The text comes back intact because
    // DescToString takes the Unicode part when there is one.
    StringToDesc(tag, "Grün");
    EXPECT_EQ(DescToString(tag), MvString("Grün"));
    const MvICCTagData d = tag.GetData(GetHostByteOrder());
    // n = 5 ("Grun" folded to ASCII + NUL), u = 6 (BOM, 4 units, 0): 4 + 5 + 8 + 12 + 3 + 67.
    EXPECT_EQ(d.length, 99);
    // The 4 bytes skipped are the ASCII count; the string then ends at the NUL that the count
    // includes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.bytes + 4)), "Grun");

    // ASCII only (Unicode count 0), and an ASCII part without NUL.
    MvBEBytes ascii;
    // The text is bounded by its count of 5 alone, as the next bytes belong to the Unicode
    // language code. The 70 zeros are the script part, 2 + 1 + 67.
    ascii.U32(5).Text("Hello", 5).U32(0).U32(0).Zeros(70);
    MvObjectPtr<MvICCTag> plain = MakeFileOrderTag(MvICCSig::Desc, MvICCSig::Desc, ascii);
    EXPECT_EQ(DescToString(*plain), MvString("Hello"));
    // The Unicode count is looked at only when the data reaches past it.
    MvBEBytes shortDesc;
    shortDesc.U32(3).Text("ab", 3).U32(0);
    MvObjectPtr<MvICCTag> small = MakeFileOrderTag(MvICCSig::Desc, MvICCSig::Desc, shortDesc);
    EXPECT_EQ(DescToString(*small), MvString("ab"));
    // The count promises one character and the data ends right after it. Below, 100 characters are
    // promised and 4 bytes are there.
    MvObjectPtr<MvICCTag> tiny = MakeFileOrderTag(MvICCSig::Desc, MvICCSig::Desc, MvBEBytes().U32(1));
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { DescToString(*tiny); });
    MvObjectPtr<MvICCTag> overlong = MakeFileOrderTag(MvICCSig::Desc, MvICCSig::Desc, MvBEBytes().U32(100).Zeros(4));
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { DescToString(*overlong); });

    // A 70-character text fills the 67 Macintosh bytes without NUL.
    const std::string seventy(70, 'x');
    StringToDesc(tag, seventy.c_str());
    const MvICCTagData l = tag.GetData(GetHostByteOrder());
    // The way to the script part: the count (4), 70 characters and NUL (71), language code and
    // Unicode count (8), then BOM, 70 units and a closing zero (72 units). A 2-byte script code
    // comes first, so byte 2 is the length and the text starts at byte 3.
    const uint8_t* script = l.bytes + 4 + 71 + 8 + 2 * 72;
    EXPECT_EQ(script[2], 67);
    EXPECT_EQ(script[3 + 66], 'x');
    EXPECT_EQ(DescToString(tag), MvString(seventy.c_str()));
}

TEST(MvICCTag, MultiLanguageCodec)
{
    MvICCMLUCTag tag(MvICCSig::Desc);
    StringToMLUC(tag, "abc");
    const MvICCTagData d = tag.GetData(GetHostByteOrder());
    // The count (4), the record size (4), one record (12) and three UTF-16 units (6).
    ASSERT_EQ(d.length, 26);
    EXPECT_EQ(MvICCData::LoadHost16(d.bytes + 8), uint16_t(('e' << 8) | 'n'));
    EXPECT_EQ(MvICCData::LoadHost16(d.bytes + 10), uint16_t(('U' << 8) | 'S'));
    EXPECT_EQ(MvICCData::LoadHost32(d.bytes + 12), 6u);
    // The text starts 20 bytes into the data, and the stored offset adds the 8 header bytes. The
    // word before it is the length in bytes, not in characters.
    EXPECT_EQ(MvICCData::LoadHost32(d.bytes + 16), 28u);
    EXPECT_EQ(MLUCToString(tag), MvString("abc"));

    // Outside the basic plane: a surrogate pair each way.
    const MvString clef("\xF0\x9D\x84\x9E clef");
    StringToMLUC(tag, clef, MV_FOURCC('d', 'e', 'D', 'E'));
    EXPECT_EQ(MLUCToString(tag), clef);
    // The clef takes two units and the blank with "clef" five, so 7 units follow the 20 bytes of
    // header and record.
    EXPECT_EQ(tag.GetData(GetHostByteOrder()).length, 20 + 2 * 7);

    // A record count of zero is an error once there is data. A tag without data, as at the end of
    // this test, gives an empty string instead.
    MvObjectPtr<MvICCTag> none = MakeFileOrderTag(MvICCSig::MLUC, MvICCSig::Desc, MvBEBytes().U32(0).U32(12).Zeros(12));
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { MLUCToString(*none); });
    MvObjectPtr<MvICCTag> past = MakeFileOrderTag(MvICCSig::MLUC, MvICCSig::Desc,
                                                  MvBEBytes().U32(1).U32(12).U16(0).U16(0).U32(40).U32(28));
    // The data has 20 bytes, so the tag ends at 28. The text would begin exactly there and run 40
    // bytes further.
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { MLUCToString(*past); });
    MvICCMLUCTag empty(MvICCSig::Desc);
    EXPECT_TRUE(MLUCToString(empty).IsEmpty());
}

TEST(MvICCTag, TextAndCSEDTexts)
{
    MvICCTextTag text(MvICCSig::Copyright);
    // The length 4 includes the closing NUL, which neither the dump nor the text may show.
    text.SetData("abc", 4, kICCFileOrder);
    EXPECT_EQ(DumpText([&](MvXStream& s) { text.Dump(s); }), "abc");
    EXPECT_EQ(text.GetText(), MvString("abc"));
    text.SetFromText("first\r\nsecond");
    // GetText is a one-line preview: it stops at the first line break and marks the cut with "
    // ...". Below, a single long line is cut after 255 characters in the same way.
    EXPECT_EQ(text.GetText(), MvString("first ..."));
    const std::string longText(300, 'y');
    text.SetFromText(longText.c_str());
    EXPECT_EQ(text.GetText(), MvString((std::string(255, 'y') + " ...").c_str()));
    MvICCTextTag empty(MvICCSig::Copyright);
    EXPECT_EQ(DumpText([&](MvXStream& s) { empty.Dump(s); }), "");

    MvBEBytes csed;
    // Four bytes precede the text and are skipped. The text is Mac Roman, where 0x8E is é, and has
    // to come out as UTF-8.
    csed.Zeros(4).Text("Caf\x8E\nmore", 10).U8(0);
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::CSED, MvICCSig::Desc, csed);
    EXPECT_EQ(CSEDToString(*tag), MvString("Café\nmore"));
    // The preview again ends with the first line, but this class adds no dots.
    EXPECT_EQ(tag->GetText(), MvString("Café"));
    // The class can be read but not written: setting a text raises UndefProc.
    ExpectErrorCode(MvErr::UndefProc, [&] { tag->SetFromText("x"); });
}

TEST(MvICCTag, XYZTextScalesAllButLuminance)
{
    MvICCXYZTag white(MvICCSig::MediaWhite);
    white.SetXYZ(MakeVector({0.9642, 1.0, 0.8249}, MvColorType::XYZ));
    // The media white is stored relative to Y = 1 and shown times 100, so 0.9642 appears as 96.42.
    // Luminance is an absolute quantity and is shown and parsed unscaled, as the second half
    // checks.
    EXPECT_EQ(white.GetText(), MvString("XYZ = ") + MvColors::FormatValues(MakeVector({96.42, 100, 82.49}, MvColorType::XYZ), nullptr, 0));
    MvICCXYZTag lumi(MvICCSig::Luminance);
    lumi.SetFromText("80 100 90");
    EXPECT_TRUE(ValuesNear(lumi.GetXYZ(), {80, 100, 90}, 0));
    EXPECT_EQ(lumi.GetText(), MvString("XYZ = ") + MvColors::FormatValues(MakeVector({80, 100, 90}, MvColorType::XYZ), nullptr, 0));
}

// Whole dumps are compared, so separators, decimals and line ends are part of what callers can
// rely on.
TEST(MvICCTag, DumpsLineForLine)
{
    MvObjectPtr<MvICCTag> curve = MakeFileOrderTag(MvICCSig::Curve, Sig('r', 'T', 'R', 'C'), MvBEBytes().U32(2).U16(0).U16(0xFFFF));
    EXPECT_EQ(DumpText([&](MvXStream& s) { curve->Dump(s); }), "0\t0.00000\n1\t1.00000\n");

    MvObjectPtr<MvICCTag> para = MakeFileOrderTag(MvICCSig::Parametric, Sig('r', 'T', 'R', 'C'), MvBEBytes().U16(0).U16(0).U32(0x00023333));
    // 0x00023333 is 144179, and 144179 / 65536 = 2.199997 with six decimals.
    EXPECT_EQ(DumpText([&](MvXStream& s) { para->Dump(s); }), "Function type: 0\nParameters: 2.199997\n");

    MvBEBytes clrt;
    clrt.U32(1).Text("Black", 32).U16(0).U16(0x8080).U16(0x8080);
    MvObjectPtr<MvICCTag> table = MakeFileOrderTag(MvICCSig::ColorantTable, Sig('c', 'l', 'r', 't'), clrt);
    // The expected PCS text comes from the same formatter that other code uses, so this test fixes
    // the text around the numbers and not their format.
    const MvString pcs = MvColors::FormatValues(MvCast<MvColorantTableTag>(table.Get())->GetColorantPCS(0, 0), nullptr, 1);
    EXPECT_EQ(DumpText([&](MvXStream& s) { table->Dump(s); }),
              std::string("Number of colorants: 1\n0: Black, ") + pcs.c_str() + "\n");

    MvICCSequenceIdentifierTag sequence(MvICCSig::SequenceId);
    sequence.AddEntry("ab");
    // AddEntry takes a description and no profile ID, so the 16 ID bytes stay zero and print as 32
    // digits.
    EXPECT_EQ(DumpText([&](MvXStream& s) { sequence.Dump(s); }),
              "Number of profiles identifiers: 1\nid: 00000000000000000000000000000000\ndescription: ab\n");

    MvICCDescriptionTag desc(MvICCSig::Desc);
    desc.SetFromText("Name");
    EXPECT_EQ(DumpText([&](MvXStream& s) { desc.Dump(s); }), "Name\n");

    MvChromaticAdaptationTag chad(MvICCSig::Chad);
    // Without data there is no matrix to print, and the adaptation tag throws. The base class
    // knows no layout and prints nothing.
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { DumpText([&](MvXStream& s) { chad.Dump(s); }); });
    MvICCTag plain(Sig('z', 'z', 'z', 'z'));
    EXPECT_EQ(DumpText([&](MvXStream& s) { plain.Dump(s); }), "");
}

TEST(MvICCTag, NamedColorsFromValuesAndBack)
{
    MvNamedColor2TypeTag tag(MvICCSig::NamedColor2);
    tag.SetColorSpaces(MvColorType::CMYK, MvColorType::Lab);
    MvNamedColors colors;
    // The parts differ in length on purpose: two names, one of them empty, two device columns and
    // three PCS columns. The longest one sets the number of colours, and the gaps are filled.
    colors.names = {MvString("Red"), MvString()};
    colors.device = MvMatrix(4, 2, MvColorType::CMYK);
    colors.device.GetValueRef(1, 0) = 100;
    colors.device.GetValueRef(2, 0) = 100;
    colors.pcs = MvMatrix(3, 3, MvColorType::Lab);
    for (int j = 0; j < 3; ++j)
        colors.pcs.GetValueRef(0, j) = 50.0 + j;
    tag.SetNamedColors(colors);
    // 76 bytes come first: flags, count and channel count (12), then prefix and suffix (64). A
    // colour takes 38 bytes for name and PCS and 2 for each of the four inks, so the total is 76 +
    // 3 * 46 = 214.
    EXPECT_EQ(tag.GetData(GetHostByteOrder()).length, 76 + 3 * (38 + 8));

    MvNamedColors back;
    tag.GetNamedColors(back);
    ASSERT_EQ(back.pcs.GetCols(), 3);
    ASSERT_EQ(back.device.GetCols(), 3);
    EXPECT_STREQ(back.names[0].c_str(), "Red");
    // An empty name and one beyond the list are both replaced by "Color" and the zero-based index.
    EXPECT_STREQ(back.names[1].c_str(), "Color1");
    EXPECT_STREQ(back.names[2].c_str(), "Color2");
    // The values pass through 16-bit integers, so they come back close to the input but not
    // exactly equal.
    EXPECT_NEAR(back.device.GetValue(1, 0), 100.0, 0.01);
    EXPECT_NEAR(back.device.GetValue(0, 2), 0.0, 0);  // no device values for the third colour
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(back.pcs.GetValue(0, j), 50.0 + j, 0.01);

    // A prefix and suffix make the patch names, trimmed and with blanks as underscores.
    MvBEBytes bytes;
    // The joined name is "Pre Deep Blue X" inside double quotes. The quotes go and the inner
    // blanks become underscores. A channel count of 0 leaves no device values, so the device
    // matrix has no columns.
    bytes.U32(0).U32(1).U32(0).Text("\"Pre ", 32).Text(" X\"", 32).Text("Deep Blue", 32).U16(0).U16(0).U16(0);
    MvObjectPtr<MvICCTag> named = MakeFileOrderTag(MvICCSig::NamedColor2, MvICCSig::NamedColor2, bytes);
    MvNamedColors one;
    MvCast<MvNamedColor2TypeTag>(named.Get())->GetNamedColors(one);
    ASSERT_EQ(one.names.GetSize(), 1);
    EXPECT_STREQ(one.names[0].c_str(), "Pre_Deep_Blue_X");
    EXPECT_EQ(one.device.GetCols(), 0);

    MvBEBytes tooMany;
    // The record is complete with 38 + 16 * 2 = 70 bytes, so the 16 channels themselves are
    // refused. The error comes with GetData, because swapping has to know the record layout.
    tooMany.U32(0).U32(1).U32(16).Zeros(64).Zeros(38 + 32);
    MvObjectPtr<MvICCTag> wide = MakeFileOrderTag(MvICCSig::NamedColor2, MvICCSig::NamedColor2, tooMany);
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { wide->GetData(GetHostByteOrder()); });
    // The second space is the PCS, and a device space such as CMYK is not accepted there.
    ExpectErrorCode(MvErr::ArgErr, [&] { tag.SetColorSpaces(MvColorType::CMYK, MvColorType::CMYK); });
}
