/*
 * Keeps the elements of an ICC profile in memory, each object owning its data block without the
 * 8-byte element header and remembering the byte order that block is in. NewICCTag picks the class
 * from the type signature, Read fills the block in file order, and accessors go through GetData or
 * HostData, which swap the block in place when the other order is wanted. Derived SwapByteOrder
 * methods reverse the numbers of their own layout and then call the base version, which merely
 * flips the order label. Setters build a complete new block and replace the old one through
 * SetData, and Write returns the block to file order first.
 */
#include "MvColor/ICC/MvICCTag.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/ICC/MvICCData.h"
#include "MvColor/ICC/MvICCLutTag.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "Mvio/MvStream.h"
#include "Mvio/MvXStream.h"

using namespace MvICCData;

namespace {

constexpr uint32_t Sig(char a, char b, char c, char d) { return MV_FOURCC(a, b, c, d); }

// A 32-bit number of data standing in the given byte order.
uint32_t Load32In(const uint8_t* p, int order)
{
    // Data is either in host order or in big-endian file order, so anything that is not host order
    // is read as big-endian. Swap methods use this to read a count before reversing it.
    return order == GetHostByteOrder() ? LoadHost32(p) : LoadBE32(p);
}

// Reverses whole 32-bit words in place; one to three bytes left over at the end stay as they are.
// A length of 0 does nothing, so a null pointer is fine then.
void SwapWords32(uint8_t* p, int64_t length)
{
    for (int64_t i = 0; i + 4 <= length; i += 4)
        Swap32At(p + i);
}

// The numbers of an mluc body (count, record size, 12-byte records); the UTF-16 strings
// are big-endian in either order and stay.
void SwapMLUCBody(uint8_t* p, int64_t length, int order)
{
    if (length < 4)
        MV_RAISE(InvalidICCTag, nullptr);
    // The count has to be read before it is swapped, since the loop below depends on its real
    // value.
    const uint32_t count = Load32In(p, order);
    // The 64-bit arithmetic keeps a huge count from wrapping past the test. One record needs 8 +
    // 12 = 20 bytes, and even a count of 0 needs the 8 bytes of count and record size. Both checks
    // come before the first swap, so a refused body is left unchanged.
    if (8 + 12 * uint64_t(count) > uint64_t(length))
        MV_RAISE(InvalidICCTag, nullptr);
    Swap32At(p);
    Swap32At(p + 4);
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t* record = p + 8 + 12 * int64_t(k);
        // Language and country are 16-bit codes, followed by the 32-bit byte length and offset of
        // the string.
        Swap16At(record);
        Swap16At(record + 2);
        Swap32At(record + 4);
        Swap32At(record + 8);
    }
}

// Text of a byte run up to its first zero byte.
MvString BoundedText(const uint8_t* p, int64_t max)
{
    // The search stops at max, so a field that is filled to its last byte without a NUL is still
    // read within its bounds.
    const void* zero = std::memchr(p, 0, size_t(max));
    const int64_t n = zero ? static_cast<const uint8_t*>(zero) - p : max;
    return MvString(reinterpret_cast<const char*>(p), int(n));
}

// Cuts text at its first line end, or at maxChars with " ..." appended.
MvString ShortLine(const MvString& text, const char* moreAtBreak, int maxChars, bool longerThanMax)
{
    MvString line = text.ReplaceLineEnds("\n");
    const int lf = line.Find('\n');
    if (lf >= 0)
        return line.Mid(0, lf) + moreAtBreak;
    // longerThanMax is for callers that have already cut the text to maxChars, where the length
    // alone can no longer show that something was dropped.
    if (longerThanMax || line.GetLength() > maxChars)
        return line.Mid(0, maxChars) + " ...";
    return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvICCTag

MV_IMPLEMENT_CLASS(MvICCTag, MvObject)

MvICCTag::MvICCTag(uint32_t signature) : mSignature(signature) {}

MvICCTag::~MvICCTag() { mLength = 0; }

// Makes an independent copy holding its own block in the same byte order. The caller receives the
// reference and has to release it.
MvICCTag* MvICCTag::Clone()
{
    MvICCTag* copy = NewICCTag(mType, mSignature);
    try {
        copy->SetData(mData.get(), mLength, mByteOrder);
    } catch (...) {
        // SetData can raise, for instance when a sequence tag parses what it is given, and the
        // half-made copy would leak without this release.
        copy->Release();
        throw;
    }
    return copy;
}

// Swaps the tag's own block when needed and returns a pointer into it, not a copy. The pointer
// lasts until the data is replaced, and a later call asking for the other order changes the bytes
// behind it.
MvICCTagData MvICCTag::GetData(int order)
{
    if (mByteOrder != order)
        SwapByteOrder();
    return {mLength, mData.get()};
}

// The usual entry for code that reads numbers: checks that at least minLength bytes exist, then
// brings the block to host order. The check comes first, so data that is too short raises here and
// is not swapped.
MvICCTagData MvICCTag::HostData(int64_t minLength)
{
    if (mLength < minLength || (minLength > 0 && !mData))
        MV_RAISE(InvalidICCTag, nullptr);
    return GetData(GetHostByteOrder());
}

// Copies length bytes into a new block; a null data pointer gives a zero-filled block of that
// length, and a length of 0 leaves the tag without a block. The copy is finished before the old
// block goes, so data may point into this tag's own bytes.
void MvICCTag::SetData(const void* data, int32_t length, int order)
{
    if (length < 0)
        MV_RAISE(ArgErr, nullptr);
    std::unique_ptr<uint8_t[]> block;
    if (length > 0) {
        block.reset(new uint8_t[size_t(length)]());
        if (data)
            std::memcpy(block.get(), data, size_t(length));
    }
    AdoptData(std::move(block), length, order);
}

// Takes ownership of the block and records the order its bytes are in, without converting
// anything. Without a block the length becomes 0 whatever was passed.
void MvICCTag::AdoptData(std::unique_ptr<uint8_t[]> data, int32_t length, int order)
{
    mData = std::move(data);
    mLength = mData ? length : 0;
    mByteOrder = order;
    // The element size counts the 8 bytes of type signature and reserved field, which are not part
    // of the block.
    SetSize(uint32_t(mLength) + 8);
}

void MvICCTag::SetSize(uint32_t size)
{
    mSize = size;
    // Number of bytes up to the next multiple of 4. A size of 13 gives 3, since 13 + 3 = 16, and a
    // size of 16 gives 0.
    mPadding = (0u - size) & 3u;
}

// Flips the label and leaves the bytes alone, which is enough for bodies without multi-byte
// numbers. Overriding methods call it last, because they need the old order to read their counts
// and because an exception before it leaves label and bytes in agreement.
void MvICCTag::SwapByteOrder() { mByteOrder = mByteOrder == kICCFileOrder ? GetHostByteOrder() : kICCFileOrder; }

// Expects mSize to hold the size from the tag table already and the stream to stand at the start
// of the element. A size of 30 reads an 8-byte header and 22 bytes of data; a short read raises
// before the old data is replaced.
void MvICCTag::Read(MvStream& stream)
{
    const int32_t length = mSize > 8 ? int32_t(std::min<uint32_t>(mSize - 8, INT32_MAX)) : 0;
    std::unique_ptr<uint8_t[]> block;
    if (length > 0)
        block.reset(new uint8_t[size_t(length)]());
    uint8_t head[8] = {};
    // With a size of 4 to 7 just the type signature is read, and below 4 nothing is, which leaves
    // mType as it was.
    const int64_t headBytes = mSize > 7 ? 8 : (mSize > 3 ? 4 : 0);
    int64_t got = 0;
    if (headBytes > 0) {
        stream.Read(head, headBytes, &got);
        if (got != headBytes)
            MV_RAISE(FormatErr, "tag element ends early");
        mType = LoadBE32(head);
    }
    if (length > 0) {
        stream.Read(block.get(), length, &got);
        if (got != length)
            MV_RAISE(FormatErr, "tag element ends early");
    }
    // AdoptData derives the size from the data length and would turn a size below 8 into 8, so the
    // table's value is saved here and put back afterwards.
    const uint32_t size = mSize;
    AdoptData(std::move(block), length, kICCFileOrder);
    SetSize(size);  // keeps a size below 8 as the table gave it
}

// Writes type, four zero bytes, data and padding, so that the next element starts on a multiple of
// 4. The block stays in file order afterwards, and the next HostData call swaps it back.
void MvICCTag::Write(MvStream& stream)
{
    const MvICCTagData data = GetData(kICCFileOrder);
    uint8_t head[8] = {};
    StoreBE32(head, mType);
    stream.Write(head, 8);
    if (data.length > 0)
        stream.Write(data.bytes, data.length);
    static const uint8_t zeros[4] = {};
    if (mPadding > 0)
        stream.Write(zeros, mPadding);
}

// Writes the 12-byte record of the tag table: signature, offset and size, all big-endian. Offset
// and size must be final by then, as they are written as they stand. The size leaves out the
// padding.
void MvICCTag::WriteEntry(MvStream& stream)
{
    uint8_t entry[12];
    StoreBE32(entry, mSignature);
    StoreBE32(entry + 4, mOffset);
    StoreBE32(entry + 8, mSize);
    stream.Write(entry, 12);
}

void MvICCTag::Dump(MvXStream&) {}

void MvICCTag::SetFromText(const MvString&) {}

MvString MvICCTag::GetText() { return MvString(); }

// Tests whether the type is one that the signature permits; the data itself is not looked at. A
// signature without a rule here passes with any type other than 0, so private tags are accepted.
bool MvICCTag::IsValid() const
{
    const uint32_t s = mSignature;
    const uint32_t t = mType;
    auto any = [t](std::initializer_list<uint32_t> types) {
        return std::find(types.begin(), types.end(), t) != types.end();
    };
    const char c0 = char(s >> 24), c1 = char(s >> 16), c2 = char(s >> 8), c3 = char(s);
    // Covers A2B0 to A2B3 and B2A0 to B2A3 by comparing the letters and the range of the final
    // digit.
    if (((c0 == 'A' && c1 == '2' && c2 == 'B') || (c0 == 'B' && c1 == '2' && c2 == 'A')) && c3 >= '0' && c3 <= '3')
        return any({MvICCSig::LutAtoB, MvICCSig::LutBtoA, MvICCSig::Lut8, MvICCSig::Lut16});
    if ((c0 == 'p' && c1 == 'r' && c2 == 'e' && c3 >= '0' && c3 <= '2') || s == Sig('g', 'a', 'm', 't'))
        return any({MvICCSig::LutBtoA, MvICCSig::Lut8, MvICCSig::Lut16});
    switch (s) {
    case Sig('r', 'X', 'Y', 'Z'): case Sig('g', 'X', 'Y', 'Z'): case Sig('b', 'X', 'Y', 'Z'):
    case Sig('w', 't', 'p', 't'): case Sig('b', 'k', 'p', 't'): case Sig('l', 'u', 'm', 'i'):
        return t == MvICCSig::XYZ;
    case Sig('r', 'T', 'R', 'C'): case Sig('g', 'T', 'R', 'C'): case Sig('b', 'T', 'R', 'C'):
    case Sig('k', 'T', 'R', 'C'):
        return any({MvICCSig::Curve, MvICCSig::Parametric});
    case Sig('d', 'e', 's', 'c'): case Sig('d', 'm', 'n', 'd'): case Sig('d', 'm', 'd', 'd'):
    case Sig('v', 'u', 'e', 'd'):
        return any({MvICCSig::Desc, MvICCSig::MLUC, MvICCSig::CSED});
    case Sig('c', 'p', 'r', 't'): return any({MvICCSig::Text, MvICCSig::MLUC});
    case Sig('t', 'a', 'r', 'g'): return any({MvICCSig::Text, Sig('C', 'G', 'A', 'T')});
    case Sig('s', 'c', 'r', 'd'): return t == MvICCSig::Desc;
    case Sig('c', 'h', 'a', 'd'): return t == MvICCSig::SF32;
    case Sig('c', 'a', 'l', 't'): return t == Sig('d', 't', 'i', 'm');
    case Sig('c', 'l', 'r', 't'): case Sig('c', 'l', 'o', 't'): return t == MvICCSig::ColorantTable;
    case Sig('c', 'l', 'r', 'o'): case Sig('c', 'r', 'd', 'i'): case Sig('b', 'f', 'd', ' '):
    case Sig('m', 'e', 'a', 's'): case Sig('n', 'c', 'l', '2'): case Sig('p', 's', 'e', 'q'):
    case Sig('s', 'c', 'r', 'n'): case Sig('v', 'c', 'g', 't'):
        // For these tags the type signature has the same four characters as the tag signature, so
        // one comparison serves them all.
        return t == s;
    case Sig('p', 's', '2', 'i'): case Sig('p', 's', '2', 's'): case Sig('p', 's', 'd', '0'):
    case Sig('p', 's', 'd', '1'): case Sig('p', 's', 'd', '2'): case Sig('p', 's', 'd', '3'):
        return t == MvICCSig::Data;
    case Sig('t', 'e', 'c', 'h'): return t == Sig('s', 'i', 'g', ' ');
    case 0: return false;
    default: return t != 0;
    }
}

// Creates an empty tag of the class that understands the given type; the caller owns it and fills
// it through Read or SetData. Unknown types get the plain base class, which carries their bytes
// without interpreting them.
MvICCTag* NewICCTag(uint32_t type, uint32_t signature)
{
    // Chromatic adaptation is stored under the general array type sf32, which has no case below,
    // so this tag has to be recognised by its signature before the type is considered.
    if (signature == MvICCSig::Chad)
        return new MvChromaticAdaptationTag(signature);
    switch (type) {
    case MvICCSig::XYZ: return new MvICCXYZTag(signature);
    case MvICCSig::Chad: return new MvChromaticAdaptationTag(signature);
    case MvICCSig::ColorantTable: return new MvColorantTableTag(signature);
    case MvICCSig::CSED: return new MvCSEDTag(signature);
    case MvICCSig::Curve: return new MvICCCurveTag(signature);
    case MvICCSig::Data: return new MvDataTag(signature);
    case MvICCSig::Desc: return new MvICCDescriptionTag(signature);
    case MvICCSig::LutAtoB:
    case MvICCSig::LutBtoA: return new MvICC4LutTag(signature, type);
    case MvICCSig::Lut8:
    case MvICCSig::Lut16: return new MvICCLutTag(signature, type);
    case MvICCSig::MLUC: return new MvICCMLUCTag(signature);
    case MvICCSig::NamedColor2: return new MvNamedColor2TypeTag(signature);
    case MvICCSig::Parametric: return new MvICCParametricCurveTag(signature);
    case MvICCSig::SequenceId: return new MvICCSequenceIdentifierTag(signature);
    case MvICCSig::Text: return new MvICCTextTag(signature);
    case MvICCSig::Vcgt: return new MvICCGammaTag(signature);
    default: return new MvICCTag(signature);
    }
}

// ---------------------------------------------------------------------------------------
// Text codecs

MvString DescToString(MvICCTag& tag)
{
    // Asking for the current order returns the data without a swap. Empty data can then give an
    // empty string, where swapping it would raise.
    MvICCTagData d = tag.GetData(tag.GetByteOrder());
    if (!d.bytes || d.length == 0)
        return MvString();
    if (d.length < 5)
        MV_RAISE(InvalidICCTag, nullptr);
    d = tag.GetData(GetHostByteOrder());
    const int64_t length = d.length;
    const uint32_t n = LoadHost32(d.bytes);
    // The Unicode count only exists when the data reaches past it.
    if (uint64_t(n) + 12 <= uint64_t(length)) {
        // The Unicode count follows the 4-byte ASCII count, n bytes of text and a 4-byte language
        // code. With n = 6 it stands at byte 14 and the units start at byte 18. Unicode is
        // preferred to the ASCII text whenever the count is above 0 and all its units fit.
        const uint32_t u = LoadHost32(d.bytes + n + 8);
        if (u > 0 && uint64_t(n) + 2 * uint64_t(u) + 12 <= uint64_t(length)) {
            MvString text;
            // The UTF-16 units stay big-endian when the tag is swapped, hence the file order here
            // although the counts were read in host order.
            text.SetUnicode(d.bytes + n + 12, int(2 * u), 2, kICCFileOrder);
            return text;
        }
    }
    // A count larger than the data is cut to the bytes that exist behind the count field.
    const int64_t max = std::min<int64_t>(n, length - 4);
    return BoundedText(d.bytes + 4, max).Latin1ToUTF8();
}

// Stores the same text three times: folded to ASCII, as UTF-16 and in the Mac encoding. Characters
// that ASCII cannot hold survive in the Unicode part, which DescToString reads first.
void StringToDesc(MvICCTag& tag, const MvString& text)
{
    const MvString ascii = text.UTF8ToLatin1().FoldToASCII();
    // The ASCII count includes the terminating NUL, so "Red" gives 4.
    const int64_t n = int64_t(ascii.GetLength()) + 1;
    MvArray<char16_t> units;
    text.ToUTF16(units, kICCFileOrder, true, true);
    const int64_t u = units.GetSize();
    const MvString mac = text.UTF8ToMac();
    const int64_t m = std::min<int64_t>(n, 67);
    // ASCII count, ASCII text, language, Unicode count, units, ScriptCode code, count and
    // its fixed 67 bytes: the ICC textDescriptionType body.
    const int64_t length = 4 + n + 8 + 2 * u + 3 + 67;
    if (length > INT32_MAX)
        MV_RAISE(OutOfRange, nullptr);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]());
    uint8_t* p = block.get();
    StoreHost32(p, uint32_t(n));
    // Copies the characters without their NUL, which the zero-filled block already supplies.
    std::memcpy(p + 4, ascii.c_str(), size_t(n - 1));
    uint8_t* q = p + 4 + n;
    StoreHost32(q, 0);
    StoreHost32(q + 4, uint32_t(u));
    if (u > 0)
        std::memcpy(q + 8, units.GetData(), size_t(2 * u));
    q += 8 + 2 * u;
    StoreHost16(q, 0);
    q[2] = uint8_t(m);
    // The Mac text can be shorter than m, so the copy is also limited by its own length; the rest
    // of the 67-byte field stays zero.
    std::memcpy(q + 3, mac.c_str(), size_t(std::min<int64_t>(m, mac.GetLength())));
    tag.SetData(block.get(), int32_t(length), GetHostByteOrder());
}

// Returns the string of the first record, whatever its language; further records are not searched.
MvString MLUCToString(MvICCTag& tag)
{
    MvICCTagData d = tag.GetData(tag.GetByteOrder());
    if (!d.bytes || d.length == 0)
        return MvString();
    if (d.length < 20)
        MV_RAISE(InvalidICCTag, nullptr);
    d = tag.GetData(GetHostByteOrder());
    if (LoadHost32(d.bytes) == 0)
        MV_RAISE(InvalidICCTag, nullptr);
    const uint32_t bytes = LoadHost32(d.bytes + 12);
    const uint32_t offset = LoadHost32(d.bytes + 16);
    // The offset counts from the start of the element, whose 8-byte header is not in the block. An
    // offset of 28 therefore means block byte 20, and one below 8 would point before the block.
    if (offset < 8)
        MV_RAISE(ArgErr, nullptr);
    CheckRange(d.length, int64_t(offset) - 8, bytes);
    MvString text;
    // An odd byte length loses its last byte, because the units are two bytes wide.
    text.SetUnicode(d.bytes + offset - 8, int(bytes & ~1u), 2, kICCFileOrder);
    return text;
}

// Writes a table with a single record. For "Red" the block has 20 + 6 = 26 bytes, the record says
// 6 bytes at offset 28, and the units stay big-endian while the numbers are in host order.
void StringToMLUC(MvICCTag& tag, const MvString& text, uint32_t languageCode)
{
    if (languageCode == 0)
        languageCode = MV_FOURCC('e', 'n', 'U', 'S');
    MvArray<char16_t> units;
    text.ToUTF16(units, kICCFileOrder, false, false);
    const int64_t k = units.GetSize();
    const int64_t length = 20 + 2 * k;
    if (length > INT32_MAX)
        MV_RAISE(OutOfRange, nullptr);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]());
    uint8_t* p = block.get();
    StoreHost32(p, 1);
    StoreHost32(p + 4, 12);
    // The language code packs two letters of language in its upper half and two of country in its
    // lower half, so the default splits into "en" and "US".
    StoreHost16(p + 8, uint16_t(languageCode >> 16));
    StoreHost16(p + 10, uint16_t(languageCode));
    StoreHost32(p + 12, uint32_t(2 * k));
    StoreHost32(p + 16, 28);  // 8-byte element header + 20 bytes of count and record
    if (k > 0)
        std::memcpy(p + 20, units.GetData(), size_t(2 * k));
    tag.SetData(block.get(), int32_t(length), GetHostByteOrder());
}

// Leaves out the last byte as the terminator without looking at it, so data of length 1 gives an
// empty string.
MvString TextToString(MvICCTag& tag)
{
    const MvICCTagData d = tag.GetData(tag.GetByteOrder());
    if (!d.bytes || d.length == 0)
        return MvString();
    return MvString(reinterpret_cast<const char*>(d.bytes), d.length - 1);
}

// The text starts behind the first four bytes and is in the Mac encoding. Data of four bytes or
// fewer counts as empty and does not raise.
MvString CSEDToString(MvICCTag& tag)
{
    const MvICCTagData d = tag.GetData(tag.GetByteOrder());
    if (!d.bytes || d.length <= 4)
        return MvString();
    return BoundedText(d.bytes + 4, d.length - 4).MacToUTF8();
}

namespace {

void SetTextWithNul(MvICCTag& tag, const MvString& text)
{
    // The extra byte stores the terminator that TextToString takes off again. Text holds no
    // multi-byte numbers, so the order passed here affects the label and not the bytes.
    tag.SetData(text.c_str(), text.GetLength() + 1, kICCFileOrder);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Text tags

MV_IMPLEMENT_CLASS(MvICCDescriptionTag, MvICCTag)

MvICCDescriptionTag::MvICCDescriptionTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::Desc); }

// Swaps the ASCII count and, if the data reaches that far, the language code and Unicode count
// behind the text. The counts are found through n, which must be read before its own bytes are
// reversed.
void MvICCDescriptionTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    if (length < 4)
        MV_RAISE(InvalidICCTag, nullptr);
    const uint64_t n = Load32In(p, GetByteOrder());
    if (n + 4 > uint64_t(length))
        MV_RAISE(InvalidICCTag, nullptr);
    Swap32At(p);
    // A body that ends after the ASCII text is accepted, and then there is nothing more to swap.
    if (n + 12 <= uint64_t(length)) {
        Swap32At(p + n + 4);
        Swap32At(p + n + 8);
    }
    MvICCTag::SwapByteOrder();
}

void MvICCDescriptionTag::Dump(MvXStream& stream) { stream.Printf("%s\n", DescToString(*this).c_str()); }

void MvICCDescriptionTag::SetFromText(const MvString& text) { StringToDesc(*this, text); }

MvString MvICCDescriptionTag::GetText() { return DescToString(*this); }

MV_IMPLEMENT_CLASS(MvICCMLUCTag, MvICCTag)

MvICCMLUCTag::MvICCMLUCTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::MLUC); }

void MvICCMLUCTag::SwapByteOrder()
{
    SwapMLUCBody(RawBytes(), RawLength(), GetByteOrder());
    MvICCTag::SwapByteOrder();
}

void MvICCMLUCTag::Dump(MvXStream& stream) { stream.WriteString(MLUCToString(*this)); }

void MvICCMLUCTag::SetFromText(const MvString& text) { StringToMLUC(*this, text); }

MvString MvICCMLUCTag::GetText() { return MLUCToString(*this); }

MV_IMPLEMENT_CLASS(MvICCTextTag, MvICCTag)

MvICCTextTag::MvICCTextTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::Text); }

void MvICCTextTag::Dump(MvXStream& stream)
{
    if (RawLength() > 0)
        stream.WriteString(TextToString(*this));
}

void MvICCTextTag::SetFromText(const MvString& text) { SetTextWithNul(*this, text); }

// Gives a one-line preview built from at most 255 bytes, whereas Dump writes the whole text. A
// dropped line or an overlong text is marked by " ...".
MvString MvICCTextTag::GetText()
{
    const int64_t length = RawLength();
    if (length <= 0 || !RawBytes())
        return MvString();
    const MvString head = BoundedText(RawBytes(), std::min<int64_t>(length, 255));
    // The text has already been cut to 255 bytes here, so the full data length decides whether the
    // mark is added. A single terminator after 255 characters also makes the length 256 and brings
    // the mark.
    return ShortLine(head, " ...", 255, length >= 256);
}

MV_IMPLEMENT_CLASS(MvCSEDTag, MvICCTag)

MvCSEDTag::MvCSEDTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::Text); }

void MvCSEDTag::Dump(MvXStream& stream) { stream.WriteString(CSEDToString(*this)); }

// This type can be read but not set from text.
void MvCSEDTag::SetFromText(const MvString&) { MV_RAISE(UndefProc, nullptr); }

MvString MvCSEDTag::GetText() { return ShortLine(CSEDToString(*this), "", 255, false); }

// ---------------------------------------------------------------------------------------
// Data, chromatic adaptation, XYZ and curves

MV_IMPLEMENT_CLASS(MvDataTag, MvICCTag)

MvDataTag::MvDataTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::Data); }

void MvDataTag::SwapByteOrder()
{
    if (RawLength() < 4)
        MV_RAISE(InvalidICCTag, nullptr);
    // Just the leading 32-bit word is a number; the bytes behind it are passed on in the order
    // they came.
    Swap32At(RawBytes());
    MvICCTag::SwapByteOrder();
}

MV_IMPLEMENT_CLASS(MvChromaticAdaptationTag, MvICCTag)

MvChromaticAdaptationTag::MvChromaticAdaptationTag(uint32_t signature) : MvICCTag(signature)
{
    SetType(MvICCSig::SF32);
}

void MvChromaticAdaptationTag::SwapByteOrder()
{
    SwapWords32(RawBytes(), RawLength());
    MvICCTag::SwapByteOrder();
}

// Reads nine signed 15.16 fixed-point numbers row by row, so i = 5 goes to row 1, column 2. A raw
// value of 0x00010000 is 1.0. The cast to a signed integer keeps negative coefficients negative.
MvMatrix MvChromaticAdaptationTag::GetMatrix()
{
    const MvICCTagData d = HostData(36);
    MvMatrix m(3, 3);
    for (int i = 0; i < 9; ++i)
        m.GetValueRef(i / 3, i % 3) = S15Fixed16ToDouble(int32_t(LoadHost32(d.bytes + 4 * i)));
    return m;
}

void MvChromaticAdaptationTag::Dump(MvXStream& stream)
{
    MvString text;
    stream.WriteString(GetMatrix().ToString(text));
}

MV_IMPLEMENT_CLASS(MvICCXYZTag, MvICCTag)

MvICCXYZTag::MvICCXYZTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::XYZ); }

void MvICCXYZTag::SwapByteOrder()
{
    if (RawLength() < 12)
        MV_RAISE(InvalidICCTag, nullptr);
    SwapWords32(RawBytes(), 12);
    MvICCTag::SwapByteOrder();
}

MvVector MvICCXYZTag::GetXYZ()
{
    const MvICCTagData d = HostData(12);
    MvVector xyz(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i)
        xyz[i] = S15Fixed16ToDouble(int32_t(LoadHost32(d.bytes + 4 * i)));
    return xyz;
}

// Accepts a colour of another type and converts it to XYZ first. The values are stored unscaled as
// 15.16 fixed point, so 1.0 becomes 0x00010000.
void MvICCXYZTag::SetXYZ(const MvVector& color)
{
    const MvVector xyz = color.GetColorType() == MvColorType::XYZ ? color : ColorConvert(MvColorType::XYZ, color);
    if (xyz.GetDim() < 3)
        MV_RAISE(DimMismatch, nullptr);
    uint8_t block[12];
    for (int i = 0; i < 3; ++i)
        StoreHost32(block + 4 * i, uint32_t(DoubleToS15Fixed16(xyz[i])));
    SetData(block, 12, GetHostByteOrder());
}

void MvICCXYZTag::Dump(MvXStream& stream) { stream.WriteString(GetXYZ().ToString()); }

// Takes three unscaled numbers and stores them without dividing by 100, unlike the scaled values
// that GetText shows. A different number of values raises before the tag is changed.
void MvICCXYZTag::SetFromText(const MvString& text)
{
    MvVector xyz;
    xyz.FromString(text);
    if (xyz.GetDim() != 3)
        MV_RAISE(FormatErr, "three XYZ values expected");
    xyz.SetColorType(MvColorType::XYZ);
    SetXYZ(xyz);
}

MvString MvICCXYZTag::GetText()
{
    MvVector xyz = GetXYZ();
    // Media and primary colours are relative to 1.0 and are shown on a scale of 100, while
    // luminance is an absolute value and is shown as stored.
    if (GetSignature() != MvICCSig::Luminance)
        for (int i = 0; i < 3; ++i)
            xyz[i] *= 100.0;
    return MvString("XYZ = ") + MvColors::FormatValues(xyz, nullptr, 0);
}

MV_IMPLEMENT_CLASS(MvICCCurveTag, MvICCTag)

MvICCCurveTag::MvICCCurveTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::Curve); }

void MvICCCurveTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    if (length < 4)
        MV_RAISE(InvalidICCTag, nullptr);
    Swap32At(p);
    // Behind the 32-bit count come 16-bit entries; an odd byte at the end stays where it is. All
    // entries present are swapped, whatever the count says.
    for (int64_t i = 4; i + 2 <= length; i += 2)
        Swap16At(p + i);
    MvICCTag::SwapByteOrder();
}

// Returns the curve points scaled to min..max. A count of 0 gives an empty vector, and a count of
// 1 gives a gamma value to which min and max do not apply: 0x0233 is 563 / 256, about 2.2.
MvVector MvICCCurveTag::GetValues(double min, double max)
{
    if (!RawBytes())
        MV_RAISE(MissingICCTagData, nullptr);
    const MvICCTagData d = HostData(4);
    const uint32_t n = LoadHost32(d.bytes);
    // Bounding the count by the data length first also makes its later conversion to int harmless.
    CheckRange(d.length, 4, 2 * int64_t(n));
    if (n == 1)  // u8Fixed8Number: unsigned, so a gamma of 128 or more stays positive
        return MvVector(1, 0, LoadHost16(d.bytes + 4) / 256.0);
    MvVector values{int(n)};
    double* out = values.GetBuffer();
    for (uint32_t i = 0; i < n; ++i)
        out[i] = UInt16ToDoubleRange(LoadHost16(d.bytes + 4 + 2 * i), min, max);
    return values;
}

void MvICCCurveTag::Dump(MvXStream& stream)
{
    const MvVector values = GetValues(0.0, 1.0);
    for (int i = 0; i < values.GetDim(); ++i)
        stream.Printf("%d\t%.5f\n", i, values[i]);
}

MV_IMPLEMENT_CLASS(MvICCParametricCurveTag, MvICCTag)

MvICCParametricCurveTag::MvICCParametricCurveTag(uint32_t signature) : MvICCTag(signature)
{
    SetType(MvICCSig::Parametric);
}

void MvICCParametricCurveTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    if (length < 2)
        MV_RAISE(InvalidICCTag, nullptr);
    // The function type has 16 bits and is followed by two reserved bytes that are not swapped;
    // the 32-bit parameters start at byte 4.
    Swap16At(p);
    if (length > 4)
        SwapWords32(p + 4, length - 4);
    MvICCTag::SwapByteOrder();
}

// Number of parameters for function types 0 to 4, or -1 for an unknown type, which callers have to
// test before using it as a size.
int MvICCParametricCurveTag::ParameterCount(int functionType)
{
    static constexpr int kCounts[] = {1, 3, 4, 5, 7};  // ICC.1 parametricCurveType
    return functionType >= 0 && functionType <= 4 ? kCounts[functionType] : -1;
}

// The function type decides how many parameters must be there: type 3 has 5, so 20 bytes are
// needed behind the first 4. The checks come before either output is written, so bad data leaves
// both as they were.
void MvICCParametricCurveTag::GetParameters(int& functionType, MvVector& values)
{
    if (!RawBytes())
        MV_RAISE(MissingICCTagData, nullptr);
    const MvICCTagData d = HostData(4);
    const int type = LoadHost16(d.bytes);
    const int count = ParameterCount(type);
    if (count < 0)
        MV_RAISE(ArgErr, nullptr);
    CheckRange(d.length, 4, 4 * int64_t(count));
    values.SetDim(count);
    for (int i = 0; i < count; ++i)
        values[i] = S15Fixed16ToDouble(int32_t(LoadHost32(d.bytes + 4 + 4 * i)));
    functionType = type;
}

void MvICCParametricCurveTag::Dump(MvXStream& stream)
{
    int type = 0;
    MvVector values;
    GetParameters(type, values);
    stream.Printf("Function type: %d\n", type);
    stream.WriteText("Parameters:");
    for (int i = 0; i < values.GetDim(); ++i)
        stream.Printf(" %f", values[i]);
    stream.WriteText("\n");
}

// ---------------------------------------------------------------------------------------
// Colorant table

MV_IMPLEMENT_CLASS(MvColorantTableTag, MvICCTag)

MvColorantTableTag::MvColorantTableTag(uint32_t signature) : MvICCTag(signature)
{
    SetType(MvICCSig::ColorantTable);
    // Four zero bytes form a valid table with a count of 0, so a new tag can be queried at once.
    SetData(nullptr, 4, kICCFileOrder);
}

void MvColorantTableTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    // Without data there is nothing to convert, and the order label keeps its value.
    if (!p)
        return;
    if (length < 4)
        MV_RAISE(InvalidICCTag, nullptr);
    const uint64_t count = Load32In(p, GetByteOrder());
    // An entry takes 38 bytes: a 32-byte name and three 16-bit PCS values. Two colorants therefore
    // need 4 + 76 = 80 bytes, and a count that claims more than the data holds is refused before
    // anything is swapped.
    if (4 + 38 * count > uint64_t(length))
        MV_RAISE(InvalidICCTag, nullptr);
    Swap32At(p);
    for (uint64_t k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            Swap16At(p + 36 + 38 * k + 2 * c);
    MvICCTag::SwapByteOrder();
}

int MvColorantTableTag::GetColorantCount() { return int(LoadHost32(HostData(4).bytes)); }

MvString MvColorantTableTag::GetColorantName(int index)
{
    const MvICCTagData d = HostData(4);
    if (index < 0 || uint32_t(index) >= LoadHost32(d.bytes))
        MV_RAISE(IndexError, nullptr);
    // The count alone is no proof that the entry exists: data supplied in host order has not
    // passed through the test in SwapByteOrder.
    CheckRange(d.length, 4 + 38 * int64_t(index), 32);
    return BoundedText(d.bytes + 4 + 38 * int64_t(index), 32);
}

// Decodes the three values of a colorant. A colorType of 0 means the tag's own connection space,
// and a type that is not a CIE space falls back to Lab.
MvVector MvColorantTableTag::GetColorantPCS(int index, int colorType)
{
    const MvICCTagData d = HostData(4);
    if (index < 0 || uint32_t(index) >= LoadHost32(d.bytes))
        MV_RAISE(IndexError, nullptr);
    CheckRange(d.length, 36 + 38 * int64_t(index), 6);
    int type = colorType ? colorType : mPCSColorType;
    if (!MvColors::IsCIEColorType(type))
        type = MvColorType::Lab;
    unsigned short codes[3];
    for (int c = 0; c < 3; ++c)
        codes[c] = LoadHost16(d.bytes + 36 + 38 * int64_t(index) + 2 * c);
    MvVector pcs(3, type);
    pcs.FromUInt16(codes, MvColors::GetMinVector(type, 2), MvColors::GetMaxVector(type, 2));
    pcs.SetColorType(type);
    return pcs;
}

void MvColorantTableTag::Dump(MvXStream& stream)
{
    const int count = GetColorantCount();
    stream.Printf("Number of colorants: %d\n", count);
    for (int i = 0; i < count; ++i) {
        const MvString name = GetColorantName(i);
        const MvString pcs = MvColors::FormatValues(GetColorantPCS(i, 0), nullptr, 1);
        stream.Printf("%d: %s, %s\n", i, name.c_str(), pcs.c_str());
    }
}

MvString MvColorantTableTag::GetText()
{
    MvString text;
    const int count = GetColorantCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ", ";
        text += GetColorantName(i);
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// Named colours

namespace {

// Layout of the ncl2 body: vendor flag, count, device coordinates, prefix, suffix, then
// the colours (root name, 3 PCS values, n device values).
constexpr int64_t kNamedHead = 76;
// Offsets inside one colour: the PCS values follow the 32-byte root name, and the device values
// follow those three 16-bit numbers, 32 + 6 = 38.
constexpr int64_t kNamedPCS = 32;
constexpr int64_t kNamedDevice = 38;

// Size of one colour with n device channels; four channels give 38 + 8 = 46 bytes.
int64_t NamedEntrySize(int64_t n) { return 38 + 2 * n; }

// PCS bounds of the 16-bit encoding; the version 2 Lab encoding puts 100 at 0xFF00, so
// 0xFFFF stands for 100 x 257/256.
void PCSBounds(int pcsType, MvVector& min, MvVector& max)
{
    min = MvColors::GetMinVector(pcsType, 2);
    max = MvColors::GetMaxVector(pcsType, 2);
    // Just the lightness bound is raised. With it, code 0xFF00 decodes as 65280 / 65535 *
    // 100.390625 = 100.
    if (pcsType == MvColorType::Lab)
        max[0] *= 257.0 / 256.0;
}

MvString TrimmedPatchName(const MvString& name)
{
    // Quotes and spaces at the ends go and inner spaces become underscores, so "Deep Red" turns
    // into Deep_Red.
    return name.Trim("\" ").ReplaceChar(' ', '_');
}

// Bytes of a root name the 32-byte field keeps: up to 31 before its NUL, cut before a
// UTF-8 character that would not fit whole.
constexpr int kMaxNameBytes = 31;
int NameBytes(const MvString& name)
{
    const auto* s = reinterpret_cast<const unsigned char*>(name.c_str());
    int n = std::min(name.GetLength(), kMaxNameBytes);
    // Steps back while the first byte to be dropped lies inside a character. With 30 ASCII letters
    // and one two-byte character, n starts at 31, the second byte of that character, and ends at
    // 30, so the whole character is left out.
    if (n < name.GetLength())
        while (n > 0 && MvUTF8SequenceLength(s[n]) == 0)
            --n;
    return n;
}

}  // namespace

MV_IMPLEMENT_CLASS(MvNamedColor2TypeTag, MvICCTag)

MvNamedColor2TypeTag::MvNamedColor2TypeTag(uint32_t signature) : MvICCTag(signature)
{
    SetType(MvICCSig::NamedColor2);
}

void MvNamedColor2TypeTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    // A body with no room for a colour is left alone, label included; GetNamedColors gives an
    // empty result for the same lengths.
    if (!p || length <= kNamedHead)
        return;
    const int order = GetByteOrder();
    const uint64_t count = Load32In(p + 4, order);
    const uint64_t n = Load32In(p + 8, order);
    // The limit keeps the entry size within reason before it is used in arithmetic and as a
    // divisor.
    if (n > uint64_t(kMaxDeviceCoordinates))
        MV_RAISE(InvalidICCTag, nullptr);
    Swap32At(p + 4);
    Swap32At(p + 8);
    const int64_t entry = NamedEntrySize(int64_t(n));
    // Trusts the count no further than the data goes. With n = 4 and 100 bytes behind the head,
    // 100 / 46 allows 2 whole colours even if the count says 5.
    const int64_t usable = int64_t(std::min<uint64_t>(count, uint64_t((length - kNamedHead) / entry)));
    for (int64_t k = 0; k < usable; ++k) {
        uint8_t* values = p + kNamedHead + k * entry + kNamedPCS;
        // PCS and device values lie directly behind each other, so one loop over 3 + n numbers
        // covers both.
        for (int64_t c = 0; c < 3 + int64_t(n); ++c)
            Swap16At(values + 2 * c);
    }
    MvICCTag::SwapByteOrder();
}

// Decodes names, PCS values and device values into one column per colour. The result is assembled
// in a local object, so out keeps its old contents if bad data raises.
void MvNamedColor2TypeTag::GetNamedColors(MvNamedColors& out)
{
    MvNamedColors result;
    if (!RawBytes() || RawLength() <= kNamedHead) {
        out = result;
        return;
    }
    const MvICCTagData d = GetData(GetHostByteOrder());
    const int64_t length = d.length;
    const uint64_t count = LoadHost32(d.bytes + 4);
    const int64_t f = LoadHost32(d.bytes + 8);
    if (f > kMaxDeviceCoordinates)
        MV_RAISE(InvalidICCTag, nullptr);
    const int64_t entry = NamedEntrySize(f);
    // Uses the same limit as SwapByteOrder, so no entry is read whose numbers were left in the
    // other order.
    const int usable = int(std::min<uint64_t>(count, uint64_t((length - kNamedHead) / entry)));
    const MvString prefix = BoundedText(d.bytes + 12, 32);
    const MvString suffix = BoundedText(d.bytes + 44, 32);

    MvVector pcsMin, pcsMax;
    PCSBounds(mPCSColorType, pcsMin, pcsMax);
    // Without a device space set on the tag, one is chosen from the number of channels in the
    // data. With no channels there is no device matrix at all.
    const int deviceType = mDeviceColorType ? mDeviceColorType : (f > 0 ? MvColors::DeviceColorType(int(f)) : 0);
    const MvVector devMin = f > 0 ? MvColors::GetMinVector(deviceType, 2) : MvVector();
    const MvVector devMax = f > 0 ? MvColors::GetMaxVector(deviceType, 2) : MvVector();
    // Decoding needs a lower and an upper bound per channel, so a colour space with fewer
    // dimensions than the data has channels is refused.
    if (f > 0 && (devMin.GetDim() < f || devMax.GetDim() < f))
        MV_RAISE(InvalidICCTag, nullptr);
    if (f > 0)
        result.device = MvMatrix(int(f), usable, deviceType);
    result.pcs = MvMatrix(3, usable, mPCSColorType);
    result.names.SetSize(usable);
    unsigned short codes[kMaxDeviceCoordinates];
    for (int k = 0; k < usable; ++k) {
        const uint8_t* e = d.bytes + kNamedHead + k * entry;
        const MvString root = BoundedText(e, 32);
        // The prefix and suffix are added only to a root name that is not empty; otherwise the
        // name stays empty and ToColorChart skips it.
        if (!root.IsEmpty())
            result.names[k] = TrimmedPatchName(prefix + root + suffix);
        for (int c = 0; c < 3; ++c)
            codes[c] = LoadHost16(e + kNamedPCS + 2 * c);
        MvVector pcs(3, mPCSColorType);
        pcs.FromUInt16(codes, pcsMin, pcsMax);
        pcs.SetColorType(mPCSColorType);
        result.pcs.SetColumn(k, pcs);
        if (f > 0) {
            for (int c = 0; c < f; ++c)
                codes[c] = LoadHost16(e + kNamedDevice + 2 * c);
            MvVector dev(int(f), deviceType);
            dev.FromUInt16(codes, devMin, devMax);
            dev.SetColorType(deviceType);
            result.device.SetColumn(k, dev);
        }
    }
    out = result;
}

// Rebuilds the whole body from the given colours, converting PCS values to the tag's own space.
// Prefix and suffix stay zero, so each root name carries the complete name, cut to what its field
// can hold.
void MvNamedColor2TypeTag::SetNamedColors(const MvNamedColors& colors)
{
    const MvMatrix& device = colors.device;
    MvMatrix pcs = colors.pcs;
    if (pcs.GetCols() > 0 && pcs.GetColorType() != mPCSColorType)
        pcs = ColorConvert(mPCSColorType, pcs);
    // The two matrices may differ in width; the wider one sets the number of colours. With 5
    // device columns and 3 PCS columns, 5 entries are written.
    const int count = std::max(pcs.GetCols(), device.GetCols());
    const int n = device.GetCols() > 0 ? device.GetRows() : 0;
    if (n > kMaxDeviceCoordinates)
        MV_RAISE(InvalidICCTag, nullptr);
    // A type carried by the device matrix takes precedence over the tag's, and the tag's setting
    // is not updated by it.
    const int deviceType = device.GetColorType() ? device.GetColorType() : mDeviceColorType;
    const int64_t entry = NamedEntrySize(n);
    const int64_t length = kNamedHead + int64_t(count) * entry;
    if (length > INT32_MAX)
        MV_RAISE(OutOfRange, nullptr);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]());
    uint8_t* p = block.get();
    StoreHost32(p + 4, uint32_t(count));
    StoreHost32(p + 8, uint32_t(n));

    MvVector pcsMin, pcsMax;
    PCSBounds(mPCSColorType, pcsMin, pcsMax);
    const MvVector devMin = n > 0 ? MvColors::GetMinVector(deviceType, 2) : MvVector();
    const MvVector devMax = n > 0 ? MvColors::GetMaxVector(deviceType, 2) : MvVector();
    unsigned short codes[kMaxDeviceCoordinates];
    for (int i = 0; i < count; ++i) {
        uint8_t* e = p + kNamedHead + i * entry;
        MvString name = colors.names.GetAt(i, MvString());
        if (name.IsEmpty())
            name = MvString::Format("Color%d", i);
        std::memcpy(e, name.c_str(), size_t(NameBytes(name)));
        MvVector dev;
        if (i < device.GetCols()) {
            dev = device.GetColumn(i);
            dev.SetColorType(deviceType);
            dev.ToUInt16(codes, devMin, devMax);
            for (int c = 0; c < n; ++c)
                StoreHost16(e + kNamedDevice + 2 * c, codes[c]);
        }
        // A colour without a PCS column has a device column, since count is the larger of the two,
        // so its PCS values can be calculated from dev filled just above.
        MvVector color = i < pcs.GetCols() ? pcs.GetColumn(i) : ColorConvert(mPCSColorType, dev);
        color.ToUInt16(codes, pcsMin, pcsMax);
        for (int c = 0; c < 3; ++c)
            StoreHost16(e + kNamedPCS + 2 * c, codes[c]);
    }
    SetData(block.get(), int32_t(length), GetHostByteOrder());
}

// Names are set by patch index, which matches the column index of the data sets added afterwards.
// Patches without a name are left as the chart has them.
void MvNamedColor2TypeTag::ToColorChart(MvColorChart& chart)
{
    MvNamedColors colors;
    GetNamedColors(colors);
    for (int k = 0; k < colors.names.GetSize(); ++k)
        if (!colors.names[k].IsEmpty())
            chart.SetPatchField(MvPatchField::SampleName, k, colors.names[k]);
    const int flags = kMvDataSetReplaceType | kMvDataSetDeriveNames;
    if (colors.device.GetCols() > 0)
        chart.AddDataSet(colors.device, flags);
    if (colors.pcs.GetCols() > 0)
        chart.AddDataSet(colors.pcs, flags);
}

void MvNamedColor2TypeTag::Dump(MvXStream& stream)
{
    MvColorChart chart;
    ToColorChart(chart);
    MvString text;
    stream.WriteString(chart.ToIT8Text(text, 0));
}

// Reads the text as a colour chart and takes the colours from it. Set the colour spaces
// beforehand, because SetFromChart uses them to choose the device data.
void MvNamedColor2TypeTag::SetFromText(const MvString& text)
{
    MvColorChart chart;
    chart.ReadText(text, 0);
    SetFromChart(chart);
}

void MvNamedColor2TypeTag::SetFromChart(const MvColorChart& chart)
{
    MvNamedColors colors;
    // Device values are taken over only when the tag has a device space; otherwise the entries get
    // PCS values alone. Any CIE data set will do, as SetNamedColors converts it.
    if (mDeviceColorType != 0)
        colors.device = chart.GetDataSetByType(mDeviceColorType);
    colors.pcs = chart.GetDataSetByType(MvColorType::CIEClass);
    const int count = std::max(colors.device.GetCols(), colors.pcs.GetCols());
    colors.names.SetSize(count);
    for (int i = 0; i < count; ++i) {
        colors.names[i] = chart.GetPatchField(MvPatchField::SampleName, i);
        // A patch without a sample name falls back to its sample ID, and if that is empty too,
        // SetNamedColors makes up a name such as Color0.
        if (colors.names[i].IsEmpty())
            colors.names[i] = chart.GetPatchField(MvPatchField::SampleId, i);
    }
    SetNamedColors(colors);
}

void MvNamedColor2TypeTag::SetColorSpaces(int deviceType, int pcsType)
{
    // The check concerns the new connection space, whose three channels the entries hold.
    if (MvColors::GetDimension(pcsType) != 3)
        MV_RAISE(ArgErr, nullptr);
    // Stored bytes are not converted. The new spaces change how existing values are decoded, so
    // set them before calling GetNamedColors or SetNamedColors.
    mDeviceColorType = deviceType;
    mPCSColorType = pcsType;
}

// ---------------------------------------------------------------------------------------
// Video card gamma

MV_IMPLEMENT_CLASS(MvICCGammaTag, MvICCTag)

MvICCGammaTag::MvICCGammaTag(uint32_t signature) : MvICCTag(signature) { SetType(MvICCSig::Vcgt); }

// ---------------------------------------------------------------------------------------
// Profile sequence identifier

MV_IMPLEMENT_CLASS(MvICCSequenceIdentifierTag, MvICCTag)

MvICCSequenceIdentifierTag::MvICCSequenceIdentifierTag(uint32_t signature) : MvICCTag(signature)
{
    SetType(MvICCSig::SequenceId);
    // Four zero bytes are a sequence with no entries, which Parse accepts; a tag with no data at
    // all would make it raise.
    MvICCTag::SetData(nullptr, 4, kICCFileOrder);
    Parse();
}

MvICCSequenceIdentifierTag::~MvICCSequenceIdentifierTag() = default;

// Replaces the bytes and then rebuilds the entries from them, so both views agree.
void MvICCSequenceIdentifierTag::SetData(const void* data, int32_t length, int order)
{
    MvICCTag::SetData(data, length, order);
    Parse();
}

void MvICCSequenceIdentifierTag::Read(MvStream& stream)
{
    MvICCTag::Read(stream);
    // The base Read stores its block directly and does not pass through SetData, so the entries
    // have to be rebuilt here.
    Parse();
}

// Swaps the count, the table of offsets and sizes, and inside each entry the type signature and
// mluc body. The 16-byte profile ID is a byte string and stays.
void MvICCSequenceIdentifierTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    if (length < 4)
        MV_RAISE(InvalidICCTag, nullptr);
    const int order = GetByteOrder();
    const uint32_t count = Load32In(p, order);
    // Below this limit the 32-bit index arithmetic, 8 + 8 * i, cannot overflow.
    if (count >= (1u << 28))
        MV_RAISE(ArgErr, nullptr);
    if (4 + 8 * uint64_t(count) > uint64_t(length))
        MV_RAISE(InvalidICCTag, nullptr);
    // Check every entry before the first byte moves, so a failure leaves the data whole.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t e = Load32In(p + 4 + 8 * i, order);
        const uint32_t s = Load32In(p + 8 + 8 * i, order);
        // Offsets include the 8-byte element header, and an entry holds at least 24 bytes: 16 of
        // profile ID and 8 of embedded type header.
        if (e < 8 || s < 24)
            MV_RAISE(ArgErr, nullptr);
        CheckRange(length, int64_t(e) - 8, s);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t e = int64_t(Load32In(p + 4 + 8 * i, order)) - 8;
        const int64_t s = Load32In(p + 8 + 8 * i, order);
        Swap32At(p + e + 16);
        SwapMLUCBody(p + e + 24, s - 24, order);
    }
    // Count and table come last, because the loop above still reads its offsets and sizes in the
    // old order.
    Swap32At(p);
    SwapWords32(p + 4, 8 * int64_t(count));
    MvICCTag::SwapByteOrder();
}

// The entry keeps its reference, so the pointer is borrowed. Edits to the description reach this
// tag's bytes when UpdateData next runs, which AddEntry and Clear do.
MvICCMLUCTag* MvICCSequenceIdentifierTag::GetEntryDescription(int index) const
{
    if (index < 0 || index >= mCount)
        MV_RAISE(IndexError, nullptr);
    return mEntries[index].description.Get();
}

// Appends an entry with a zero profile ID and the text as an English mluc description, then
// rewrites the data. The description is complete before it is stored and counted, so a failed
// conversion adds no entry.
void MvICCSequenceIdentifierTag::AddEntry(const MvString& text)
{
    if (mCount >= kMaxEntries)
        MV_RAISE(InvalidICCTag, nullptr);
    Entry& entry = mEntries[mCount];
    std::memset(entry.profileID, 0, sizeof entry.profileID);
    MvObjectPtr<MvICCMLUCTag> description;
    description.Adopt(new MvICCMLUCTag(MvICCSig::SequenceId));
    StringToMLUC(*description, text, 0);
    entry.description = std::move(description);
    ++mCount;
    UpdateData();
}

void MvICCSequenceIdentifierTag::Clear()
{
    for (int i = 0; i < mCount; ++i)
        mEntries[i].description = nullptr;
    mCount = 0;
    UpdateData();
}

// Rebuilds mEntries from the bytes, dropping the old descriptions first. It also brings the block
// to host order, and the descriptions are therefore filled in host order too.
void MvICCSequenceIdentifierTag::Parse()
{
    for (int i = 0; i < kMaxEntries; ++i)
        mEntries[i].description = nullptr;
    mCount = 0;
    if (RawLength() < 4 || !RawBytes())
        MV_RAISE(InvalidICCTag, nullptr);
    // The table has room for kMaxEntries; a longer sequence is refused before any entry.
    if (Load32In(RawBytes(), GetByteOrder()) > uint32_t(kMaxEntries))
        MV_RAISE(InvalidICCTag, nullptr);
    const MvICCTagData d = HostData(4);
    const int64_t length = d.length;
    const uint32_t count = LoadHost32(d.bytes);
    if (count == 0)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        CheckRange(length, 4 + 8 * int64_t(i), 8);
        const int64_t e = int64_t(LoadHost32(d.bytes + 4 + 8 * i)) - 8;
        const int64_t s = LoadHost32(d.bytes + 8 + 8 * i);
        if (e < 0 || s < 24)
            MV_RAISE(ArgErr, nullptr);
        CheckRange(length, e, 16);
        CheckRange(length, e, s);
        Entry& entry = mEntries[i];
        std::memcpy(entry.profileID, d.bytes + e, 16);
        MvObjectPtr<MvICCMLUCTag> description;
        description.Adopt(new MvICCMLUCTag(MvICCSig::SequenceId));
        // The first 24 bytes of an entry are its ID and embedded type header, so the description
        // receives just the mluc body behind them.
        description->SetData(d.bytes + e + 24, int32_t(s - 24), GetByteOrder());
        entry.description = std::move(description);
        // Counting up after each finished entry means that mCount covers complete entries only,
        // should a later one raise.
        mCount = int32_t(i) + 1;
    }
}

// The reverse of Parse: lays out the bytes from mEntries. For one entry with a 26-byte description
// the block has 4 + 8 + 24 + 28 = 64 bytes, the entry starts at byte 12, and the table says offset
// 20 and size 50.
void MvICCSequenceIdentifierTag::UpdateData()
{
    int64_t length = 4 + 8 * int64_t(mCount);
    for (int i = 0; i < mCount; ++i) {
        if (!mEntries[i].description)
            MV_RAISE(PtrInvalid, nullptr);
        // Rounds the description up to a multiple of 4 so that the next entry is aligned; the size
        // in the table leaves this padding out.
        length += 24 + ((int64_t(mEntries[i].description->GetData(GetHostByteOrder()).length) + 3) & ~int64_t(3));
    }
    if (length > INT32_MAX)
        MV_RAISE(OutOfRange, nullptr);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]());
    uint8_t* p = block.get();
    StoreHost32(p, uint32_t(mCount));
    int64_t at = 4 + 8 * int64_t(mCount);
    for (int i = 0; i < mCount; ++i) {
        MvICCMLUCTag& description = *mEntries[i].description;
        const MvICCTagData d = description.GetData(GetHostByteOrder());
        StoreHost32(p + 4 + 8 * i, uint32_t(at + 8));
        StoreHost32(p + 8 + 8 * i, uint32_t(24 + d.length));
        std::memcpy(p + at, mEntries[i].profileID, 16);
        StoreHost32(p + at + 16, description.GetType());
        if (d.length > 0)
            std::memcpy(p + at + 24, d.bytes, size_t(d.length));
        at += 24 + ((int64_t(d.length) + 3) & ~int64_t(3));
    }
    // Calls the base version on purpose: the override would run Parse and replace the entries
    // these bytes were just made from.
    MvICCTag::SetData(block.get(), int32_t(length), GetHostByteOrder());
}

void MvICCSequenceIdentifierTag::Dump(MvXStream& stream)
{
    stream.Printf("Number of profiles identifiers: %d\n", mCount);
    for (int i = 0; i < mCount; ++i) {
        stream.WriteText("id: ");
        // Prints the 16 bytes of the ID as 32 hexadecimal digits.
        for (uint8_t b : mEntries[i].profileID)
            stream.Printf("%02x", b);
        stream.WriteText("\n");
        if (mEntries[i].description) {
            stream.WriteText("description: ");
            mEntries[i].description->Dump(stream);
        }
        stream.WriteText("\n");
    }
}
