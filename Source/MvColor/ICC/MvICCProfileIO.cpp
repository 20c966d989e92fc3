// Reading and writing ICC profile files: header, tag table, elements, layout and IDs.
#include "MvColor/ICC/MvICCProfile.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <vector>

#include "MvColor/ICC/MvICCData.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"

using namespace MvICCData;

namespace {

constexpr int64_t kHeaderSize = 128;
constexpr int64_t kTableEntrySize = 12;
// The data of all tags together: shared elements are read once per tag, so a hostile
// table of 1000 entries naming one large element could ask for 1000 copies of it.
constexpr int64_t kMaxTotalTagBytes = int64_t(256) << 20;

// The four loops walk the 128 bytes in file order: six words at 0, the date as six 16-bit numbers
// at 24, eight words at 36, the illuminant at 68, then creator, ID and reserved bytes at 80, 84
// and 100. The order of the pointers in each array is the file layout, so a new or moved field has
// to change here and in FormatHeader alike.
void ParseHeader(const uint8_t* raw, MvICCHeader& h)
{
    uint32_t* words[] = {&h.size, &h.cmm, &h.version, &h.deviceClass, &h.colorSpace, &h.pcs};
    for (int i = 0; i < 6; ++i)
        *words[i] = LoadBE32(raw + 4 * i);
    for (int i = 0; i < 6; ++i)
        h.date[i] = LoadBE16(raw + 24 + 2 * i);
    uint32_t* rest[] = {&h.magic, &h.platform, &h.flags, &h.manufacturer, &h.model, &h.attributes[0],
                        &h.attributes[1], &h.intent};
    for (int i = 0; i < 8; ++i)
        *rest[i] = LoadBE32(raw + 36 + 4 * i);
    // The illuminant is signed fixed point, so the unsigned words are cast to keep negative
    // values.
    for (int i = 0; i < 3; ++i)
        h.illuminant[i] = int32_t(LoadBE32(raw + 68 + 4 * i));
    h.creator = LoadBE32(raw + 80);
    std::memcpy(h.profileID, raw + 84, 16);
    std::memcpy(h.reserved, raw + 100, 28);
}

// The inverse of ParseHeader. It fills all 128 bytes, 100 + 28 being the last, so the caller may
// pass an uninitialised buffer.
void FormatHeader(const MvICCHeader& h, uint8_t* raw)
{
    const uint32_t words[] = {h.size, h.cmm, h.version, h.deviceClass, h.colorSpace, h.pcs};
    for (int i = 0; i < 6; ++i)
        StoreBE32(raw + 4 * i, words[i]);
    for (int i = 0; i < 6; ++i)
        StoreBE16(raw + 24 + 2 * i, h.date[i]);
    const uint32_t rest[] = {h.magic, h.platform, h.flags, h.manufacturer, h.model, h.attributes[0],
                             h.attributes[1], h.intent};
    for (int i = 0; i < 8; ++i)
        StoreBE32(raw + 36 + 4 * i, rest[i]);
    for (int i = 0; i < 3; ++i)
        StoreBE32(raw + 68 + 4 * i, uint32_t(h.illuminant[i]));
    StoreBE32(raw + 80, h.creator);
    std::memcpy(raw + 84, h.profileID, 16);
    std::memcpy(raw + 100, h.reserved, 28);
}

// MvErr::FormatErr naming the stream and what is wrong with its profile.
[[noreturn]] void RaiseFormat(MvStream& stream, const MvString& fault)
{
    MV_RAISE(FormatErr, stream.GetName() + ": " + fault);
}

// Makes a signature printable for error messages: 0x41324230 gives "A2B0", and a byte outside 32
// to 126 becomes '?', so a damaged table cannot put control characters or an early end into the
// text.
MvString SignatureText(uint32_t signature)
{
    char text[5] = {char(signature >> 24), char(signature >> 16), char(signature >> 8), char(signature), 0};
    for (int i = 0; i < 4; ++i)
        if (static_cast<unsigned char>(text[i]) < 32 || static_cast<unsigned char>(text[i]) > 126)
            text[i] = '?';
    return text;
}

// Compares the count handed back with the one asked for, so a short read raises FormatErr instead
// of leaving part of dest unset.
void ReadExactly(MvStream& stream, void* dest, int64_t count)
{
    int64_t got = 0;
    stream.Read(dest, count, &got);
    if (got != count)
        RaiseFormat(stream, "profile truncated");
}

// One decoded row of the tag table. The offset counts from the start of the profile, not of the
// stream, and the size includes the element's own 8-byte type header.
struct TableEntry {
    uint32_t signature;
    uint32_t offset;
    uint32_t size;
};

// Elements inside the profile, after the table, and either the same element or apart.
void CheckTable(MvStream& stream, std::vector<TableEntry> entries, int64_t profileLength)
{
    // First byte after the table; with 3 tags 128 + 4 + 36 = 168.
    const int64_t dataStart = kHeaderSize + 4 + kTableEntrySize * int64_t(entries.size());
    int64_t total = 0;
    for (const TableEntry& e : entries) {
        // Read fetches a 4-byte type from each element whatever its size says, so even a size of 0
        // needs 4 bytes inside the file. The sum is 64-bit because offset and size together can
        // exceed 32 bits.
        const int64_t end = int64_t(e.offset) + std::max<int64_t>(e.size, 4);
        if (e.offset < dataStart)
            RaiseFormat(stream, "tag '" + SignatureText(e.signature) + "' lies in the header or tag table");
        if (end > profileLength)
            RaiseFormat(stream, "tag '" + SignatureText(e.signature) + "' lies outside the file");
        total += e.size;
    }
    if (total > kMaxTotalTagBytes)
        RaiseFormat(stream, "tags larger than 256 MiB in total");
    // The vector came in by value, so the caller keeps its table order. Among equal offsets the
    // largest element sorts first, which makes previousEnd below cover the whole shared group.
    std::sort(entries.begin(), entries.end(), [](const TableEntry& a, const TableEntry& b) {
        return a.offset < b.offset || (a.offset == b.offset && a.size > b.size);
    });
    int64_t previousEnd = 0;
    uint32_t previousOffset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TableEntry& e = entries[i];
        if (i > 0 && e.offset == previousOffset)
            continue;  // one element shared by several tags
        // An element at 200 with size 50 ends at 250: a next offset of 240 is refused, 250 is
        // accepted.
        if (e.offset < previousEnd)
            RaiseFormat(stream, "tag elements overlap");
        previousOffset = e.offset;
        previousEnd = int64_t(e.offset) + e.size;
    }
}

// Rank of a signature in the writing order; the others after all of them.
int SortRank(uint32_t signature)
{
    // The position in this list is the rank: "desc" is 0, "gamt" is 19, and a signature not listed
    // gets 20.
    static const char* const kOrder[] = {"desc", "cprt", "wtpt", "bkpt", "kTRC", "rXYZ", "gXYZ",
                                         "bXYZ", "rTRC", "gTRC", "bTRC", "A2B0", "A2B1", "A2B2",
                                         "A2B3", "B2A0", "B2A1", "B2A2", "B2A3", "gamt"};
    constexpr int n = int(sizeof kOrder / sizeof kOrder[0]);
    for (int i = 0; i < n; ++i)
        if (uint32_t(MV_FOURCC(kOrder[i][0], kOrder[i][1], kOrder[i][2], kOrder[i][3])) == signature)
            return i;
    return n;
}

// Compares the cheap properties first and then the data, requested from both tags in file order so
// that like is compared with like. Length 0 is settled without memcmp, which must not be handed a
// null pointer even for zero bytes.
bool SameElement(MvICCTag& a, MvICCTag& b)
{
    if (a.GetType() != b.GetType() || a.GetSize() != b.GetSize())
        return false;
    const MvICCTagData da = a.GetData(kICCFileOrder);
    const MvICCTagData db = b.GetData(kICCFileOrder);
    return da.length == db.length && (da.length == 0 || std::memcmp(da.bytes, db.bytes, size_t(da.length)) == 0);
}

// Skips leading blanks and an optional 0x, which from_chars does not accept itself. Text after the
// digits is ignored, so "0x12 rest" gives 0x12. With no digits, or a value above 32 bits, it
// returns false and leaves out unchanged.
bool ParseHex(const MvString& text, uint32_t& out)
{
    const char* p = text.c_str();
    const char* end = p + text.GetLength();
    while (p < end && *p == ' ')
        ++p;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    return std::from_chars(p, end, out, 16).ec == std::errc();
}

std::atomic<MvICCInstallHook> gInstallHook{nullptr};

}  // namespace

// Returns the hook that was set before, so a caller can put it back later; nullptr turns the call
// in WriteFile off.
MvICCInstallHook SetICCInstallHook(MvICCInstallHook hook) { return gInstallHook.exchange(hook); }

// ---------------------------------------------------------------------------------------
// Reading

void MvICCProfileBasic::Read(MvStream& stream, int depth)
{
    // The profile may begin anywhere in the stream, so every later seek adds start to the offsets
    // of the table.
    const int64_t start = stream.Tell();
    RemoveAllTags();
    int64_t profileLength = 0;
    if (auto* file = dynamic_cast<MvFile*>(&stream)) {
        // A file knows its length without seeking (which would read its last block).
        profileLength = file->GetLength() - start;
    } else {
        stream.Seek(0, MvStream::kFromEnd);
        profileLength = stream.Tell() - start;
        stream.Seek(start, MvStream::kFromStart);
    }

    uint8_t raw[kHeaderSize];
    int64_t got = 0;
    stream.Read(raw, kHeaderSize, &got);
    if (got != kHeaderSize)
        RaiseFormat(stream, "profile truncated: shorter than its 128-byte header");
    // Checked before mHeader is assigned: a stream that is no profile costs the object its tags
    // but leaves its old header.
    if (LoadBE32(raw + 36) != uint32_t(MV_FOURCC('a', 'c', 's', 'p')))
        RaiseFormat(stream, "bad profile signature (no 'acsp')");
    MvICCHeader header;
    ParseHeader(raw, header);
    header.colorSpace = NormalizeMultichannelSpace(header.colorSpace);
    header.pcs = NormalizeMultichannelSpace(header.pcs);
    mHeader = header;
    // The position is taken after the header, so a profile at the start of its stream is recorded
    // with 128.
    mSource = stream.GetName() + MvString::Format("\tPos:%lld", static_cast<long long>(stream.Tell()));
    // Depth 0 stops at the header, 1 adds tags that know only type, offset and size, and 2 also
    // loads their data.
    if (depth <= 0)
        return;

    try {
        uint8_t countBytes[4];
        ReadExactly(stream, countBytes, 4);
        const uint32_t count = LoadBE32(countBytes);
        if (count > kICCMaxTags)
            RaiseFormat(stream, MvString::Format("tag count %u too large (at most %u)", count, kICCMaxTags));
        // Tested before the table is allocated or read. A count of 10 needs 128 + 4 + 120 = 252
        // bytes.
        if (kHeaderSize + 4 + kTableEntrySize * int64_t(count) > profileLength)
            RaiseFormat(stream, MvString::Format("tag table of %u entries runs past the end of the file", count));
        std::vector<uint8_t> table(size_t(kTableEntrySize * count));
        if (count > 0)
            ReadExactly(stream, table.data(), int64_t(table.size()));
        const int64_t afterTable = stream.Tell();
        std::vector<TableEntry> entries(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = table.data() + kTableEntrySize * i;
            entries[i] = {LoadBE32(e), LoadBE32(e + 4), LoadBE32(e + 8)};
        }
        // All offsets are checked here, before the loop below seeks to any of them.
        CheckTable(stream, entries, profileLength);

        for (const TableEntry& e : entries) {
            uint8_t typeBytes[4];
            stream.Seek(start + e.offset, MvStream::kFromStart);
            ReadExactly(stream, typeBytes, 4);
            const uint32_t type = LoadBE32(typeBytes);
            MvObjectPtr<MvICCTag> tag;
            // The class of the tag depends on the element's type, which is stored with the element
            // and not in the table, hence the seek and short read for each entry.
            tag.Adopt(NewICCTag(type, e.signature));
            // A named colour tag gets the header's colour spaces here, ahead of its data, which is
            // read further down.
            if (auto* named = MvCast<MvNamedColor2TypeTag>(tag.Get()))
                named->SetColorSpaces(int(mHeader.colorSpace), int(mHeader.pcs));
            tag->SetOffset(e.offset);
            tag->SetSize(e.size);
            // Detach gives up the local reference, so the tag is not released when the holder goes
            // out of scope.
            AddTag(tag.Detach(), true);
        }
        // The loop above has moved the stream to the last element; a caller with depth 1 gets it
        // back just behind the table.
        stream.Seek(afterTable, MvStream::kFromStart);

        if (depth >= 2) {
            for (MvICCTag* tag : mTags) {
                stream.Seek(start + tag->GetOffset(), MvStream::kFromStart);
                ReadTag(tag, stream);
            }
        }
    } catch (...) {
        // No half-built tag list survives a failure. The new header and mSource do stay.
        RemoveAllTags();
        throw;
    }
}

void MvICCProfileBasic::ReadFile(const MvFileSpec& file, int depth)
{
    // Done before opening, so the old tags are gone even if the file cannot be opened and Read is
    // never reached.
    RemoveAllTags();
    MvFile in(file, MvFile::kModeRead);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    Read(in, depth);
    in.Close();
}

void MvICCProfileBasic::ReadTag(MvICCTag* tag, MvStream& stream)
{
    if (tag)
        tag->Read(stream);
}

void MvICCProfileBasic::WriteTag(MvICCTag* tag, MvStream& stream)
{
    if (tag)
        tag->Write(stream);
}

// ---------------------------------------------------------------------------------------
// Writing

void MvICCProfileBasic::SetVersion(int versionFlags)
{
    // The version 2 flag wins if both are set; with neither the header keeps its version, and the
    // tags are matched to that one.
    if (versionFlags & kICCWriteVersion2)
        mHeader.version = MvICCVersion::V2;
    else if (versionFlags & kICCWriteVersion4)
        mHeader.version = MvICCVersion::V4;
    const bool v4 = mHeader.version >= MvICCVersion::V4Min;

    // Version 4 texts are mluc; version 2 ones desc ("desc") and text ("cprt").
    auto retype = [this](MvICCTag* old, MvICCTag* made) {
        // GetText looks the text up by signature, so it has to run while the old tag is still in
        // the profile; the new tag is added last.
        MvObjectPtr<MvICCTag> tag;
        tag.Adopt(made);
        tag->SetFromText(GetText(old->GetSignature()));
        AddTag(tag.Detach(), true);
    };
    // MvICCSig::Desc plays two parts here: the signature of the tag, and the type of its version 2
    // form.
    if (MvICCTag* desc = GetTag(MvICCSig::Desc, true)) {
        if (desc->GetType() == MvICCSig::Desc && v4)
            retype(desc, new MvICCMLUCTag(MvICCSig::Desc));
        else if (desc->GetType() == MvICCSig::MLUC && !v4)
            retype(desc, new MvICCDescriptionTag(MvICCSig::Desc));
    }
    if (MvICCTag* cprt = GetTag(MvICCSig::Copyright, true)) {
        if (cprt->GetType() == MvICCSig::Text && v4)
            retype(cprt, new MvICCMLUCTag(MvICCSig::Copyright));
        else if (cprt->GetType() == MvICCSig::MLUC && !v4)
            retype(cprt, new MvICCTextTag(MvICCSig::Copyright));
    }
}

// Exchange sort by SortRank that swaps on a strictly smaller rank. Tags of equal rank can still
// change places: X, Y, desc becomes desc, Y, X when X and Y are not ranked.
void MvICCProfileBasic::SortTags()
{
    const int n = mTags.GetSize();
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (SortRank(mTags[j]->GetSignature()) < SortRank(mTags[i]->GetSignature()))
                std::swap(mTags[i], mTags[j]);
}

// Writes the elements to buffer in the order of their old offsets and gives each tag its new
// offset. The order of mTags, which is that of the table, is not touched.
void MvICCProfileBasic::LayoutTags(MvStream& buffer)
{
    const int n = mTags.GetSize();
    std::vector<uint32_t> oldOffsets(static_cast<size_t>(n));
    std::vector<bool> visited(static_cast<size_t>(n), false);
    // SetOffset below overwrites the offsets while the loop still needs the old ones for order and
    // sharing, so they are copied first.
    for (int i = 0; i < n; ++i)
        oldOffsets[size_t(i)] = mTags[i]->GetOffset();
    int64_t next = kTableEntrySize * n + kHeaderSize + 4;
    for (;;) {
        int pick = -1;
        // Takes the unwritten tag with the lowest old offset, the first in the list on a tie. Tags
        // with offset 0 therefore come first.
        for (int i = 0; i < n; ++i)
            if (!visited[size_t(i)] && (pick < 0 || oldOffsets[size_t(i)] < oldOffsets[size_t(pick)]))
                pick = i;
        if (pick < 0)
            return;
        MvICCTag* tag = mTags[pick];
        // Offsets are 32-bit in the table, so this must be tested before the cast below.
        if (next > int64_t(UINT32_MAX))
            MV_RAISE(OutOfRange, "profile larger than 4 GB");
        WriteTag(tag, buffer);
        tag->SetOffset(uint32_t(next));
        visited[size_t(pick)] = true;
        // Offset 0 cannot come from a file, as CheckTable refuses offsets in the header; two tags
        // that both have 0 never shared an element.
        if (oldOffsets[size_t(pick)] > 0) {
            // Tags that shared the element still share it only with the same type and bytes;
            // one edited since it was read gets an element of its own.
            for (int j = 0; j < n; ++j)
                if (!visited[size_t(j)] && oldOffsets[size_t(j)] == oldOffsets[size_t(pick)] &&
                    SameElement(*tag, *mTags[j])) {
                    mTags[j]->SetOffset(uint32_t(next));
                    // Marked as done without being written: the tag points to the element already
                    // in the buffer.
                    visited[size_t(j)] = true;
                }
        }
        // Must advance by just what WriteTag put into the buffer, padding included, or the
        // following offsets would miss their elements.
        next += tag->GetPaddedSize();
    }
}

// SetVersion comes first because it may replace tags, which the size check and the layout must
// then see. The table is written after LayoutTags, which sets the offsets it lists.
void MvICCProfileBasic::Write(MvStream& stream, int versionFlags, bool sort)
{
    SetVersion(versionFlags);
    if (sort)
        SortTags();
    for (MvICCTag* tag : mTags) {
        // A complete tag has a size of its data plus 8 bytes of type header, for example 28 for 20
        // bytes of data.
        const int32_t length = tag->GetData(tag->GetByteOrder()).length;
        if (tag->GetSize() == uint32_t(length) + 8)
            continue;
        // Read without data (depth 0 or 1): writing the table's size would corrupt the file.
        if (length != 0 || tag->GetSize() > 8)
            MV_RAISE(MissingICCTagData, nullptr);
        tag->SetSize(8);  // an element too short for its header: written as an empty one
    }
    // The elements follow the table in the stream, but the table needs their offsets, so they are
    // collected in memory first.
    MvBuffer buffer;
    LayoutTags(buffer);
    MvICCHeader header = mHeader;
    const int64_t size = int64_t(buffer.GetSize()) + kTableEntrySize * mTags.GetSize() + kHeaderSize + 4;
    if (size > int64_t(UINT32_MAX))
        MV_RAISE(OutOfRange, "profile larger than 4 GB");
    header.size = uint32_t(size);
    // The ID can be computed only from the finished profile, so it goes out as zeros and WriteFile
    // fills it in for version 4. Size and ID change in the local copy, not in mHeader.
    std::memset(header.profileID, 0, 16);
    uint8_t raw[kHeaderSize];
    FormatHeader(header, raw);
    stream.Write(raw, kHeaderSize);
    uint8_t count[4];
    StoreBE32(count, uint32_t(mTags.GetSize()));
    stream.Write(count, 4);
    for (MvICCTag* tag : mTags)
        tag->WriteEntry(stream);
    if (buffer.GetSize() > 0)
        stream.Write(buffer.GetData(), int64_t(buffer.GetSize()));
}

void MvICCProfileBasic::WriteFile(const MvFileSpec& file, int versionFlags, bool sort)
{
    {
        // The inner block closes and destroys this file object before the same file is opened
        // again for the update.
        MvFile out(file, MvFile::kModeWrite);
        out.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
        Write(out, versionFlags, sort);
        out.Close();
    }
    // Tested after Write, since SetVersion may have changed the version there.
    if (mHeader.version >= MvICCVersion::V4Min) {
        try {
            MvFile update(file, MvFile::kModeUpdate);
            update.Open(MvFile::kModeUpdate, MvFile::kOpenFailLoudly);
            uint8_t id[16];
            ComputeProfileDigests(update, id, nullptr);
            // 84 is the place of the ID in the header, as in FormatHeader; the profile starts at
            // the beginning of this file.
            update.Seek(84, MvStream::kFromStart);
            update.Write(id, 16);
            update.Close();
            // Comes after the write succeeded, so the ID in memory matches the one in the file.
            SetProfileID(id);
        } catch (const MvError& e) {
            // The file keeps the zero ID, which ICC.1 allows.
            DebugPrintf(0, "WriteFile: no profile ID for %s (error %d)", file.GetPath().c_str(), e.GetCode());
        }
    }
    // The hook runs only for a file written directly into the profile folder. The slash is added
    // unless the folder is empty or already ends with one.
    const MvString folder = GetProfileFolder();
    const MvString installed = folder + (folder.IsEmpty() || folder[folder.GetLength() - 1] == '/' ? "" : "/") +
                               file.GetFileName();
    if (installed == file.GetPath()) {
        // Loaded once into a local, so that another thread clearing the hook cannot make it null
        // between test and call.
        if (MvICCInstallHook hook = gInstallHook.load())
            hook(file.GetPath());
    }
}

// ---------------------------------------------------------------------------------------
// Header text

void MvICCProfileBasic::SetHeaderFromText(const MvString& text)
{
    // A field whose key is not in the text keeps its value, so the text may describe just a part
    // of the header.
    MvICCHeader& h = mHeader;
    MvString value;
    auto signature = [&](const char* key, uint32_t& field) {
        if (FindTextValue(text, key, value))
            field = value.ToSignature();
    };
    // Text that is not hexadecimal leaves the field as it was.
    auto hex = [&](const char* key, uint32_t& field) {
        uint32_t v = 0;
        if (FindTextValue(text, key, value) && ParseHex(value, v))
            field = v;
    };
    signature("CMM:", h.cmm);
    signature("Device Class:", h.deviceClass);
    if (FindTextValue(text, "Color Space:", value))
        h.colorSpace = uint32_t(ColorTypeToICCSignature(int(value.ToSignature())));
    if (FindTextValue(text, "PCS:", value))
        h.pcs = uint32_t(ColorTypeToICCSignature(int(value.ToSignature())));
    hex("Manufacturer:", h.manufacturer);
    if (FindTextValue(text, "RenderingIntent:", value))
        h.intent = uint32_t(value.ToInt());
    signature("Creator:", h.creator);
    signature("Magic:", h.magic);
    hex("Model:", h.model);
    signature("Platform:", h.platform);
    if (FindTextValue(text, "Date:", value)) {
        MvDate date;
        date.SetFromString(value);
        const int fields[6] = {date.Year(), date.Month(), date.Day(), date.Hour(), date.Minute(), date.Second()};
        for (int i = 0; i < 6; ++i)
            h.date[i] = uint16_t(fields[i]);
    }
    if (FindTextValue(text, "Illuminant:", value)) {
        MvVector xyz;
        xyz.FromString(value);
        // Anything but three numbers leaves the illuminant alone.
        if (xyz.GetDim() == 3)
            for (int i = 0; i < 3; ++i)
                h.illuminant[i] = DoubleToS15Fixed16(xyz[i]);
    }
    hex("Version:", h.version);
    hex("Flags:", h.flags);
    if (FindTextValue(text, "Attributes:", value)) {
        // Two hexadecimal words parted by the first blank: "0x0 0x1" sets the attributes to 0 and
        // 1. Both must parse before either is stored.
        const int blank = value.Find(' ');
        uint32_t high = 0, low = 0;
        if (blank > 0 && ParseHex(value.Mid(0, blank), high) && ParseHex(value.Mid(blank + 1), low)) {
            h.attributes[0] = high;
            h.attributes[1] = low;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Profile reference

void MvICCProfileRef::SetProfile(MvICCProfile* profile, bool adopt)
{
    // With adopt the caller's reference passes to this object; without it the caller keeps its
    // own.
    if (adopt)
        mProfile.Adopt(profile);
    else
        mProfile.Set(profile);
}

// A file name is enough for true; whether the file exists or can be read shows only in GetProfile.
bool MvICCProfileRef::HasProfile() const { return mProfile || !mFileSpec.GetFileName().IsEmpty(); }

MvICCProfile* MvICCProfileRef::GetProfile()
{
    if (!mProfile) {
        // The member is set after ReadFile has succeeded, so a failed read leaves it empty and the
        // next call tries again.
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        profile->ReadFile(mFileSpec, 2);
        mProfile = std::move(profile);
    }
    // The returned pointer carries a reference of its own, which the caller has to release.
    mProfile->AddRef();
    return mProfile.Get();
}
