/*
 * Holds an ICC profile in memory as a host-order header and a list of reference-counted tags, and
 * builds, reads and hashes those tags. The basic class owns one reference per listed tag; lookups
 * only lend pointers, while adding and removing move references. The derived class turns texts,
 * colours, curves and files into new tags that all enter through AddTag, which first removes the
 * earlier tag of the same signature. Set the header's PCS before adding a colorant table, because
 * AddTag passes it on as it stands at that moment. The functions at the end work on streams, texts
 * and tag data passed to them.
 */
#include "MvColor/ICC/MvICCProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MvColor/ICC/MvICCData.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "MvTools/MvMD5.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"
#include "Mvio/MvXStream.h"

namespace {

// Library codes of 36-band spectra: two letters, then the band count 36 (0x24).
constexpr int kReflectanceCode = 0x72730024;
constexpr int kEmissionCode = 0x65730024;
constexpr int kTransmissionCode = 0x74730024;
constexpr int kNColorBits = 0x6E630000;  // "nc"
// The low 16 bits are free for the channel count, so a six-channel type becomes 0x6D630006.
constexpr int kMColorBits = 0x6D630000;  // "mc"

// Profile-ID digest: header bytes zeroed before hashing (ICC.1, profile ID field).
struct ZeroRange {
    int first;
    int count;
};
// Bytes 44 to 47 are the flags, 64 to 67 the rendering intent and 84 to 99 the ID itself, as laid
// out in MvICCHeader. The 100-byte limit in DigestRun relies on the last range ending there.
constexpr ZeroRange kIdZeroRanges[] = {{44, 4}, {64, 4}, {84, 16}};

MvString SignatureText(uint32_t code)
{
    MvString text;
    return text.SetSignature(code);
}

}  // namespace

// A code that matches none of the tests comes back unchanged, so 'RGB ' stays 'RGB ' and the
// header's stored spaces can be passed in directly.
int ColorTypeToICCSignature(int code)
{
    if (code == kReflectanceCode)
        return MvColorType::Reflectance;
    if (code == kEmissionCode)
        return MvColorType::Emission;
    if (code == kTransmissionCode)
        return MvColorType::Transmission;
    if ((code & kNColorBits) == kNColorBits || (code & kMColorBits) == kMColorBits)
        return MvColors::DeviceColorType(code & 0xFFFF);
    return code;
}

int ICCSignatureToColorType(int signature)
{
    if (signature == MvColorType::Reflectance)
        return kReflectanceCode;
    if (signature == MvColorType::Emission)
        return kEmissionCode;
    if (signature == MvColorType::Transmission)
        return kTransmissionCode;
    // The code is rebuilt from the dimension with the "mc" prefix, whichever prefix the type came
    // from.
    if ((signature & kMColorBits) == kMColorBits)
        return kMColorBits + MvColors::GetDimension(signature);
    return signature;
}

uint32_t NormalizeMultichannelSpace(uint32_t signature)
{
    // Only the first three bytes are compared; the fourth is the channel digit, so 'MCH6' gives
    // '6CLR' and 'MCHB' gives 'BCLR'.
    if ((signature & 0xFFFFFF00u) != MV_FOURCC('M', 'C', 'H', 0))
        return signature;
    const char last = char(signature & 0xFF);
    // ICC v2 multichannel spaces 'MCH1'..'MCHF' (1 to 15 channels) to the n-colour
    // signatures with the same hexadecimal digit.
    if ((last >= '1' && last <= '9') || (last >= 'A' && last <= 'F'))
        return MV_FOURCC(last, 'C', 'L', 'R');
    return signature;
}

// ---------------------------------------------------------------------------------------
// MvICCProfileBasic

MV_IMPLEMENT_CLASS(MvICCProfileBasic, MvObject)

MvICCProfileBasic::MvICCProfileBasic()
{
    // Zeroing first leaves the size, flags, manufacturer, model, attributes, intent and profile ID
    // at 0; the lines below set just the fields with another default.
    std::memset(&mHeader, 0, sizeof mHeader);
    mHeader.cmm = MV_FOURCC('M', 'S', 'F', 'T');
    mHeader.version = MvICCVersion::V2;
    mHeader.deviceClass = MV_FOURCC('m', 'n', 't', 'r');
    mHeader.colorSpace = MV_FOURCC('R', 'G', 'B', ' ');
    mHeader.pcs = MV_FOURCC('X', 'Y', 'Z', ' ');
    const MvDate now = GetLocalDate();
    const int fields[6] = {now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second()};
    // The order of fields must match MvICCHeader::date, since Dump rebuilds an MvDate from the six
    // entries by position.
    for (int i = 0; i < 6; ++i)
        mHeader.date[i] = uint16_t(fields[i]);
    mHeader.magic = MV_FOURCC('a', 'c', 's', 'p');
    mHeader.platform = MV_FOURCC('M', 'S', 'F', 'T');
    // D50 as s15Fixed16: 0.9642, 1.0, 0.8249.
    mHeader.illuminant[0] = 0x0000F6D6;
    mHeader.illuminant[1] = 0x00010000;
    mHeader.illuminant[2] = 0x0000D32D;
    mHeader.creator = MV_FOURCC('V', 'r', 'n', 'q');
}

// During destruction the virtual call resolves to this class's RemoveAllTags, so an override in a
// derived class does not run here.
MvICCProfileBasic::~MvICCProfileBasic() { RemoveAllTags(); }

MvString MvICCProfileBasic::GetName() const
{
    // Reading a text may swap the tag's data to host order: not a visible change.
    return const_cast<MvICCProfileBasic*>(this)->GetText(MvICCSig::Desc);
}

// On return the list owns one reference to the tag: the caller's own when adopt is set, otherwise
// one added here. The caller must not release an adopted tag afterwards.
void MvICCProfileBasic::AddTag(MvICCTag* tag, bool adopt)
{
    if (!tag)
        return;
    if (adopt && mTags.Find(tag) >= 0) {
        tag->Release();  // the list holds it already: drop the surplus reference
        return;
    }
    // The reference is taken before RemoveTag. If this same tag is already listed, RemoveTag
    // releases the list's reference, and without the new one the tag could be destroyed before
    // Append.
    if (!adopt)
        tag->AddRef();
    RemoveTag(tag->GetSignature());
    mTags.Append(tag);
    // The table receives the PCS of the header as it is now; a later change of the header does not
    // reach it from here.
    if (auto* table = MvCast<MvColorantTableTag>(tag))
        table->SetPCSColorType(int(mHeader.pcs));
}

MvICCTag* MvICCProfileBasic::GetTag(uint32_t signature, bool checkType) const
{
    const int count = mTags.GetSize();
    MvICCTag* const* tags = mTags.GetData();
    for (int i = 0; i < count; ++i) {
        // The search ends at the first tag with the signature. With checkType an invalid type
        // there gives null, even if a later tag of the same signature would pass.
        if (tags[i]->GetSignature() == signature)
            return !checkType || tags[i]->IsValid() ? tags[i] : nullptr;
    }
    return nullptr;
}

MvICCTag* MvICCProfileBasic::GetTagAt(int index) const
{
    if (index < 0 || index >= mTags.GetSize())
        MV_RAISE(IndexError, nullptr);
    return mTags[index];
}

MvString MvICCProfileBasic::GetText(uint32_t signature)
{
    MvICCTag* tag = GetTag(signature, true);
    if (!tag)
        return MvString();
    // The stored type decides, not the signature: "desc" may hold a desc element or, after
    // SetDescription, an mluc one.
    switch (tag->GetType()) {
    case MvICCSig::Text: return TextToString(*tag);
    case MvICCSig::Desc: return DescToString(*tag);
    case MvICCSig::MLUC: return MLUCToString(*tag);
    case MvICCSig::CSED: return CSEDToString(*tag);
    default: return MvString();
    }
}

void MvICCProfileBasic::SetText(uint32_t signature, const MvString& text)
{
    MvICCTag* tag = GetTag(signature, true);
    if (!tag)
        return;
    // A csed tag can be read through GetText but is left unchanged here, as is a tag of any type
    // not listed.
    switch (tag->GetType()) {
    // The length + 1 stores the terminating zero along with the text.
    case MvICCSig::Text: tag->SetData(text.c_str(), text.GetLength() + 1, kICCFileOrder); break;
    case MvICCSig::Desc: StringToDesc(*tag, text); break;
    case MvICCSig::MLUC: StringToMLUC(*tag, text); break;
    default: break;
    }
}

// Gives up the list's references only; a tag that somebody else still holds lives on.
void MvICCProfileBasic::RemoveAllTags()
{
    for (MvICCTag* tag : mTags)
        tag->Release();
    mTags.RemoveAll();
}

void MvICCProfileBasic::RemoveTag(uint32_t signature)
{
    for (int i = 0; i < mTags.GetSize(); ++i) {
        if (mTags[i]->GetSignature() == signature) {
            MvICCTag* tag = mTags[i];
            // The entry leaves the list before the release, so the list does not hold a pointer to
            // a tag that may just have been destroyed.
            mTags.RemoveAt(i);
            tag->Release();
            return;
        }
    }
}

void MvICCProfileBasic::RemoveTags(const MvArray<uint32_t>& signatures, bool inList)
{
    // Runs backwards because RemoveAt moves the later tags down one place; the indices still to be
    // visited keep their tags.
    for (int i = mTags.GetSize() - 1; i >= 0; --i) {
        const bool listed = signatures.Find(mTags[i]->GetSignature()) >= 0;
        // One comparison serves both modes. With "desc" and "cprt" listed, inList true removes
        // these two, and false removes everything else.
        if (listed == inList) {
            MvICCTag* tag = mTags[i];
            mTags.RemoveAt(i);
            tag->Release();
        }
    }
}

void MvICCProfileBasic::GetProfileID(uint8_t out[16]) const { std::memcpy(out, mHeader.profileID, 16); }

void MvICCProfileBasic::SetProfileID(const uint8_t in[16]) { std::memcpy(mHeader.profileID, in, 16); }

void MvICCProfileBasic::Dump(MvXStream& stream, bool header, bool table, bool tags)
{
    if (header) {
        const MvICCHeader& h = mHeader;
        const MvDate date(h.date[0], h.date[1], h.date[2], h.date[3], h.date[4], h.date[5]);
        MvString id;
        id.SetHex(h.profileID, 16);
        MvString text;
        // Each line is a key, padding, a tab, the value and a line feed, the form FindTextValue
        // takes apart. This line comes first, so its key is at position 0, which FindTextValue
        // rejects.
        text += MvString::Format("Size:            \t%d\n", int(h.size));
        text += MvString::Format("CMM:             \t%s\n", SignatureText(h.cmm).c_str());
        text += MvString::Format("Version:         \t%08x\n", unsigned(h.version));
        text += MvString::Format("Device Class:    \t%s\n", SignatureText(h.deviceClass).c_str());
        // Colour space and PCS go through ColorTypeToICCSignature, so a header holding a library
        // code still prints as a signature.
        text += MvString::Format("Color Space:     \t%s\n", SignatureText(GetColorSpaceType()).c_str());
        text += MvString::Format("PCS:             \t%s\n", SignatureText(GetPCSType()).c_str());
        text += MvString::Format("Date:            \t%s\n", date.ToString().c_str());
        text += MvString::Format("Magic:           \t%s\n", SignatureText(h.magic).c_str());
        text += MvString::Format("Platform:        \t%s\n", SignatureText(h.platform).c_str());
        text += MvString::Format("Flags:           \t%08x\n", unsigned(h.flags));
        text += MvString::Format("Manufacturer:    \t%08x\n", unsigned(h.manufacturer));
        text += MvString::Format("Model:           \t%08x\n", unsigned(h.model));
        text += MvString::Format("Attributes:      \t%08x %08x\n", unsigned(h.attributes[0]), unsigned(h.attributes[1]));
        text += MvString::Format("RenderingIntent: \t%d\n", int(h.intent));
        text += MvString::Format("Illuminant:      \t%f %f %f\n", S15Fixed16ToDouble(h.illuminant[0]),
                                 S15Fixed16ToDouble(h.illuminant[1]), S15Fixed16ToDouble(h.illuminant[2]));
        text += MvString::Format("Creator:         \t%s\n", SignatureText(h.creator).c_str());
        text += "Profile ID:      \t";
        text += id;
        text += "\n";
        stream.WriteText(text.c_str());
    }
    if (table) {
        stream.WriteText("Tag table\n---------\nindex\tsig\toffset\tsize\n");
        for (int i = 0; i < mTags.GetSize(); ++i) {
            const MvICCTag* tag = mTags[i];
            // The signature is printed as a signed decimal number, not as four letters: 'desc'
            // (0x64657363) appears as 1684370275.
            stream.Printf("%d\t%d\t%u\t%u\n", i, int(int32_t(tag->GetSignature())), unsigned(tag->GetOffset()),
                          unsigned(tag->GetSize()));
        }
        stream.WriteText("---------\n");
    }
    if (tags) {
        stream.WriteText("Tags\n----\n");
        for (int i = 0; i < mTags.GetSize(); ++i) {
            MvICCTag* tag = mTags[i];
            stream.Printf("Tag  %d:\n", i);
            tag->Dump(stream);
            stream.WriteText("----\n");
            stream.WriteString(tag->GetText());
            stream.WriteText("\n----\n");
        }
    }
}

// ---------------------------------------------------------------------------------------
// MvICCProfile

MV_IMPLEMENT_CLASS(MvICCProfile, MvICCProfileBasic)

void MvICCProfile::SetText(uint32_t signature, const MvString& text)
{
    // A tag whose type is not valid for its signature counts as missing too; SetTextTag then
    // replaces it with a text tag.
    if (!GetTag(signature, true))
        SetTextTag(signature, text);
    else
        MvICCProfileBasic::SetText(signature, text);
}

void MvICCProfile::SetTextTag(uint32_t signature, const MvString& text)
{
    // The pointer owns the new tag until Detach, so an error while filling it releases it. Detach
    // and adopt then hand that single reference to the list without another count.
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(new MvICCTextTag(signature));
    tag->SetData(text.c_str(), text.GetLength() + 1, kICCFileOrder);
    AddTag(tag.Detach(), true);
}

// Makes an mluc tag without looking at the header's version; SetVersion is the step that fits the
// text type to a version.
void MvICCProfile::SetDescription(const MvString& text, uint32_t languageCode)
{
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(new MvICCMLUCTag(MvICCSig::Desc));
    StringToMLUC(*tag, text, languageCode);
    AddTag(tag.Detach(), true);
}

void MvICCProfile::SetCopyright(const MvString& text, uint32_t languageCode)
{
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(new MvICCMLUCTag(MvICCSig::Copyright));
    StringToMLUC(*tag, text, languageCode);
    AddTag(tag.Detach(), true);
}

void MvICCProfile::SetXYZTag(uint32_t signature, const MvVector& color)
{
    MvVector xyz = ColorConvert(MvColorType::XYZ, color);
    // Tags store white as Y = 1, colours in the library have Y = 100; GetPrimaries and the media
    // point getters multiply by 100 again.
    xyz *= 0.01;
    MvObjectPtr<MvICCXYZTag> tag;
    tag.Adopt(new MvICCXYZTag(signature));
    tag->SetXYZ(xyz);
    AddTag(tag.Detach(), true);
}

// Builds the element as a 32-bit count followed by 16-bit numbers in host order, and tells SetData
// that order. Three values need 4 + 2 * 3 = 10 bytes; with no value the count 0 stands alone.
void MvICCProfile::SetCurveTag(uint32_t signature, const MvVector& values)
{
    const int n = values.GetDim();
    const int64_t length = 4 + 2 * int64_t(n);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]());
    MvICCData::StoreHost32(block.get(), uint32_t(n));
    if (n == 1) {
        // u8Fixed8Number gamma, 0 .. 255.996 (ICC.1 curveType with one entry).
        const double word = std::floor(values[0] * 256.0 + 0.5);
        // Gamma 2.2 gives floor(563.2 + 0.5) = 563, which stands for 563 / 256 = 2.199. NaN is
        // handled apart because clamp would pass it through, and converting it to an integer is
        // undefined.
        const double clamped = std::isnan(word) ? 0.0 : std::clamp(word, 0.0, 65535.0);
        MvICCData::StoreHost16(block.get() + 4, uint16_t(clamped));
    } else {
        for (int i = 0; i < n; ++i)
            MvICCData::StoreHost16(block.get() + 4 + 2 * i, DoubleToUInt16Range(values[i], 0.0, 1.0));
    }
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(new MvICCCurveTag(signature));
    tag->SetData(block.get(), int32_t(length), GetHostByteOrder());
    AddTag(tag.Detach(), true);
}

void MvICCProfile::SetDataTag(uint32_t signature, const MvFileSpec& file)
{
    MvFile in(file, MvFile::kModeRead);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    MvBuffer buffer;
    // Reserves the four bytes of the flag word in front of the file's bytes, so both end up in one
    // block; the value is stored once the block is complete.
    const uint8_t flag[4] = {};
    buffer.Write(flag, 4);
    in.CopyTo(&buffer);
    in.Close();
    uint64_t size = 0;
    char* bytes = buffer.GetData(&size);
    // SetData is given a signed 32-bit length, which the cast below could not hold beyond this.
    // The four flag bytes count towards the limit.
    if (size > uint64_t(INT32_MAX))
        MV_RAISE(OutOfRange, nullptr);
    MvICCData::StoreHost32(reinterpret_cast<uint8_t*>(bytes), 1);  // binary data
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(new MvDataTag(signature));
    tag->SetData(bytes, int32_t(size), GetHostByteOrder());
    // Without adopt the list adds its own reference, and the smart pointer gives up its one on
    // return.
    AddTag(tag.Get(), false);
}

void MvICCProfile::GetPrimaries(MvVector& red, MvVector& green, MvVector& blue)
{
    auto* r = MvCast<MvICCXYZTag>(GetTag(MvICCSig::RedColorant, true));
    auto* g = MvCast<MvICCXYZTag>(GetTag(MvICCSig::GreenColorant, true));
    auto* b = MvCast<MvICCXYZTag>(GetTag(MvICCSig::BlueColorant, true));
    // All three tags are looked up before an output is written, so a missing one leaves the
    // caller's vectors as they were.
    if (!r || !g || !b)
        MV_RAISE(MissingICCTag, nullptr);
    red = r->GetXYZ();
    red *= 100.0;
    green = g->GetXYZ();
    green *= 100.0;
    blue = b->GetXYZ();
    blue *= 100.0;
}

MvVector MvICCProfile::GetMediaBlackPoint(bool compute)
{
    if (auto* tag = MvCast<MvICCXYZTag>(GetTag(MvICCSig::MediaBlack, true))) {
        MvVector xyz = tag->GetXYZ();
        xyz *= 100.0;
        return xyz;
    }
    if (compute)
        return GetRoundTripBlack(0, 3);
    return MvColors::XYZBlack();
}

MvVector MvICCProfile::GetMediaWhitePoint(bool forMonitor)
{
    if (forMonitor && GetDeviceClass() == MV_FOURCC('m', 'n', 't', 'r'))
        return MvColors::XYZWhiteD50();
    if (auto* tag = MvCast<MvICCXYZTag>(GetTag(MvICCSig::MediaWhite, true))) {
        MvVector xyz = tag->GetXYZ();
        xyz *= 100.0;
        return xyz;
    }
    return MvColors::XYZWhiteD50();
}

MvVector MvICCProfile::GetLuminance()
{
    auto* tag = MvCast<MvICCXYZTag>(GetTag(MvICCSig::Luminance, true));
    if (!tag)
        return GetMediaWhitePoint(false);
    const MvVector lumi = tag->GetXYZ();
    if (lumi[0] > 0.0 && lumi[2] > 0.0)
        return lumi;
    // Keep the measured luminance as Y, with the chromaticity of the media white.
    MvVector white = GetMediaWhitePoint(false);
    // With a stored luminance of 0 120 0 and a media white of Y = 100 the factor is 1.2: Y becomes
    // 120, and X and Z grow by the same factor.
    white *= lumi[1] / white[1];
    return white;
}

uint32_t MvICCProfile::LutTagForIntent(int intent, bool aToB)
{
    // Resolved before the digit is chosen, so a header intent of 2 leads to table 2.
    if (intent == 20)
        intent = int(GetHeader().intent);
    // '1' remains for every intent without a branch below: 1 and 19, for example, both give "A2B1"
    // or "B2A1".
    char digit = '1';
    if (intent == 0 || intent == 11)
        digit = '0';
    else if (intent == 2)
        digit = '2';
    else if (intent == 3 || intent == 18)
        digit = '3';
    const uint32_t signature = aToB ? MV_FOURCC('A', '2', 'B', digit) : MV_FOURCC('B', '2', 'A', digit);
    if (GetTag(signature, true))
        return signature;
    // The fallback is returned without checking that it exists, so the caller must still be ready
    // for GetTag to find nothing.
    return aToB ? MvICCSig::AToB0 : MvICCSig::BToA0;
}

uint32_t MvICCProfile::GetAToBTagForIntent(int intent) { return LutTagForIntent(intent, true); }

uint32_t MvICCProfile::GetBToATagForIntent(int intent) { return LutTagForIntent(intent, false); }

// ---------------------------------------------------------------------------------------
// Digests, text values and the content hash

namespace {

// Feeds one run of the stream, which starts at stream position at, into the digests.
// The profile-ID digest sees the header fields of kIdZeroRanges as zero.
void DigestRun(const uint8_t* bytes, int64_t count, int64_t at, MvMD5Context* id, MvMD5Context* file)
{
    if (file)
        MD5Update(*file, bytes, size_t(count));
    if (!id)
        return;
    // Only the header bytes this run holds are zeroed (kIdZeroRanges end at 100).
    constexpr int64_t kHeaderPart = 100;
    // Number of bytes of this run that lie in the first 100 of the stream; 0 for a run that starts
    // later, which then goes into the digest whole.
    int64_t head = at < kHeaderPart ? std::min(count, kHeaderPart - at) : 0;
    if (head > 0) {
        // The zeroing needs a copy, since the bytes are const and may be a memory stream's own
        // content.
        uint8_t copy[kHeaderPart];
        std::memcpy(copy, bytes, size_t(head));
        for (const ZeroRange& r : kIdZeroRanges) {
            // Cuts the range to the part this run holds. For a run of 20 bytes at 50, the range at
            // 64 gives 64 to 68 and clears copy[14] to copy[17], while the range at 44 gives 50 to
            // 48 and is skipped.
            const int64_t first = std::max<int64_t>(r.first, at);
            const int64_t last = std::min<int64_t>(r.first + r.count, at + head);
            if (first < last)
                std::memset(copy + (first - at), 0, size_t(last - first));
        }
        MD5Update(*id, copy, size_t(head));
    }
    MD5Update(*id, bytes + head, size_t(count - head));
}

}  // namespace

// Hashes from the start of the stream whatever its position was, and leaves it at the end after a
// complete read.
void ComputeProfileDigests(MvStream& stream, uint8_t* profileIdDigest, uint8_t* fileDigest)
{
    stream.Seek(0, MvStream::kFromEnd);
    const int64_t length = stream.Tell();
    stream.Seek(0, MvStream::kFromStart);
    MvMD5Context idContext;
    MvMD5Context fileContext;
    // A null context tells DigestRun to skip that digest, so one pass over the data serves either
    // or both.
    MvMD5Context* id = profileIdDigest ? &idContext : nullptr;
    MvMD5Context* file = fileDigest ? &fileContext : nullptr;
    if (id)
        MD5Init(idContext);
    if (file)
        MD5Init(fileContext);
    if (auto* memory = MvCast<MvBuffer>(&stream)) {
        // A memory stream is hashed in place.
        uint64_t size = 0;
        const char* bytes = memory->GetData(&size);
        if (bytes && size > 0)
            DigestRun(reinterpret_cast<const uint8_t*>(bytes), int64_t(size), 0, id, file);
        memory->Seek(int64_t(size), MvStream::kFromStart);
    } else {
        constexpr int64_t kChunk = 65536;
        std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
        int64_t at = 0;
        while (at < length) {
            int64_t got = 0;
            stream.Read(chunk.get(), std::min(length - at, kChunk), &got);
            // Without this exit a read that delivers nothing would repeat forever, as the position
            // would not advance. The digests then cover the bytes read so far.
            if (got <= 0)
                break;
            DigestRun(chunk.get(), got, at, id, file);
            at += got;
        }
    }
    if (id)
        MD5Final(profileIdDigest, idContext);
    if (file)
        MD5Final(fileDigest, fileContext);
}

void ComputeFileDigests(const MvFileSpec& file, uint8_t* profileIdDigest, uint8_t* fileDigest)
{
    MvFile in(file, MvFile::kModeRead);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    ComputeProfileDigests(in, profileIdDigest, fileDigest);
    in.Close();
}

bool FindTextValue(const MvString& text, const char* key, MvString& out)
{
    // Emptied first, so that a failed search does not leave an old value with the caller.
    out = MvString();
    const int at = text.Find(key);
    if (at <= 0)
        return false;
    const int tab = text.Find('\t', at);
    if (tab < 0)
        return false;
    const int lf = text.Find('\n', tab);
    if (lf < 0 || lf == tab + 1)
        return false;
    // In "x\nCMM:\tMSFT\n" the key is at 2, the tab at 6 and the line feed at 11, so the value is
    // the 11 - 6 - 1 = 4 characters from 7: "MSFT".
    out = text.Mid(tab + 1, lf - tab - 1);
    return true;
}

int32_t GetProfileContentHash(MvICCProfileBasic* profile)
{
    if (!profile)
        return 0;
    uint32_t sum = 0;
    for (uint32_t signature : {MvICCSig::AToB0, MvICCSig::BToA0}) {
        MvICCTag* tag = profile->GetTag(signature, true);
        if (!tag)
            continue;
        const MvICCTagData data = tag->GetData(GetHostByteOrder());
        uint32_t h = 0;
        for (int32_t i = 0; i < data.length; ++i)
            h = h * 37u + data.bytes[i];
        // Two 31-bit values add up to at most 0xFFFFFFFE, so the sum does not wrap, but the signed
        // result can be negative. A missing table adds nothing, and exchanging the two tables
        // gives the same sum.
        sum += h & 0x7FFFFFFFu;
    }
    return int32_t(sum);
}
