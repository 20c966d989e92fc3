#pragma once

#include <bit>
#include <cstdint>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvPDF/PDFNames.h"

class MvStream;
class PDFDoc;
class PDFComplexObject;
class PDFArray;
class PDFDict;
class PDFString;
class PDFStream;
class PDFFunctionTrafo;

// The kinds of PDF values; 9 to 14 and 16 to 31 are never made.
enum PDFObjKind : int32_t {
    pdfNull = 0,
    pdfInt = 1,
    pdfReal = 2,
    pdfBool = 3,
    pdfName = 4,
    pdfString = 5,
    pdfDict = 6,
    pdfArray = 7,
    pdfStream = 8,
    pdfRef = 15,
};

// The PDF errors, each the leading number of the message of an MvErr::PDFError.
enum PDFErrorCode : int32_t {
    pdfErrExpectedBoolean = 1,
    pdfErrExpectedNumber = 2,
    pdfErrExpectedName = 3,
    pdfErrExpectedDict = 4,
    pdfErrExpectedArray = 5,
    pdfErrExpectedStream = 6,
    pdfErrExpectedNull = 7,
    pdfErrExpectedString = 8,
    pdfErrInvalidObj = 9,
    pdfErrBadEntry = 10,
    pdfErrSyntax = 11,
    pdfErrNoHeader = 12,
    pdfErrNoStartXRef = 13,
    pdfErrBadFilterName = 14,
    pdfErrBadParm = 15,
    pdfErrNoMemory = 16,
    pdfErrFilterNotAvailable = 17,
    pdfErrInvalidData = 18,
    pdfErrReadFailed = 20,
    pdfErrUnexpectedEOF = 21,
    pdfErrNoKey = 22,
    pdfErrMissingObject = 23,
    pdfErrColorSpace = 24,
};

// Throws MvErr::PDFError with the message "<code>" or "<code> <text>", flags 2 (logged without
// a stack trace).
[[noreturn]] MV_EXPORT void ThrowPDFError(int code, const MvString& text, const char* file, int line);
#define MV_PDF_RAISE(code, text) ThrowPDFError((code), (text), MV_SOURCE_FILE, __LINE__)

// The source places that the errors of the value checks report wherever a check is made,
// as error logs and their readers know them: the value accessors' file and the line of
// each check, and those of the filter and colour-space tools.
namespace PDFErrorAt {
inline constexpr const char* kObjFile = "Source/MvPDF/PDFObj";
inline constexpr const char* kToolsFile = "Source/MvPDF/PDFTools";
inline constexpr const char* kDocFile = "Source/MvPDF/PDFDoc";
inline constexpr const char* kInfoFile = "Source/MvPDF/PDFInfo";
enum : int {
    kGetBool = 248,
    kGetInt = 264,
    kGetInt64 = 279,
    kGetReal = 294,
    kSetInt = 301,
    kSetReal = 317,
    kGetName = 343,
    kGetObjNum = 351,
    kGetGenNum = 358,
    kGetTextString = 660,
    kGetStringBytes = 699,
    kSetStringBytes = 707,
    kStreamDict = 721,
    kSetStreamOrigin = 749,
    kIsStreamEncoded = 758,
    kWriteWithoutTarget = 767,
    kWriteWithoutBody = 771,
    kMakeName = 1134,
    // In kToolsFile.
    kComponentCount = 754,
    kDecodeFilterName = 2847,
    kEncodeFilterName = 2950,
    // In kDocFile: no stream filter modules, a key not interned in the document.
    kFilterModules = 72,
    kCheckName = 2984,
    // In kInfoFile: the strict colorant lookup without a candidate.
    kStrictColorant = 1280,
};
}  // namespace PDFErrorAt
#define MV_PDF_RAISE_OBJ(code, text, line) ThrowPDFError((code), (text), PDFErrorAt::kObjFile, (line))

// Every PDF value: a flags word (generation of a reference in bits 0-15, kind in bits
// 16-20, solidus flag of a name in bit 21, precision of a real in bits 22-26), the
// document it came from (not counted: the document outlives its values) and an 8-byte
// payload. Values of the composite kinds (string, dict, array, stream) own one
// reference on a shared body; copies share it.
class MV_EXPORT PDFObj {
public:
    static constexpr uint32_t kKindShift = 16;
    static constexpr uint32_t kKindMask = 0x1Fu << kKindShift;
    static constexpr uint32_t kSolidusBit = 1u << 21;
    static constexpr int kPrecisionShift = 22;
    static constexpr uint32_t kPrecisionMask = 0x1Fu << kPrecisionShift;

    PDFObj() = default;
    explicit PDFObj(bool b) : mFlags(uint32_t(pdfBool) << kKindShift), mPayload(b ? 1 : 0) {}
    explicit PDFObj(int n) : mFlags(uint32_t(pdfInt) << kKindShift), mPayload(uint64_t(int64_t(n))) {}
    explicit PDFObj(int64_t n) : mFlags(uint32_t(pdfInt) << kKindShift), mPayload(uint64_t(n)) {}
    explicit PDFObj(double x) : mFlags(uint32_t(pdfReal) << kKindShift), mPayload(std::bit_cast<uint64_t>(x)) {}
    PDFObj(const PDFObj& other) : mFlags(other.mFlags), mDocument(other.mDocument), mPayload(other.mPayload)
    {
        AddBodyRef();
    }
    PDFObj(PDFObj&& other) noexcept : mFlags(other.mFlags), mDocument(other.mDocument), mPayload(other.mPayload)
    {
        other.mFlags = 0;
        other.mDocument = nullptr;
        other.mPayload = 0;
    }
    PDFObj& operator=(const PDFObj& other);
    PDFObj& operator=(PDFObj&& other) noexcept;
    ~PDFObj() { ReleaseBody(); }

    static const PDFObj& GetNull();
    // A reference to object number n, generation gen (kept modulo 65536), in doc.
    static PDFObj MakeRef(PDFDoc* doc, int32_t n, int gen);
    static PDFObj MakeName(PDFName name, bool solidus);
    static PDFObj MakeString(const MvArray<char>& bytes);
    static PDFObj MakeArray(int growStep);
    static PDFObj MakeDict(int sizeHint, bool sorted);
    // A stream body set up by PDFStream::Init with the same arguments.
    static PDFObj MakeStream(MvStream* source, bool takeOver, int64_t offset, bool encoded, const PDFObj& dict,
        bool copyToMemory);
    // A real with the decimal count it was read with (stored as decimals + 1 modulo 32).
    static PDFObj MakeReal(double x, int decimals);

    // Raw queries: no resolution.
    PDFObjKind GetRawKind() const { return PDFObjKind((mFlags & kKindMask) >> kKindShift); }
    bool IsRef() const { return GetRawKind() == pdfRef; }
    bool IsComposite() const
    {
        const PDFObjKind k = GetRawKind();
        return k >= pdfString && k <= pdfStream;
    }
    uint32_t GetFlags() const { return mFlags; }
    uint64_t GetPayload() const { return mPayload; }
    PDFDoc* GetDocument() const { return mDocument; }
    void SetDocument(PDFDoc* doc) { mDocument = doc; }
    bool HasSolidus() const { return (mFlags & kSolidusBit) != 0; }
    // The precision field read back as a signed 5-bit number.
    int GetPrecision() const;
    // True for a keyword (a name without solidus) with that interned text.
    bool IsKeyword(PDFName name) const
    {
        return GetRawKind() == pdfName && !HasSolidus() && std::bit_cast<PDFName>(mPayload) == name;
    }
    int32_t GetObjNum() const;
    int GetGenNum() const;
    bool SamePayload(const PDFObj& other) const;

    // Resolution through the document (one step for GetKind, IsNull and GetAs; the typed
    // getters follow references as far as they go).
    PDFObj Resolve() const;
    PDFObjKind GetKind() const;
    bool IsNull() const;
    bool GetBool() const;
    int32_t GetInt() const;
    int64_t GetInt64() const;
    double GetReal() const;
    PDFName GetName() const;
    // This value (a fetched one for a reference) when of the expected kind, a stream's
    // dictionary for an expected dictionary; otherwise the "expected %s, not %s" error.
    PDFObj GetAs(PDFObjKind expected) const;
    bool IsBool(bool b) const;
    bool IsInt(int32_t n) const;
    bool IsInt64(int64_t n) const;
    bool IsName(PDFName name) const;

    static const char* KindName(int kind);
    [[noreturn]] void ThrowExpected(PDFObjKind expected) const;

    void SetInt(int64_t n);
    void SetReal(double x);
    void SetModified(bool on) const;
    // A deep copy of the direct structure (PDFDoc::CopyObject) for the composite kinds.
    PDFObj Duplicate(bool optionA, bool optionB) const;

    // Arrays.
    int GetArraySize() const;
    PDFObj GetArrayItem(int i) const;
    void SetArrayItem(int i, const PDFObj& v) const;
    // Appends at the end of the array.
    void AppendArrayItem(const PDFObj& v) const;

    // Dictionaries (a stream stands for its dictionary).
    PDFObj GetDictEntry(PDFName key) const;
    PDFObj GetDictEntryOfKind(PDFName key, PDFObjKind kind) const;
    bool GetDictBool(PDFName key, bool defaultValue) const;
    int GetDictInt(PDFName key, int defaultValue) const;
    PDFName GetDictName(PDFName key, PDFName defaultValue) const;
    bool HasDictEntry(PDFName key) const;
    void SetDictEntry(PDFName key, const PDFObj& v) const;
    void RemoveDictEntry(PDFName key) const;
    int GetDictSize() const;
    int FirstDictIndex() const;
    int NextDictIndex(int i) const { return i + 1; }
    bool IsDictIndex(int i) const;
    PDFName GetDictKey(int i) const;
    PDFObj GetDictValue(int i) const;

    // Strings.
    int GetStringLength() const;
    MvArray<char> GetStringBytes() const;
    void SetStringBytes(const MvArray<char>& bytes) const;
    int IsHexString() const;
    void SetHexString(int flag) const;
    // The bytes as text in UTF-8: UTF-16 after a byte-order mark (when allowed), else
    // PDFDocEncoding; a zero unit ends the text.
    void GetTextString(MvString& out, bool bomAllowed) const;

    // Streams.
    PDFObj GetStreamDict() const;
    bool IsStreamEncoded() const;
    void SetStreamOrigin(const PDFObj& reference) const;
    // A new data stream; the caller owns one reference.
    MvStream* OpenStreamData(int mode, int options) const;
    void WriteStreamData(MvStream* target, bool encode, int options) const;

    // The PDF function this value describes (a function dictionary or stream, or an array
    // of functions) as a new transform, one reference for the caller; null for a
    // FunctionType other than 0, 2, 3 and 4. The trace stream, when given, is kept (the
    // caller's reference with takeOver).
    PDFFunctionTrafo* CreateFunction(MvStream* trace, bool takeOver) const;

    // The body of a composite value; null for other kinds.
    PDFComplexObject* GetBody() const { return IsComposite() ? std::bit_cast<PDFComplexObject*>(mPayload) : nullptr; }

private:
    PDFObj(uint32_t flags, PDFDoc* doc, uint64_t payload) : mFlags(flags), mDocument(doc), mPayload(payload) {}
    void AddBodyRef() const;
    void ReleaseBody();
    // GetAs of the kind, then its body: pdfErrBadParm when there is none.
    PDFString* StringBody(const PDFObj& resolved, int line) const;
    PDFStream* StreamBody(const PDFObj& resolved, int line) const;
    PDFDict* DictBody(const PDFObj& resolved) const;
    void CheckKey(PDFName key) const;

    uint32_t mFlags = 0;
    PDFDoc* mDocument = nullptr;
    uint64_t mPayload = 0;
};

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(PDFObj) == 24, "a PDF value is 24 bytes on LP64");
#endif
