// PDF values: construction and sharing of bodies, resolution through the document, the
// typed getters and the accessors of arrays, dictionaries, strings and streams.
#include "MvPDF/PDFObj.h"

#include <cmath>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"

namespace {

constexpr PDFObjKind KindOf(uint32_t flags) { return PDFObjKind((flags & PDFObj::kKindMask) >> PDFObj::kKindShift); }
// Leaves every bit outside the kind field zero, so the factories can OR in a generation number or
// the solidus bit.
constexpr uint32_t FlagsOf(PDFObjKind kind) { return uint32_t(kind) << PDFObj::kKindShift; }
constexpr bool IsCompositeKind(PDFObjKind k) { return k >= pdfString && k <= pdfStream; }

// Handed out by reference from GetNull, so all callers share this one object.
const PDFObj gNull;

[[noreturn]] void RaiseNoDocument() { MV_RAISE(PtrInvalid, "reference without document"); }

// x + 0.5 truncated toward zero; a result outside the target range, and NaN, give the
// smallest value of the range. The bounds are exact doubles (powers of two).
int32_t RoundToInt32(double x)
{
    // 2.5 becomes 3.0 and gives 3; -2.7 becomes -2.2 and gives -2.
    const double t = x + 0.5;
    // Written as a negated range so that NaN, for which both comparisons are false, takes this
    // branch too. The test has to come before the cast, because converting an out-of-range double
    // to an integer is undefined in C++. The lower bound lies one below INT32_MIN, as
    // -2147483648.5 still truncates into the range.
    if (!(t > -2147483649.0 && t < 2147483648.0))
        return INT32_MIN;
    return int32_t(t);
}

int64_t RoundToInt64(double x)
{
    const double t = x + 0.5;
    // The lower bound is inclusive here, unlike in the 32-bit version: doubles of this size are at
    // least 1024 apart, so -2^63 - 1 does not exist as a double and no fraction is left to cut
    // off.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        return INT64_MIN;
    return int64_t(t);
}

// The PDFDocEncoding code points of the bytes 0x18 to 0x1F, 0x80 to 0x9F and 0xA0 to
// 0xAD whose code point differs from the byte; 0 leaves the byte as it is. Undefined
// bytes (0x7F, 0x9F, 0xAD) read as "?". Source: ISO 32000-1, Annex D.
constexpr char16_t kDocEncoding18[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
// Indexed by the byte minus 0x80: 0x99 picks entry 25, U+017D.
constexpr char16_t kDocEncoding80[32] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
    0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02,
    0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, u'?'};

char32_t DocEncodingToUnicode(uint8_t b)
{
    if (b == 0x16)
        return 0x17;
    if (b >= 0x18 && b <= 0x1F)
        return kDocEncoding18[b - 0x18];
    // 0xAD has to be caught before the final return, which would pass it through as U+00AD.
    if (b == 0x7F || b == 0xAD)
        return U'?';
    if (b >= 0x80 && b <= 0x9F)
        return kDocEncoding80[b - 0x80];
    // 0xA0 lies one past the end of the table, so it needs a test of its own.
    if (b == 0xA0)
        return 0x20AC;
    // The remaining bytes are their own code points: 0x41 stays U+0041 and 0xE9 stays U+00E9.
    return b;
}

// Expects a code point up to 0x10FFFF and does not check it; both decoders in this file stay
// within that. U+20AC takes the three-byte branch: 0xE0 | 0x02, 0x80 | 0x02 and 0x80 | 0x2C, that
// is E2 82 AC.
void AppendUTF8(MvString& out, char32_t c)
{
    char buffer[4];
    int n;
    if (c < 0x80) {
        buffer[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        buffer[0] = char(0xC0 | (c >> 6));
        buffer[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        buffer[0] = char(0xE0 | (c >> 12));
        buffer[1] = char(0x80 | ((c >> 6) & 0x3F));
        buffer[2] = char(0x80 | (c & 0x3F));
        n = 3;
    } else {
        buffer[0] = char(0xF0 | (c >> 18));
        buffer[1] = char(0x80 | ((c >> 12) & 0x3F));
        buffer[2] = char(0x80 | ((c >> 6) & 0x3F));
        buffer[3] = char(0x80 | (c & 0x3F));
        n = 4;
    }
    out.Append(buffer, n);
}

// UTF-16 after its byte-order mark, surrogate pairs joined; a lone surrogate becomes
// U+FFFD, so the text is valid UTF-8. A zero unit or an odd last byte ends the text.
void DecodeUTF16(MvString& out, const uint8_t* bytes, int n)
{
    // The caller has already matched both mark bytes, so the first one alone settles the byte
    // order.
    const bool bigEndian = bytes[0] == 0xFE;
    // Reads bytes i and i + 1, so each use must first make sure that i + 1 is below n.
    auto unitAt = [&](int i) {
        return bigEndian ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t((bytes[i + 1] << 8) | bytes[i]);
    };
    for (int i = 2; i + 1 < n; i += 2) {
        const char16_t u = unitAt(i);
        if (u == 0)
            break;
        char32_t c = u;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate at the very end has no partner to read; the zero used instead fails
            // the range test below and leads to U+FFFD.
            const char16_t low = i + 3 < n ? unitAt(i + 2) : char16_t(0);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For D83D DE00: 0x3D << 10 is 0xF400, and with 0x200 and 0x10000 added the result
                // is U+1F600.
                c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                // Steps over the low half, which would otherwise be read again as a lone
                // surrogate.
                i += 2;
            } else {
                // Only the high unit is replaced; the unit after it is decoded by itself in the
                // next round and is not lost.
                c = 0xFFFD;
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUTF8(out, c);
    }
}

}  // namespace

// The message is the code, followed by a space and the text if there is one. The function always
// throws, which is why GetDictEntryOfKind can end on a call to it without returning a value.
void ThrowPDFError(int code, const MvString& text, const char* file, int line)
{
    MvString message = MvString::Format("%d", code);
    if (!text.IsEmpty()) {
        message += " ";
        message += text;
    }
    throw MvError(MvErr::PDFError, message, file, line, kMvErrNoStackTrace);
}

// Takes the new reference before dropping the old one. In a self-assignment, or when both values
// share a body, releasing first could free the very body that is about to be stored.
PDFObj& PDFObj::operator=(const PDFObj& other)
{
    other.AddBodyRef();
    ReleaseBody();
    mFlags = other.mFlags;
    mDocument = other.mDocument;
    mPayload = other.mPayload;
    return *this;
}

// Hands the body reference over without counting it. The source is then cleared so that the one
// reference cannot be released a second time through it.
PDFObj& PDFObj::operator=(PDFObj&& other) noexcept
{
    // Without this test a self-move would release the body and wipe the value.
    if (this != &other) {
        ReleaseBody();
        mFlags = other.mFlags;
        mDocument = other.mDocument;
        mPayload = other.mPayload;
        other.mFlags = 0;
        other.mDocument = nullptr;
        other.mPayload = 0;
    }
    return *this;
}

// Const because the count is kept by the body, not by this value; copy assignment calls it on its
// const source.
void PDFObj::AddBodyRef() const
{
    if (PDFComplexObject* body = GetBody())
        body->AddRef();
}

// Leaves the payload as it was. The caller must overwrite it at once, as both assignments do,
// since the body may be gone after this.
void PDFObj::ReleaseBody()
{
    if (PDFComplexObject* body = GetBody())
        body->Release();
}

const PDFObj& PDFObj::GetNull() { return gNull; }

// The generation goes into the low 16 flag bits, the object number into the low half of the
// payload. The step through uint32_t keeps a negative number from filling the upper half;
// GetObjNum turns it back.
PDFObj PDFObj::MakeRef(PDFDoc* doc, int32_t n, int gen)
{
    return PDFObj(FlagsOf(pdfRef) | (uint32_t(gen) & 0xFFFFu), doc, uint64_t(uint32_t(n)));
}

// Stores the pointer, not the text, so the name must be an interned one: IsName and SamePayload
// compare addresses.
PDFObj PDFObj::MakeName(PDFName name, bool solidus)
{
    if (!name)
        MV_PDF_RAISE_OBJ(pdfErrBadParm, "pdfErrBadParm", PDFErrorAt::kMakeName);
    return PDFObj(FlagsOf(pdfName) | (solidus ? kSolidusBit : 0u), nullptr, std::bit_cast<uint64_t>(name));
}

// The body is cast to its base class before its address is stored, because GetBody hands it out as
// a PDFComplexObject*. The value has no document, so its keys go unchecked and Duplicate raises
// while that is so; the same holds for the other factories of composite values.
PDFObj PDFObj::MakeString(const MvArray<char>& bytes)
{
    return PDFObj(FlagsOf(pdfString), nullptr, std::bit_cast<uint64_t>(static_cast<PDFComplexObject*>(new PDFString(bytes))));
}

PDFObj PDFObj::MakeArray(int growStep)
{
    return PDFObj(FlagsOf(pdfArray), nullptr, std::bit_cast<uint64_t>(static_cast<PDFComplexObject*>(new PDFArray(growStep))));
}

PDFObj PDFObj::MakeDict(int sizeHint, bool sorted)
{
    return PDFObj(FlagsOf(pdfDict), nullptr,
        std::bit_cast<uint64_t>(static_cast<PDFComplexObject*>(new PDFDict(sizeHint, sorted))));
}

// The value holds the new body before Init runs, so the body already has an owner if Init throws.
PDFObj PDFObj::MakeStream(
    MvStream* source, bool takeOver, int64_t offset, bool encoded, const PDFObj& dict, bool copyToMemory)
{
    PDFObj v(FlagsOf(pdfStream), nullptr, std::bit_cast<uint64_t>(static_cast<PDFComplexObject*>(new PDFStream)));
    static_cast<PDFStream*>(v.GetBody())->Init(source, takeOver, offset, encoded, dict, copyToMemory);
    return v;
}

// The five-bit field receives decimals + 1: 2 is stored as 3, and -1 as 0, the state that SetReal
// goes back to when it clears the field.
PDFObj PDFObj::MakeReal(double x, int decimals)
{
    PDFObj v(x);
    v.mFlags |= (uint32_t(decimals + 1) & 0x1Fu) << kPrecisionShift;
    return v;
}

// Reads the five bits as a signed number: 0 to 15 stand for themselves, 16 to 31 for -16 to -1.
// The result is the field as stored, so a real made with 2 decimals answers 3.
int PDFObj::GetPrecision() const
{
    const int field = int((mFlags & kPrecisionMask) >> kPrecisionShift);
    return field >= 16 ? field - 32 : field;
}

// Reads the reference itself without resolving it; every other kind raises.
int32_t PDFObj::GetObjNum() const
{
    if (!IsRef())
        MV_PDF_RAISE_OBJ(pdfErrInvalidObj, "pdfErrInvalidObj", PDFErrorAt::kGetObjNum);
    return int32_t(uint32_t(mPayload));
}

int PDFObj::GetGenNum() const
{
    if (!IsRef())
        MV_PDF_RAISE_OBJ(pdfErrInvalidObj, "pdfErrInvalidObj", PDFErrorAt::kGetGenNum);
    // Sign-extends the 16 bits: a generation of -1 is stored as 0xFFFF and comes back as -1.
    return int(int16_t(uint16_t(mFlags & 0xFFFFu)));
}

// Looks only at the kind of the other value, so the caller must already know that both kinds
// agree; against a null the answer is true whatever this value holds. Strings, arrays,
// dictionaries and streams match only when they share one body, not when two bodies have equal
// contents.
bool PDFObj::SamePayload(const PDFObj& other) const
{
    switch (other.GetRawKind()) {
    case pdfNull:
        return true;
    case pdfInt:
    case pdfName:
    case pdfString:
    case pdfDict:
    case pdfArray:
    case pdfStream:
        return mPayload == other.mPayload;
    case pdfReal:
        // Compared as numbers, not as bits: 0.0 equals -0.0, and NaN does not equal itself.
        return std::bit_cast<double>(mPayload) == std::bit_cast<double>(other.mPayload);
    case pdfBool:
        return uint8_t(mPayload) == uint8_t(other.mPayload);
    case pdfRef:
        // Only the object number counts; generation and document take no part.
        return uint32_t(mPayload) == uint32_t(other.mPayload);
    }
    MV_RAISE(ArgErr, "SamePayload: unknown kind");
}

// Goes one step, so the result may be a reference again. The payload is taken for an object number
// without looking at the kind, so callers must first know that this is a reference.
PDFObj PDFObj::Resolve() const
{
    if (!mDocument)
        RaiseNoDocument();
    return mDocument->GetObject(int32_t(uint32_t(mPayload)));
}

// Looks through one reference only: a reference to a reference answers pdfRef, whereas the typed
// getters follow the chain further.
PDFObjKind PDFObj::GetKind() const
{
    if (!IsRef())
        return GetRawKind();
    return Resolve().GetRawKind();
}

bool PDFObj::IsNull() const { return GetKind() == pdfNull; }

// The typed getters follow chains of references; a chain that returns to itself would
// never end, so its length is bounded.
namespace {
constexpr int kMaxReferenceChain = 64;

// Resolves at most 64 times, once before the loop and up to 63 times inside it, and raises if the
// value is still a reference then. The getter is thus called on a direct value and re-enters
// itself only once.
template <class Getter>
auto FollowReferences(const PDFObj& start, Getter get)
{
    PDFObj v = start.Resolve();
    for (int step = 1; v.IsRef(); ++step) {
        if (step >= kMaxReferenceChain)
            MV_PDF_RAISE(pdfErrSyntax, "Reference chain too long");
        v = v.Resolve();
    }
    return get(v);
}
}  // namespace

bool PDFObj::GetBool() const
{
    switch (GetRawKind()) {
    case pdfBool:
        return uint8_t(mPayload) != 0;
    case pdfRef:
        return FollowReferences(*this, [](const PDFObj& v) { return v.GetBool(); });
    default:
        MV_PDF_RAISE_OBJ(pdfErrExpectedBoolean, "pdfErrExpectedBoolean", PDFErrorAt::kGetBool);
    }
}

// An int gives its low 32 bits, so 4294967301, which is 2^32 + 5, reads as 5; GetInt64 returns it
// whole. Reals are rounded.
int32_t PDFObj::GetInt() const
{
    switch (GetRawKind()) {
    case pdfInt:
        return int32_t(uint32_t(mPayload));
    case pdfReal:
        return RoundToInt32(std::bit_cast<double>(mPayload));
    case pdfRef:
        return FollowReferences(*this, [](const PDFObj& v) { return v.GetInt(); });
    default:
        MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kGetInt);
    }
}

int64_t PDFObj::GetInt64() const
{
    switch (GetRawKind()) {
    case pdfInt:
        return int64_t(mPayload);
    case pdfReal:
        return RoundToInt64(std::bit_cast<double>(mPayload));
    case pdfRef:
        return FollowReferences(*this, [](const PDFObj& v) { return v.GetInt64(); });
    default:
        MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kGetInt64);
    }
}

// Integers beyond 2^53 in magnitude may come back rounded, as a double holds only 53 significant
// bits.
double PDFObj::GetReal() const
{
    switch (GetRawKind()) {
    case pdfInt:
        return double(int64_t(mPayload));
    case pdfReal:
        return std::bit_cast<double>(mPayload);
    case pdfRef:
        return FollowReferences(*this, [](const PDFObj& v) { return v.GetReal(); });
    default:
        MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kGetReal);
    }
}

// Gives the interned pointer, not a copy, so a name from a document's own table is valid only as
// long as that table's context.
PDFName PDFObj::GetName() const
{
    switch (GetRawKind()) {
    case pdfName:
        return std::bit_cast<PDFName>(mPayload);
    case pdfRef:
        return FollowReferences(*this, [](const PDFObj& v) { return v.GetName(); });
    default:
        MV_PDF_RAISE_OBJ(pdfErrExpectedName, "pdfErrExpectedName", PDFErrorAt::kGetName);
    }
}

// Resolves one reference at most. The returned value shares the body and keeps it alive, which is
// why the accessors below hold it in a local variable while they work with the raw body pointer.
PDFObj PDFObj::GetAs(PDFObjKind expected) const
{
    PDFObj result = IsRef() ? Resolve() : *this;
    const PDFObjKind kind = result.GetRawKind();
    if (kind == expected)
        return result;
    // This is what lets the dictionary accessors work directly on a stream: they get its
    // dictionary.
    if (kind == pdfStream && expected == pdfDict) {
        auto* body = static_cast<PDFStream*>(result.GetBody());
        if (!body)
            MV_PDF_RAISE_OBJ(pdfErrBadParm, "pdfErrBadParm", PDFErrorAt::kStreamDict);
        // A stream made in memory may name its dictionary by reference: one more step.
        const PDFObj& dict = body->GetDictionary();
        if (dict.IsRef()) {
            PDFObj resolved = dict.Resolve();
            if (resolved.GetRawKind() != pdfDict)
                resolved.ThrowExpected(pdfDict);
            return resolved;
        }
        // The dictionary lives inside the stream body; returning makes a copy while result still
        // holds that body.
        return dict;
    }
    result.ThrowExpected(expected);
}

// In these four tests the kind is compared first, so a value of another kind answers false where
// the getter would raise.
bool PDFObj::IsBool(bool b) const { return GetKind() == pdfBool && GetBool() == b; }
// A real does not match even when its value is whole: 3.0 is not IsInt(3).
bool PDFObj::IsInt(int32_t n) const { return GetKind() == pdfInt && GetInt() == n; }
bool PDFObj::IsInt64(int64_t n) const { return GetKind() == pdfInt && GetInt64() == n; }
// A pointer comparison, so the argument must be an interned name.
bool PDFObj::IsName(PDFName name) const { return GetKind() == pdfName && GetName() == name; }

const char* PDFObj::KindName(int kind)
{
    switch (kind) {
    case pdfNull:
        return "null";
    case pdfInt:
        return "int";
    case pdfReal:
        return "real";
    case pdfBool:
        return "bool";
    case pdfName:
        return "name";
    case pdfString:
        return "string";
    case pdfDict:
        return "dict";
    case pdfArray:
        return "array";
    case pdfStream:
        return "stream";
    case pdfRef:
        return "ref";
    default:
        return "?";
    }
}

void PDFObj::ThrowExpected(PDFObjKind expected) const
{
    int code;
    switch (expected) {
    case pdfNull:
        code = pdfErrExpectedNull;
        break;
    case pdfInt:
    case pdfReal:
        code = pdfErrExpectedNumber;
        break;
    case pdfBool:
        code = pdfErrExpectedBoolean;
        break;
    case pdfName:
        code = pdfErrExpectedName;
        break;
    case pdfString:
        code = pdfErrExpectedString;
        break;
    case pdfDict:
        code = pdfErrExpectedDict;
        break;
    case pdfArray:
        code = pdfErrExpectedArray;
        break;
    case pdfStream:
        code = pdfErrExpectedStream;
        break;
    default:
        code = pdfErrInvalidObj;
        break;
    }
    ThrowPDFError(code, MvString::Format("expected %s, not %s", KindName(expected), KindName(GetKind())), nullptr, 0);
}

// The number is stored in this value itself, so copies made earlier keep theirs. A reference is
// not followed but raises.
void PDFObj::SetInt(int64_t n)
{
    if (GetRawKind() != pdfInt)
        MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kSetInt);
    mPayload = uint64_t(n);
}

void PDFObj::SetReal(double x)
{
    if (GetRawKind() != pdfReal)
        MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kSetReal);
    // Setting an equal number returns early and so keeps the precision; a different number clears
    // it below, because the field described the old one.
    if (x == std::bit_cast<double>(mPayload))
        return;
    mPayload = std::bit_cast<uint64_t>(x);
    mFlags &= ~kPrecisionMask;
}

// Const because the mark is kept by the document under the object number. A direct value has no
// such number and is ignored.
void PDFObj::SetModified(bool on) const
{
    if (!IsRef())
        return;
    if (!mDocument)
        RaiseNoDocument();
    mDocument->SetObjectModified(int32_t(uint32_t(mPayload)), on);
}

// A value without a body holds its whole content itself, so a plain copy is already a duplicate.
PDFObj PDFObj::Duplicate(bool optionA, bool optionB) const
{
    if (!IsComposite())
        return *this;
    if (!mDocument)
        MV_RAISE(PtrInvalid, "Duplicate: value without document");
    // The options travel as bits: optionA adds 1, optionB adds 2, both together give 3.
    return mDocument->CopyObject(*this, int(optionA) + 2 * int(optionB));
}

// Arrays.

int PDFObj::GetArraySize() const
{
    const PDFObj a = GetAs(pdfArray);
    const auto* body = static_cast<PDFArray*>(a.GetBody());
    return body ? body->GetCount() : 0;
}

// The item comes back as stored; a reference in the array is not resolved.
PDFObj PDFObj::GetArrayItem(int i) const
{
    const PDFObj a = GetAs(pdfArray);
    const auto* body = static_cast<PDFArray*>(a.GetBody());
    return body ? body->GetAt(i) : PDFObj();
}

// Const because this value is only a handle: the write goes into the body and shows in every value
// that shares it. The same is true of the other const setters for arrays, dictionaries and
// strings.
void PDFObj::SetArrayItem(int i, const PDFObj& v) const
{
    const PDFObj a = GetAs(pdfArray);
    static_cast<PDFArray*>(a.GetBody())->SetAt(i, v);
}

void PDFObj::AppendArrayItem(const PDFObj& v) const
{
    const PDFObj a = GetAs(pdfArray);
    static_cast<PDFArray*>(a.GetBody())->Items().Append(v);
}

// Dictionaries.

PDFDict* PDFObj::DictBody(const PDFObj& resolved) const { return static_cast<PDFDict*>(resolved.GetBody()); }

// The dictionary methods that take a key call this before they resolve anything. A value without a
// document skips the check.
void PDFObj::CheckKey(PDFName key) const
{
    if (mDocument)
        mDocument->CheckName(key, true);
}

// An entry that is a reference is returned as the reference. Streams are accepted too and answer
// from their dictionary.
PDFObj PDFObj::GetDictEntry(PDFName key) const
{
    CheckKey(key);
    const PDFObj d = GetAs(pdfDict);
    return DictBody(d)->Get(key);
}

// The kind is judged through one reference, but the entry itself is returned: a reference to an
// object of the right kind comes back as a reference.
PDFObj PDFObj::GetDictEntryOfKind(PDFName key, PDFObjKind kind) const
{
    PDFObj v = GetDictEntry(key);
    const PDFObjKind found = v.GetKind();
    if (found == kind)
        return v;
    if (found != pdfNull)
        ThrowPDFError(pdfErrBadEntry,
            MvString::Format("Entry \"%s\" has type %s - expected: %s", key, KindName(found), KindName(kind)), nullptr, 0);
    ThrowPDFError(pdfErrBadEntry, MvString::Format("Entry \"%s\" not found or null - expected: %s", key, KindName(kind)),
        nullptr, 0);
}

// The default replaces a null entry, also one that lies behind a reference. An entry of the wrong
// kind raises instead of falling back to the default.
bool PDFObj::GetDictBool(PDFName key, bool defaultValue) const
{
    const PDFObj v = GetDictEntry(key);
    return v.IsNull() ? defaultValue : v.GetBool();
}

// A real entry is accepted and rounded by GetInt, so 2.5 reads as 3.
int PDFObj::GetDictInt(PDFName key, int defaultValue) const
{
    const PDFObj v = GetDictEntry(key);
    return v.IsNull() ? defaultValue : v.GetInt();
}

// The default is passed back unchecked, so a caller may give null to recognise an absent name.
PDFName PDFObj::GetDictName(PDFName key, PDFName defaultValue) const
{
    const PDFObj v = GetDictEntry(key);
    return v.IsNull() ? defaultValue : v.GetName();
}

bool PDFObj::HasDictEntry(PDFName key) const
{
    CheckKey(key);
    const PDFObj d = GetAs(pdfDict);
    return DictBody(d)->Has(key);
}

// Called on a stream, this changes the stream's own dictionary.
void PDFObj::SetDictEntry(PDFName key, const PDFObj& v) const
{
    CheckKey(key);
    const PDFObj d = GetAs(pdfDict);
    DictBody(d)->Set(key, v);
}

void PDFObj::RemoveDictEntry(PDFName key) const
{
    CheckKey(key);
    const PDFObj d = GetAs(pdfDict);
    DictBody(d)->Remove(key);
}

int PDFObj::GetDictSize() const
{
    const PDFObj d = GetAs(pdfDict);
    return DictBody(d)->GetCount();
}

// GetAs is called for its check alone: a value that is not a dictionary raises here, before a walk
// begins.
int PDFObj::FirstDictIndex() const
{
    GetAs(pdfDict);
    return 0;
}

// Ends a walk that FirstDictIndex began. On a reference, this, GetDictKey and GetDictValue each
// resolve it anew, so a long walk costs less on a value that GetAs has already resolved.
bool PDFObj::IsDictIndex(int i) const
{
    const PDFObj d = GetAs(pdfDict);
    return DictBody(d)->IsValidIndex(i);
}

PDFName PDFObj::GetDictKey(int i) const
{
    const PDFObj d = GetAs(pdfDict);
    return DictBody(d)->KeyAt(i);
}

PDFObj PDFObj::GetDictValue(int i) const
{
    const PDFObj d = GetAs(pdfDict);
    return DictBody(d)->ValueAt(i);
}

// Strings.

PDFString* PDFObj::StringBody(const PDFObj& resolved, int line) const
{
    // The cast checks nothing, so the argument must come from GetAs(pdfString).
    auto* body = static_cast<PDFString*>(resolved.GetBody());
    if (!body)
        MV_PDF_RAISE_OBJ(pdfErrBadParm, "pdfErrBadParm", line);
    return body;
}

// A missing body gives length 0 here, while the other string accessors raise.
int PDFObj::GetStringLength() const
{
    const PDFObj s = GetAs(pdfString);
    auto* body = static_cast<PDFString*>(s.GetBody());
    return body ? body->Bytes().GetSize() : 0;
}

// Returns a copy, so changing the result leaves the string as it was.
MvArray<char> PDFObj::GetStringBytes() const
{
    const PDFObj s = GetAs(pdfString);
    return StringBody(s, PDFErrorAt::kGetStringBytes)->Bytes();
}

void PDFObj::SetStringBytes(const MvArray<char>& bytes) const
{
    const PDFObj s = GetAs(pdfString);
    MvArray<char>& own = StringBody(s, PDFErrorAt::kSetStringBytes)->Bytes();
    // The argument may be this string's own array, and then nothing has to be copied.
    if (&own != &bytes)
        own = bytes;
}

int PDFObj::IsHexString() const
{
    const PDFObj s = GetAs(pdfString);
    // __LINE__ expands here, so StringBody is given the position of this call and not its own.
    return StringBody(s, __LINE__)->IsHex();
}

void PDFObj::SetHexString(int flag) const
{
    const PDFObj s = GetAs(pdfString);
    StringBody(s, __LINE__)->SetHex(flag);
}

void PDFObj::GetTextString(MvString& out, bool bomAllowed) const
{
    const PDFObj s = GetAs(pdfString);
    const MvArray<char> bytes = StringBody(s, PDFErrorAt::kGetTextString)->Bytes();
    out = MvString();
    const int n = bytes.GetSize();
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.GetData());
    // With bomAllowed false, the mark bytes are decoded like any other bytes. The test also asks
    // for at least one byte after the mark.
    if (bomAllowed && n > 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
        DecodeUTF16(out, b, n);
        return;
    }
    // The text ends at the first zero byte. The bytes 41 80 become A and U+2022, in UTF-8 41 E2 80
    // A2.
    for (int i = 0; i < n && b[i] != 0; ++i)
        AppendUTF8(out, DocEncodingToUnicode(b[i]));
}

// Streams.

PDFStream* PDFObj::StreamBody(const PDFObj& resolved, int line) const
{
    // As with strings, the cast relies on the argument having come from GetAs, here with
    // pdfStream.
    auto* body = static_cast<PDFStream*>(resolved.GetBody());
    if (!body)
        MV_PDF_RAISE_OBJ(pdfErrBadParm, "pdfErrBadParm", line);
    return body;
}

// Gives the dictionary as the body holds it, which may be a reference; GetAs(pdfDict) would
// resolve that.
PDFObj PDFObj::GetStreamDict() const
{
    const PDFObj s = GetAs(pdfStream);
    return StreamBody(s, PDFErrorAt::kStreamDict)->GetDictionary();
}

bool PDFObj::IsStreamEncoded() const
{
    const PDFObj s = GetAs(pdfStream);
    return StreamBody(s, PDFErrorAt::kIsStreamEncoded)->IsEncoded();
}

void PDFObj::SetStreamOrigin(const PDFObj& reference) const
{
    const PDFObj s = GetAs(pdfStream);
    StreamBody(s, PDFErrorAt::kSetStreamOrigin)->SetOrigin(reference);
}

MvStream* PDFObj::OpenStreamData(int mode, int options) const
{
    const PDFObj s = GetAs(pdfStream);
    return StreamBody(s, __LINE__)->OpenData(mode, options);
}

void PDFObj::WriteStreamData(MvStream* target, bool encode, int options) const
{
    // Tested before GetAs, so a null target raises without the document being asked for the
    // object.
    if (!target)
        MV_PDF_RAISE_OBJ(pdfErrBadParm, "pdfErrBadParm", PDFErrorAt::kWriteWithoutTarget);
    const PDFObj s = GetAs(pdfStream);
    StreamBody(s, PDFErrorAt::kWriteWithoutBody)->WriteData(target, encode, options);
}
