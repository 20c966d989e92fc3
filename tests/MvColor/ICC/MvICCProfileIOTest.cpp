/*
 * Reads, writes and edits whole ICC profiles and checks the results as bytes, tag by tag, and as
 * dumped text. MakeProfile builds small files from RawTag lists, ReadBytes and WriteBytes move a
 * profile between memory and its object, and RealProfiles supplies installed files for the same
 * path. Writing gives the profile's own tags new offsets, so tests that need the old ones save
 * them first. The install hook, the profile folder and an environment variable are state of the
 * whole process, which the test that sets them has to put back.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "../MvICCTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/ICC/MvICCData.h"
#include "MvColor/ICC/MvICCLutTag.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvConvert.h"
#include "MvReferenceData.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvXStream.h"

namespace {


// Every profile of the installed public packages (icc-profiles-free, colord-data,
// argyll-ref) and the project's CMYK printer profile.
std::vector<std::string> RealProfiles()
{
    // The project's own profile is listed first, so the list has an entry even where none of the
    // folders exist.
    std::vector<std::string> paths{kCMYKPrinterProfilePath};
    for (const char* folder : {"/usr/share/color/icc", "/usr/share/color/icc/colord", "/usr/share/color/argyll/ref"}) {
        // With an error code, opening a missing folder gives an empty iteration instead of an
        // exception, so packages that are not installed are passed over.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::string ext = entry.path().extension().string();
            // tolower is undefined for negative values, so the character goes through unsigned
            // char. Lower case makes .ICM and .icm match alike.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (entry.is_regular_file() && (ext == ".icc" || ext == ".icm"))
                paths.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting keeps the order of the checks the same from run to
    // run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The size is passed along because profile data contains zero bytes, which would end a C string.
std::string Bytes(MvBuffer& buffer) { return std::string(buffer.GetData(), size_t(buffer.GetSize())); }

// Depth 0 reads the header, 1 adds the tag table and 2 the element data. The buffer ends with this
// function, yet tags read at depth 2 stay usable afterwards.
MvObjectPtr<MvICCProfile> ReadBytes(const std::string& bytes, int depth = 2)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    MvBuffer buffer(bytes.data(), bytes.size());
    profile->Read(buffer, depth);
    return profile;
}

// Besides returning the bytes, this changes the profile: its tags hold their new offsets
// afterwards.
std::string WriteBytes(MvICCProfileBasic& profile, int flags = 0, bool sort = false)
{
    MvBuffer out;
    profile.Write(out, flags, sort);
    return Bytes(out);
}

// A profile of the given tags (signature, type, element bytes) in file layout.
struct RawTag {
    uint32_t signature;
    uint32_t type;
    std::vector<uint8_t> data;
    // An entry with its own offset adds no element bytes to the file, so it can share another
    // entry's element or point to a bad place.
    int64_t offset = -1;  // -1: laid out one after the other
    // Goes into the tag table only. The bytes written still follow data, so a size given here can
    // contradict them.
    int64_t size = -1;    // -1: data + 8
};

std::string MakeProfile(const std::vector<RawTag>& tags, uint32_t version = 0x02400000)
{
    MvBEBytes out;
    // The table begins with a 4-byte count after the 128-byte header and has 12 bytes per entry:
    // signature, offset and size.
    const size_t tableEnd = 132 + 12 * tags.size();
    std::vector<int64_t> offsets, sizes;
    int64_t next = int64_t(tableEnd);
    for (const RawTag& t : tags) {
        const int64_t size = t.size >= 0 ? t.size : int64_t(t.data.size()) + 8;
        offsets.push_back(t.offset >= 0 ? t.offset : next);
        sizes.push_back(size);
        // Rounds up to a multiple of 4 for the next element. "Free" with its zero is 5 bytes, plus
        // 8 makes 13, and the next element starts 16 further on. The size in the table stays 13.
        if (t.offset < 0)
            next += (int64_t(t.data.size()) + 8 + 3) & ~3;
    }
    // From here the fields follow the header's fixed order. 'acsp' has to land at byte 36, the
    // rendering intent 1 at byte 64, and the closing zeros fill bytes 84 to 127, which include the
    // profile ID.
    out.U32(uint32_t(next)).U32(Sig('t', 'e', 's', 't')).U32(version).U32(Sig('p', 'r', 't', 'r'));
    out.U32(Sig('C', 'M', 'Y', 'K')).U32(Sig('L', 'a', 'b', ' '));
    out.U16(2024).U16(1).U16(2).U16(3).U16(4).U16(5);
    out.U32(Sig('a', 'c', 's', 'p')).U32(Sig('A', 'P', 'P', 'L')).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1);
    out.U32(0xF6D6).U32(0x10000).U32(0xD32D).U32(Sig('t', 'e', 's', 't')).Zeros(44);
    out.U32(uint32_t(tags.size()));
    for (size_t i = 0; i < tags.size(); ++i)
        out.U32(tags[i].signature).U32(uint32_t(offsets[i])).U32(uint32_t(sizes[i]));
    std::string bytes(reinterpret_cast<const char*>(out.Data()), size_t(out.Size()));
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].offset >= 0)
            continue;
        MvBEBytes element;
        element.U32(tags[i].type).U32(0);
        for (uint8_t b : tags[i].data)
            element.U8(b);
        // Must pad just as the offsets above were rounded, or the later elements would not stand
        // where the table says.
        while (element.Size() % 4)
            element.U8(0);
        bytes.append(reinterpret_cast<const char*>(element.Data()), size_t(element.Size()));
    }
    return bytes;
}

// Text elements end with a zero byte, which counts towards the element's size.
std::vector<uint8_t> TextData(const std::string& s)
{
    std::vector<uint8_t> d(s.begin(), s.end());
    d.push_back(0);
    return d;
}

}  // namespace

TEST(MvICCProfileIO, RealProfilesReadDumpAndRoundTrip)
{
    const std::vector<std::string> paths = RealProfiles();
    // Guards against a run that passes because hardly any profile packages were found.
    ASSERT_GE(paths.size(), 30u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string original = MvReadWholeFile(path);
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        ASSERT_NO_THROW(profile->ReadFile(MvFileSpec(path.c_str()), 2));
        ASSERT_GT(profile->GetTagCount(), 0);
        // The tag table follows the 128-byte header, and the source text records that position.
        EXPECT_NE(profile->GetSource().Find("\tPos:128"), -1);
        EXPECT_NO_THROW(DumpText([&](MvXStream& s) { profile->Dump(s, true, true, true); }));

        // Saved before WriteBytes, which replaces the offsets in the profile's tags.
        std::vector<uint32_t> oldOffsets;
        bool aligned = true;
        int64_t end = 0;
        for (int i = 0; i < profile->GetTagCount(); ++i) {
            MvICCTag* tag = profile->GetTagAt(i);
            oldOffsets.push_back(tag->GetOffset());
            aligned = aligned && tag->GetOffset() % 4 == 0;
            // Added in 64 bits, since offset and size are 32-bit fields whose sum may not fit in
            // 32.
            end = std::max<int64_t>(end, int64_t(tag->GetOffset()) + tag->GetSize());
        }
        const std::string written = WriteBytes(*profile);
        MvObjectPtr<MvICCProfile> back = ReadBytes(written);
        ASSERT_EQ(back->GetTagCount(), profile->GetTagCount());
        for (int i = 0; i < back->GetTagCount(); ++i) {
            MvICCTag* a = profile->GetTagAt(i);
            MvICCTag* b = back->GetTagAt(i);
            EXPECT_EQ(a->GetSignature(), b->GetSignature());
            EXPECT_EQ(a->GetType(), b->GetType());
            EXPECT_EQ(b->GetOffset() % 4, 0u);
            const MvICCTagData da = a->GetData(kICCFileOrder);
            const MvICCTagData db = b->GetData(kICCFileOrder);
            // Has to hold before the memcmp, which reads da.length bytes from both elements.
            ASSERT_EQ(da.length, db.length);
            EXPECT_EQ(std::memcmp(da.bytes, db.bytes, size_t(da.length)), 0);
            for (int j = 0; j < i; ++j)  // shared elements stay shared, and only they
                EXPECT_EQ(oldOffsets[size_t(i)] == oldOffsets[size_t(j)],
                          b->GetOffset() == back->GetTagAt(j)->GetOffset());
        }
        // The first four bytes of the header hold the size of the whole profile.
        EXPECT_EQ(MvICCData::LoadBE32(reinterpret_cast<const uint8_t*>(written.data())), written.size());
        // A file whose elements stand on 4-byte boundaries comes back byte for byte up to
        // its last element, except the profile size and ID that Write recomputes.
        if (aligned) {
            // Cut at the end of the last element, as what a file carries after it belongs to no
            // tag and is not written back. The size field is then taken from the new file and the
            // 16 ID bytes at 84 are cleared, because Write leaves them zero.
            std::string expected = original.substr(0, size_t(end));
            std::memcpy(expected.data(), written.data(), 4);
            std::memset(expected.data() + 84, 0, 16);
            EXPECT_EQ(written.substr(0, expected.size()), expected);
            // After the last element only zero padding may follow.
            EXPECT_EQ(written.find_first_not_of('\0', expected.size()), std::string::npos);
        }
        // Version 4 profiles get their ID back when written as files.
        if (profile->GetHeader().version >= MvICCVersion::V4Min && aligned && size_t(end) == original.size()) {
            MvTempDir dir;
            const MvFileSpec out(dir.File("out.icc").c_str());
            profile->WriteFile(out, 0, false);
            const std::string file = MvReadWholeFile(dir.File("out.icc"));
            uint8_t id[16];
            ComputeFileDigests(out, id, nullptr);
            EXPECT_EQ(file.substr(84, 16), std::string(reinterpret_cast<const char*>(id), 16));
            // An original without an ID cannot match, since the written file now has one.
            if (original.substr(84, 16) != std::string(16, '\0')) {
                EXPECT_EQ(file, original);
            }
        }
    }
}

// Takes one set of named colours through the tag, a chart and CGATS text, and compares names and
// Lab values at each stage.
TEST(MvICCProfileIO, NamedColorsOfCrayons)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(MvFileSpec("/usr/share/color/icc/colord/Crayons.icc"), 2);
    auto* named = MvCast<MvNamedColor2TypeTag>(profile->GetTag(MvICCSig::NamedColor2, true));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetPCSColorType(), int(MvColorType::Lab));
    MvNamedColors colors;
    named->GetNamedColors(colors);
    ASSERT_GT(colors.pcs.GetCols(), 10);
    EXPECT_EQ(colors.names.GetSize(), colors.pcs.GetCols());
    for (int k = 0; k < colors.pcs.GetCols(); ++k) {
        EXPECT_FALSE(colors.names[k].IsEmpty());
        EXPECT_EQ(colors.names[k].Find(' '), -1);
        EXPECT_GE(colors.pcs.GetValue(0, k), 0.0);
        // The upper bound leaves room for the older 16-bit Lab encoding, in which 0xFFFF stands
        // for 65535 / 652.8 = 100.39.
        EXPECT_LE(colors.pcs.GetValue(0, k), 100.4);
    }
    MvColorChart chart;
    named->ToColorChart(chart);
    ASSERT_EQ(chart.GetDataSetCount(), 1);  // no device coordinates: only the Lab set
    const MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);
    EXPECT_EQ(lab.GetCols(), colors.pcs.GetCols());
    EXPECT_EQ(chart.GetPatchField(MvPatchField::SampleName, 0), colors.names[0]);

    // And back: the chart's colours and names make the same entries.
    MvNamedColor2TypeTag copy(MvICCSig::NamedColor2);
    copy.SetFromChart(chart);
    MvNamedColors again;
    copy.GetNamedColors(again);
    ASSERT_EQ(again.pcs.GetCols(), colors.pcs.GetCols());
    EXPECT_EQ(again.names[3], colors.names[3]);
    // The values are stored in 16 bits again. A step of a* or b* is 1/256, about 0.004, so 0.01
    // allows for rounding but not for a wrong colour.
    EXPECT_NEAR(again.pcs.GetValue(1, 3), colors.pcs.GetValue(1, 3), 0.01);

    // The dump is the chart's CGATS text, and that text reads back into the colours.
    const std::string dump = DumpText([&](MvXStream& s) { named->Dump(s); });
    EXPECT_NE(dump.find("BEGIN_DATA"), std::string::npos);
    EXPECT_NE(dump.find(colors.names[0].c_str()), std::string::npos);
    MvNamedColor2TypeTag fromText(MvICCSig::NamedColor2);
    fromText.SetFromText(dump.c_str());
    MvNamedColors read;
    fromText.GetNamedColors(read);
    ASSERT_EQ(read.pcs.GetCols(), colors.pcs.GetCols());
    EXPECT_EQ(read.names[5], colors.names[5]);
    EXPECT_NEAR(read.pcs.GetValue(2, 5), colors.pcs.GetValue(2, 5), 0.01);
}

TEST(MvICCProfileIO, DepthsAndStreamPosition)
{
    // Two tags put the end of the table at 132 + 24 = 156. The sizes are 13 and 20, so the first
    // element needs padding.
    const std::string bytes = MakeProfile({{Sig('c', 'p', 'r', 't'), MvICCSig::Text, TextData("Free")},
                                           {MvICCSig::MediaWhite, MvICCSig::XYZ, MvBEBytes().U32(0xF6D6).U32(0x10000).U32(0xD32D).Bytes()}});
    MvObjectPtr<MvICCProfile> header = ReadBytes(bytes, 0);
    EXPECT_EQ(header->GetTagCount(), 0);
    EXPECT_EQ(header->GetHeader().colorSpace, Sig('C', 'M', 'Y', 'K'));
    EXPECT_EQ(header->GetHeader().intent, 1u);
    EXPECT_EQ(header->GetHeader().date[0], 2024);
    MvObjectPtr<MvICCProfile> table = ReadBytes(bytes, 1);
    ASSERT_EQ(table->GetTagCount(), 2);
    // The size comes from the table entry, 8 + 5 for "Free" and its zero, though no element data
    // has been read at this depth.
    EXPECT_EQ(table->GetTagAt(0)->GetSize(), 13u);
    EXPECT_EQ(table->GetTagAt(0)->GetData(kICCFileOrder).length, 0);
    // Without its element data such a profile cannot be written; the call fails rather than
    // writing empty tags.
    ExpectErrorCode(MvErr::MissingICCTagData, [&] { WriteBytes(*table); });
    MvObjectPtr<MvICCProfile> full = ReadBytes(bytes, 2);
    EXPECT_EQ(full->GetText(MvICCSig::Copyright), MvString("Free"));

    // Embedded in a larger stream: offsets count from the profile start.
    const std::string embedded = std::string(37, 'x') + bytes;
    MvBuffer buffer(embedded.data(), embedded.size());
    buffer.Seek(37, MvStream::kFromStart);
    MvObjectPtr<MvICCProfile> inner;
    inner.Adopt(new MvICCProfile);
    inner->Read(buffer, 2);
    EXPECT_EQ(inner->GetText(MvICCSig::Copyright), MvString("Free"));
    // The source text counts in stream positions, 37 + 128 = 165, unlike the tag offsets.
    EXPECT_NE(inner->GetSource().Find("\tPos:165"), -1);
    EXPECT_EQ(WriteBytes(*inner), bytes);
}

TEST(MvICCProfileIO, MalformedFilesEndInErrors)
{
    const std::vector<uint8_t> xyz = MvBEBytes().U32(1).U32(2).U32(3).Bytes();
    struct Case {
        const char* what;
        std::string bytes;
        int code;
        const char* fault;  // what the message names after the stream's name
    };
    std::vector<Case> cases;
    // One tag: the table ends at 144, the 20-byte element fills 144 to 163, and the file is 164
    // bytes long. The cuts and sizes below are chosen around these numbers.
    const std::string good = MakeProfile({{MvICCSig::MediaWhite, MvICCSig::XYZ, xyz}});
    cases.push_back({"short header", good.substr(0, 100), MvErr::FormatErr, "profile truncated: shorter than its 128-byte header"});
    std::string magic = good;
    magic[36] = 'x';
    cases.push_back({"no acsp", magic, MvErr::FormatErr, "bad profile signature (no 'acsp')"});
    // Byte 140 is inside the single table entry, which runs from 132 to 143.
    cases.push_back({"table cut", good.substr(0, 140), MvErr::FormatErr, "tag table of 1 entries runs past the end of the file"});
    cases.push_back({"element cut", good.substr(0, good.size() - 4), MvErr::FormatErr, "tag 'wtpt' lies outside the file"});
    cases.push_back({"size beyond the end", MakeProfile({{MvICCSig::MediaWhite, MvICCSig::XYZ, xyz, -1, 100}}), MvErr::FormatErr, "tag 'wtpt' lies outside the file"});
    // In 32 bits, 144 + 0xFFFFFFF0 wraps round to 128 and would seem to lie inside the file.
    cases.push_back({"huge size", MakeProfile({{MvICCSig::MediaWhite, MvICCSig::XYZ, xyz, -1, 0xFFFFFFF0}}), MvErr::FormatErr, "tag 'wtpt' lies outside the file"});
    // The first element covers 156 to 175, and the second entry claims 164 to 175 within it.
    // Entries may share an element completely, as other tests here do, but not in part.
    cases.push_back({"overlap", MakeProfile({{MvICCSig::MediaWhite, MvICCSig::XYZ, xyz}, {MvICCSig::MediaBlack, MvICCSig::XYZ, xyz, 164, 12}}), MvErr::FormatErr, "tag elements overlap"});
    // No element is written, so the file ends at 144 while the entry runs from 132 to 152. It
    // breaks both limits, and the message shows that the check against the table comes first.
    cases.push_back({"inside the table", MakeProfile({{MvICCSig::MediaWhite, MvICCSig::XYZ, xyz, 132, 20}}), MvErr::FormatErr, "tag 'wtpt' lies in the header or tag table"});
    std::string count = good;
    MvICCData::StoreBE32(reinterpret_cast<uint8_t*>(count.data()) + 128, 1001);
    cases.push_back({"1001 tags", count, MvErr::FormatErr, "tag count 1001 too large (at most 1000)"});
    // In 32 bits, 0xFFFFFFFF entries of 12 bytes plus 132 come to 120, so the count itself has to
    // be limited before any size is worked out.
    MvICCData::StoreBE32(reinterpret_cast<uint8_t*>(count.data()) + 128, 0xFFFFFFFF);
    cases.push_back({"count wraps", count, MvErr::FormatErr, "tag count 4294967295 too large (at most 1000)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        // The profile starts with a tag, so the final count of 0 shows that a failed Read leaves
        // neither old tags nor half of the new ones.
        profile->AddTag(new MvICCTag(Sig('o', 'l', 'd', ' ')), true);
        MvBuffer buffer(c.bytes.data(), c.bytes.size());
        try {
            profile->Read(buffer, 2);
            ADD_FAILURE() << "read";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            // Must come first, because building a std::string from a null pointer is undefined.
            ASSERT_NE(e.GetMessage(), nullptr);
            EXPECT_EQ(std::string(e.GetMessage()), std::string(buffer.GetName().c_str()) + ": " + c.fault);
        }
        EXPECT_EQ(profile->GetTagCount(), 0);
    }
    MvBuffer bad(magic.data(), magic.size());
    bad.SetName("named stream");
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    try {
        profile->Read(bad, 2);
    } catch (const MvError& e) {
        EXPECT_EQ(std::string(e.GetMessage()), std::string(bad.GetName().c_str()) + ": bad profile signature (no 'acsp')");
    }
}

TEST(MvICCProfileIO, TagCountLimit)
{
    std::vector<RawTag> tags;
    // Signatures run from 't000' to 't999', so i = 123 gives 't123'. They have to differ, since a
    // repeated signature replaces the earlier tag and the count would fall short.
    for (uint32_t i = 0; i < kICCMaxTags; ++i)
        tags.push_back({uint32_t(MV_FOURCC('t', char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10))), MvICCSig::Text, TextData("")});
    MvObjectPtr<MvICCProfile> full = ReadBytes(MakeProfile(tags));
    EXPECT_EQ(full->GetTagCount(), int(kICCMaxTags));
    // One entry beyond the limit, in a file that is otherwise well formed.
    tags.push_back({Sig('l', 'a', 's', 't'), MvICCSig::Text, TextData("")});
    ExpectErrorCode(MvErr::FormatErr, [&] { ReadBytes(MakeProfile(tags)); });
}

TEST(MvICCProfileIO, TruncatedAndFlippedRealProfileNeverCrashes)
{
    const std::string original = MvReadWholeFile("/usr/share/color/icc/colord/Crayons.icc");
    ASSERT_FALSE(original.empty());
    // Goes through reading, dumping and writing, because damage that Read accepts may only show
    // when a tag's content is interpreted. An exception other than MvError leaves the lambda and
    // fails the test.
    auto tryRead = [](const std::string& bytes) {
        try {
            MvObjectPtr<MvICCProfile> profile = ReadBytes(bytes);
            DumpText([&](MvXStream& s) { profile->Dump(s, true, true, true); });
            WriteBytes(*profile);
        } catch (const MvError&) {
            // a clear error is the expected answer to most of these
        }
    };
    // Cuts at every 97th length, starting with an empty stream, so they fall in the header, the
    // table and the elements.
    for (size_t n = 0; n < original.size(); n += 97)
        tryRead(original.substr(0, n));
    for (size_t at = 0; at < original.size(); at += 13) {
        std::string flipped = original;
        // XOR with 0xA5 turns over four bits, so the byte always changes, whatever it was.
        flipped[at] = char(flipped[at] ^ 0xA5);
        tryRead(flipped);
    }
}

TEST(MvICCProfileIO, SharedElementsAndEditedSiblings)
{
    const std::vector<uint8_t> xyz = MvBEBytes().U32(1).U32(2).U32(3).Bytes();
    // Three entries end the table at 132 + 36 = 168, where the one element stands. The second and
    // third entries name that offset and size, so they share it.
    const std::string bytes = MakeProfile({{MvICCSig::MediaWhite, MvICCSig::XYZ, xyz},
                                           {MvICCSig::MediaBlack, MvICCSig::XYZ, xyz, 168, 20},
                                           {MvICCSig::Luminance, MvICCSig::XYZ, xyz, 168, 20}});
    MvObjectPtr<MvICCProfile> profile = ReadBytes(bytes);
    const std::string written = WriteBytes(*profile);
    // Header with tag count, three table entries and a single element of 20 bytes: sharing
    // survives the write.
    EXPECT_EQ(written.size(), 132u + 36 + 20);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(profile->GetTagAt(i)->GetOffset(), profile->GetTagAt(0)->GetOffset());
    // An edit of one sibling gives it an element of its own; the others keep sharing.
    MvCast<MvICCXYZTag>(profile->GetTagAt(1))->SetXYZ(MvColors::MakeColor(MvColorType::XYZ, 0.5, 0.5, 0.5));
    const std::string edited = WriteBytes(*profile);
    // Two elements now, the edited one and the one still shared by the other two entries.
    EXPECT_EQ(edited.size(), 132u + 36 + 40);
    EXPECT_EQ(profile->GetTagAt(0)->GetOffset(), profile->GetTagAt(2)->GetOffset());
    EXPECT_NE(profile->GetTagAt(1)->GetOffset(), profile->GetTagAt(0)->GetOffset());
    MvObjectPtr<MvICCProfile> back = ReadBytes(edited);
    EXPECT_TRUE(ValuesNear(MvCast<MvICCXYZTag>(back->GetTag(MvICCSig::MediaBlack, true))->GetXYZ(), {0.5, 0.5, 0.5}, 1e-4));
    // The raw values 1, 2 and 3 count in units of 1/65536, and the edit of the sibling must not
    // have reached them.
    EXPECT_TRUE(ValuesNear(MvCast<MvICCXYZTag>(back->GetTag(MvICCSig::Luminance, true))->GetXYZ(), {1 / 65536.0, 2 / 65536.0, 3 / 65536.0}, 1e-9));

    // Two entries of one signature: the later one stays.
    MvObjectPtr<MvICCProfile> twice = ReadBytes(MakeProfile({{Sig('c', 'p', 'r', 't'), MvICCSig::Text, TextData("one")},
                                                             {Sig('c', 'p', 'r', 't'), MvICCSig::Text, TextData("two")}}));
    ASSERT_EQ(twice->GetTagCount(), 1);
    EXPECT_EQ(twice->GetText(Sig('c', 'p', 'r', 't')), MvString("two"));
    // Elements of size 3 and 8: no data; the short one is written as an empty element.
    MvObjectPtr<MvICCProfile> small = ReadBytes(MakeProfile({{Sig('z', 'z', 'z', '1'), MvICCSig::Text, {0}, -1, 3},
                                                             {Sig('z', 'z', 'z', '2'), MvICCSig::Text, {}, -1, 8}}));
    EXPECT_EQ(small->GetTagAt(0)->GetSize(), 3u);
    EXPECT_EQ(small->GetTagAt(0)->GetData(kICCFileOrder).length, 0);
    EXPECT_EQ(small->GetTagAt(1)->GetType(), MvICCSig::Text);
    EXPECT_EQ(small->GetTagAt(1)->GetData(kICCFileOrder).length, 0);
    MvObjectPtr<MvICCProfile> rewritten = ReadBytes(WriteBytes(*small));
    // Writing supplies the type header that the short element lacked, so its size grows from 3 to
    // 8.
    EXPECT_EQ(rewritten->GetTagAt(0)->GetSize(), 8u);
}

TEST(MvICCProfileIO, NewTagsFirstThenTheFileOrder)
{
    // The elements take 8 + 4 = 12 and 8 + 12 = 20 bytes, so neither needs padding and the only
    // gap comes from the tag added next.
    MvObjectPtr<MvICCProfile> profile = ReadBytes(MakeProfile({{Sig('c', 'p', 'r', 't'), MvICCSig::Text, TextData("abc")},
                                                              {MvICCSig::MediaWhite, MvICCSig::XYZ, MvBEBytes().Zeros(12).Bytes()}}));
    profile->SetTextTag(Sig('t', 'a', 'r', 'g'), "12345");  // 6 bytes: 2 of padding
    const std::string written = WriteBytes(*profile);
    const uint32_t table = 132 + 36;
    // The added tag was not in the file and goes directly behind the table, 14 bytes padded to 16.
    // The tags that were read follow in their old order.
    EXPECT_EQ(profile->GetTag(Sig('t', 'a', 'r', 'g'), true)->GetOffset(), table);
    EXPECT_EQ(profile->GetTag(Sig('c', 'p', 'r', 't'), true)->GetOffset(), table + 16);
    EXPECT_EQ(profile->GetTag(MvICCSig::MediaWhite, true)->GetOffset(), table + 16 + 12);
    EXPECT_EQ(written.size(), table + 16 + 12 + 20);
    EXPECT_EQ(written.substr(table + 14, 2), std::string(2, '\0'));
}

TEST(MvICCProfileIO, SortTagsExchangeOrder)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    // Known signatures are mixed with three unknown ones, which have no place of their own in the
    // order and go to the end.
    for (const char* s : {"zzz1", "A2B0", "zzz2", "wtpt", "desc", "zzz3", "cprt", "rTRC", "rXYZ"})
        profile->AddTag(new MvICCTag(Sig(s[0], s[1], s[2], s[3])), true);
    profile->SortTags();
    std::string order;
    for (int i = 0; i < profile->GetTagCount(); ++i) {
        MvString name;
        order += std::string(name.SetSignature(profile->GetTagAt(i)->GetSignature()).c_str()) + " ";
    }
    // The unknown tags happen to keep their order in this arrangement; the next case shows that
    // this cannot be relied on.
    EXPECT_EQ(order, "desc cprt wtpt rXYZ rTRC A2B0 zzz1 zzz2 zzz3 ");
    // An exchange moves a tag past another of its rank.
    profile->RemoveAllTags();
    // 'desc' changes places with 'zzz1' at the front, which puts 'zzz1' behind 'zzz2'. The sort is
    // therefore not stable, and this order is part of what is checked.
    for (const char* s : {"zzz1", "zzz2", "desc"})
        profile->AddTag(new MvICCTag(Sig(s[0], s[1], s[2], s[3])), true);
    profile->SortTags();
    EXPECT_EQ(profile->GetTagAt(1)->GetSignature(), Sig('z', 'z', 'z', '2'));
    EXPECT_EQ(profile->GetTagAt(2)->GetSignature(), Sig('z', 'z', 'z', '1'));
}

// Switching versions changes the type of the text tags, 'desc' and 'text' in version 2 and 'mluc'
// in version 4, while their content stays. Tags are fetched by signature again after each switch.
TEST(MvICCProfileIO, SetVersionRewritesTextTags)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    auto* desc = new MvICCDescriptionTag(MvICCSig::Desc);
    StringToDesc(*desc, "Name");
    profile->AddTag(desc, true);
    profile->SetTextTag(MvICCSig::Copyright, "Free");
    profile->SetVersion(kICCWriteVersion4);
    EXPECT_EQ(profile->GetHeader().version, MvICCVersion::V4);
    EXPECT_EQ(profile->GetTag(MvICCSig::Desc, true)->GetType(), MvICCSig::MLUC);
    EXPECT_EQ(profile->GetTag(MvICCSig::Copyright, true)->GetType(), MvICCSig::MLUC);
    EXPECT_EQ(profile->GetName(), MvString("Name"));
    // With both flags set, version 2 wins.
    profile->SetVersion(kICCWriteVersion2 | kICCWriteVersion4);
    EXPECT_EQ(profile->GetHeader().version, MvICCVersion::V2);
    EXPECT_EQ(profile->GetTag(MvICCSig::Desc, true)->GetType(), MvICCSig::Desc);
    EXPECT_EQ(profile->GetTag(MvICCSig::Copyright, true)->GetType(), MvICCSig::Text);
    EXPECT_EQ(profile->GetText(MvICCSig::Copyright), MvString("Free"));
    EXPECT_EQ(profile->GetName(), MvString("Name"));
    // Without a version flag the header keeps the version it has.
    profile->SetVersion(0);
    EXPECT_EQ(profile->GetHeader().version, MvICCVersion::V2);
}

TEST(MvICCProfileIO, WriteFileIdsAndInstallHook)
{
    // The hook's lambda captures nothing and reaches the list because it is static. It is cleared
    // since a static keeps its content if the test runs again in one process.
    static std::vector<std::string> installed;
    installed.clear();
    const MvICCInstallHook previous = SetICCInstallHook([](const MvString& path) { installed.push_back(path.c_str()); });
    MvTempDir dir;
    // Makes the temporary directory the colour folder, so v4.icc below lies inside it and v2.icc,
    // in the other directory, does not.
    SetProfileFolder(dir.Path().string().c_str());
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->SetDescription("Test");
    // An ID that fits no file: it has to be replaced in version 4 and cleared in version 2, not
    // carried over.
    const uint8_t stale[16] = {1, 2, 3};
    profile->SetProfileID(stale);

    const std::string v4 = dir.File("v4.icc");
    profile->WriteFile(MvFileSpec(v4.c_str()), kICCWriteVersion4, true);
    uint8_t id[16];
    // The digest is taken from the finished file, which already contains the ID. It can match only
    // because the ID field is left out of the calculation.
    ComputeFileDigests(MvFileSpec(v4.c_str()), id, nullptr);
    const std::string file = MvReadWholeFile(v4);
    EXPECT_EQ(file.substr(84, 16), std::string(reinterpret_cast<const char*>(id), 16));
    EXPECT_EQ(installed, std::vector<std::string>{v4});

    MvTempDir other;
    const std::string v2 = other.File("v2.icc");
    profile->WriteFile(MvFileSpec(v2.c_str()), kICCWriteVersion2, true);
    EXPECT_EQ(MvReadWholeFile(v2).substr(84, 16), std::string(16, '\0'));
    EXPECT_EQ(installed.size(), 1u);  // outside the colour folder: not installed
    // An empty folder name removes the setting, after which GetProfileFolder falls back on the
    // environment variable or the built-in path, as checked below.
    SetProfileFolder(MvString());
    SetICCInstallHook(previous);

    MvEnvScope env({"MV_ICC_COLOR_DIR"});
    EXPECT_EQ(GetProfileFolder(), MvString("/usr/share/color/icc"));
    // A variable that is set but empty is an error and does not count as absent.
    setenv("MV_ICC_COLOR_DIR", "", 1);
    ExpectErrorCode(MvErr::SystemError, [] { GetProfileFolder(); });
}

TEST(MvICCProfileIO, HeaderFromItsDump)
{
    // A profile without tags is enough here, 132 bytes of header and tag count.
    MvObjectPtr<MvICCProfile> source = ReadBytes(MakeProfile({}, 0x04300000));
    // A reference into the source, so the changes below go into what is dumped, and it can serve
    // as the expected side afterwards.
    MvICCHeader& h = source->GetHeader();
    h.flags = 0x10;
    h.manufacturer = 0xABCD;
    h.model = 0x1234;
    h.attributes[0] = 0x80000000;
    h.attributes[1] = 0x5;
    h.illuminant[0] = DoubleToS15Fixed16(0.95);
    // The extra first line means that even the first key follows a line break. Of the dump's parts
    // only the header is asked for.
    const std::string dump = "x\n" + DumpText([&](MvXStream& s) { source->Dump(s, true, false, false); });
    MvObjectPtr<MvICCProfile> target;
    target.Adopt(new MvICCProfile);
    target->SetHeaderFromText(dump.c_str());
    const MvICCHeader& t = target->GetHeader();
    EXPECT_EQ(t.cmm, h.cmm);
    EXPECT_EQ(t.version, h.version);
    EXPECT_EQ(t.deviceClass, h.deviceClass);
    EXPECT_EQ(t.colorSpace, h.colorSpace);
    EXPECT_EQ(t.pcs, h.pcs);
    EXPECT_EQ(std::memcmp(t.date, h.date, sizeof t.date), 0);
    EXPECT_EQ(t.platform, h.platform);
    EXPECT_EQ(t.flags, h.flags);
    EXPECT_EQ(t.manufacturer, h.manufacturer);
    EXPECT_EQ(t.model, h.model);
    EXPECT_EQ(t.attributes[0], h.attributes[0]);
    EXPECT_EQ(t.attributes[1], h.attributes[1]);
    EXPECT_EQ(t.intent, h.intent);
    // 0.95 is stored as 62259 / 65536, about 0.000003 lower. The next step up is already 0.000012
    // away, so the tolerance accepts just this one stored value.
    EXPECT_NEAR(S15Fixed16ToDouble(t.illuminant[0]), 0.95, 1e-5);
    EXPECT_EQ(t.creator, h.creator);
    // Absent keys leave their fields.
    target->SetHeaderFromText("x\nRenderingIntent: \t3\n");
    EXPECT_EQ(target->GetHeader().intent, 3u);
    EXPECT_EQ(target->GetHeader().flags, 0x10u);
}

TEST(MvICCProfileIO, ProfileRefLoadsOnFirstUse)
{
    MvICCProfileRef ref;
    EXPECT_FALSE(ref.HasProfile());
    ref.SetFileSpec(MvFileSpec("/usr/share/color/icc/colord/sRGB.icc"));
    // A file name is enough for the answer to be yes; nothing needs to have been loaded.
    EXPECT_TRUE(ref.HasProfile());
    MvObjectPtr<MvICCProfile> first;
    // GetProfile hands the caller a reference of its own, which Adopt takes over without adding
    // another.
    first.Adopt(ref.GetProfile());
    EXPECT_GT(first->GetTagCount(), 0);
    MvObjectPtr<MvICCProfile> second;
    second.Adopt(ref.GetProfile());
    // The second call returns the same object, so the file is read once and changes to the profile
    // are seen by both holders.
    EXPECT_EQ(first.Get(), second.Get());
    // Drops the loaded profile, so that the next GetProfile has to go to the new file name.
    ref.SetProfile(nullptr, false);
    ref.SetFileSpec(MvFileSpec("/nonexistent/none.icc"));
    // A missing file shows on first use, not when the name is set.
    EXPECT_THROW(ref.GetProfile(), MvError);
    auto* made = new MvICCProfile;
    // A profile set directly is returned as it is, even though the last file name could not be
    // read.
    ref.SetProfile(made, true);
    MvObjectPtr<MvICCProfile> held;
    held.Adopt(ref.GetProfile());
    EXPECT_EQ(held.Get(), made);
}
