#pragma once

#include <cstdint>
#include <memory>

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvColorChart;
class MvStream;
class MvXStream;

// Tag and type signatures used by the profile code.
namespace MvICCSig {
constexpr uint32_t Binary = MV_FOURCC('b', 'i', 'n', 'a');  // plain tag of an unknown type
constexpr uint32_t XYZ = MV_FOURCC('X', 'Y', 'Z', ' ');
constexpr uint32_t Lab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr uint32_t Curve = MV_FOURCC('c', 'u', 'r', 'v');
constexpr uint32_t Parametric = MV_FOURCC('p', 'a', 'r', 'a');
constexpr uint32_t Text = MV_FOURCC('t', 'e', 'x', 't');
constexpr uint32_t Desc = MV_FOURCC('d', 'e', 's', 'c');
constexpr uint32_t CSED = MV_FOURCC('c', 's', 'e', 'd');
constexpr uint32_t MLUC = MV_FOURCC('m', 'l', 'u', 'c');
constexpr uint32_t Data = MV_FOURCC('d', 'a', 't', 'a');
constexpr uint32_t SF32 = MV_FOURCC('s', 'f', '3', '2');
constexpr uint32_t Chad = MV_FOURCC('c', 'h', 'a', 'd');
constexpr uint32_t ColorantTable = MV_FOURCC('c', 'l', 'r', 't');
constexpr uint32_t NamedColor2 = MV_FOURCC('n', 'c', 'l', '2');
constexpr uint32_t SequenceId = MV_FOURCC('p', 's', 'i', 'd');
constexpr uint32_t Lut8 = MV_FOURCC('m', 'f', 't', '1');
constexpr uint32_t Lut16 = MV_FOURCC('m', 'f', 't', '2');
constexpr uint32_t LutAtoB = MV_FOURCC('m', 'A', 'B', ' ');
constexpr uint32_t LutBtoA = MV_FOURCC('m', 'B', 'A', ' ');
constexpr uint32_t Vcgt = MV_FOURCC('v', 'c', 'g', 't');
constexpr uint32_t Copyright = MV_FOURCC('c', 'p', 'r', 't');
constexpr uint32_t MediaWhite = MV_FOURCC('w', 't', 'p', 't');
constexpr uint32_t MediaBlack = MV_FOURCC('b', 'k', 'p', 't');
constexpr uint32_t Luminance = MV_FOURCC('l', 'u', 'm', 'i');
constexpr uint32_t RedColorant = MV_FOURCC('r', 'X', 'Y', 'Z');
constexpr uint32_t GreenColorant = MV_FOURCC('g', 'X', 'Y', 'Z');
constexpr uint32_t BlueColorant = MV_FOURCC('b', 'X', 'Y', 'Z');
constexpr uint32_t AToB0 = MV_FOURCC('A', '2', 'B', '0');
constexpr uint32_t BToA0 = MV_FOURCC('B', '2', 'A', '0');
}  // namespace MvICCSig

// Byte order of tag data: file order (big-endian) is 0; host order is GetHostByteOrder().
constexpr int kICCFileOrder = 0;

// A view of a tag's data as GetData hands it out; the bytes belong to the tag.
struct MvICCTagData {
    int32_t length = 0;
    uint8_t* bytes = nullptr;
};

// One tag of a profile: the table entry (signature, offset, size), the element's type and
// its data after the 8-byte type header, in file or host byte order. Accessors that read
// numbers bring the data to host order in place first, so one tag serves one thread at
// a time. Reference counted; a profile holds one reference per tag in its list.
class MV_EXPORT MvICCTag : public MvObject {
    MV_DECLARE_CLASS(MvICCTag)
public:
    explicit MvICCTag(uint32_t signature);
    ~MvICCTag() override;
    MvICCTag(const MvICCTag&) = delete;
    MvICCTag& operator=(const MvICCTag&) = delete;

    // A new tag of the class NewICCTag gives for this type and signature, with a copy of
    // the data in its byte order; offset 0.
    virtual MvICCTag* Clone();
    uint32_t GetSignature() const { return mSignature; }
    uint32_t GetOffset() const { return mOffset; }
    uint32_t GetType() const { return mType; }
    uint32_t GetPaddedSize() const { return mSize + mPadding; }
    uint32_t GetSize() const { return mSize; }
    uint32_t GetPadding() const { return mPadding; }
    // The data in the asked byte order, swapped in place when it stands in the other one.
    virtual MvICCTagData GetData(int order);
    int GetByteOrder() const { return mByteOrder; }
    virtual void SetSignature(uint32_t signature) { mSignature = signature; }
    virtual void SetOffset(uint32_t offset) { mOffset = offset; }
    virtual void SetType(uint32_t type) { mType = type; }
    // A copy of length bytes (null data: zeros) in the given order; size = length + 8.
    virtual void SetData(const void* data, int32_t length, int order);
    // Size and padding (-size) & 3.
    virtual void SetSize(uint32_t size);
    // Converts the numbers of the data for the tag's type and flips the byte order; the
    // base class only flips it.
    virtual void SwapByteOrder();
    // The element at the stream position: type, reserved word and size - 8 data bytes.
    virtual void Read(MvStream& stream);
    // The element: type, zero word, data in file order, padding zeros.
    virtual void Write(MvStream& stream);
    // The 12-byte table entry: signature, offset, size.
    virtual void WriteEntry(MvStream& stream);
    virtual void Dump(MvXStream& stream);
    virtual void SetFromText(const MvString& text);
    virtual MvString GetText();
    // The type is one the ICC allows for the signature.
    virtual bool IsValid() const;

protected:
    // The data in host order; MvErr::InvalidICCTag when it holds fewer than minLength bytes.
    MvICCTagData HostData(int64_t minLength);
    // The data block as it stands, without swapping.
    uint8_t* RawBytes() const { return mData.get(); }
    int32_t RawLength() const { return mLength; }
    // Takes over a block of length bytes as the data in the given order.
    void AdoptData(std::unique_ptr<uint8_t[]> data, int32_t length, int order);

private:
    uint32_t mSignature;
    uint32_t mOffset = 0;
    uint32_t mSize = 8;
    uint32_t mType = MvICCSig::Binary;
    uint32_t mPadding = 0;
    int32_t mLength = 0;
    std::unique_ptr<uint8_t[]> mData;
    int32_t mByteOrder = kICCFileOrder;
};

// The tag object for a type signature (and tag signature: "chad" always gives the
// chromatic adaptation class); every unknown type gives a plain MvICCTag that keeps its
// data as bytes. The caller owns the one reference.
MV_EXPORT MvICCTag* NewICCTag(uint32_t type, uint32_t signature);

class MV_EXPORT MvICCDescriptionTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCDescriptionTag)
public:
    explicit MvICCDescriptionTag(uint32_t signature);
    void SwapByteOrder() override;
    void Dump(MvXStream& stream) override;
    void SetFromText(const MvString& text) override;
    MvString GetText() override;
};

class MV_EXPORT MvICCMLUCTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCMLUCTag)
public:
    explicit MvICCMLUCTag(uint32_t signature);
    void SwapByteOrder() override;
    void Dump(MvXStream& stream) override;
    void SetFromText(const MvString& text) override;
    MvString GetText() override;
};

class MV_EXPORT MvICCTextTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCTextTag)
public:
    explicit MvICCTextTag(uint32_t signature);
    void Dump(MvXStream& stream) override;
    void SetFromText(const MvString& text) override;
    MvString GetText() override;
};

// The reversed "desc" type of old Mac profiles: 4 bytes, then a Mac Roman text.
class MV_EXPORT MvCSEDTag : public MvICCTag {
    MV_DECLARE_CLASS(MvCSEDTag)
public:
    explicit MvCSEDTag(uint32_t signature);
    void Dump(MvXStream& stream) override;
    // MvErr::UndefProc: the type is only read.
    void SetFromText(const MvString& text) override;
    MvString GetText() override;
};

class MV_EXPORT MvDataTag : public MvICCTag {
    MV_DECLARE_CLASS(MvDataTag)
public:
    explicit MvDataTag(uint32_t signature);
    void SwapByteOrder() override;
};

class MV_EXPORT MvChromaticAdaptationTag : public MvICCTag {
    MV_DECLARE_CLASS(MvChromaticAdaptationTag)
public:
    explicit MvChromaticAdaptationTag(uint32_t signature);
    void SwapByteOrder() override;
    // Row by row; MvErr::InvalidICCTag for fewer than 36 bytes.
    MvMatrix GetMatrix();
    void Dump(MvXStream& stream) override;
};

class MV_EXPORT MvICCXYZTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCXYZTag)
public:
    explicit MvICCXYZTag(uint32_t signature);
    void SwapByteOrder() override;
    // The first XYZ number as stored (1.0 = 0x00010000); MvErr::InvalidICCTag below 12 bytes.
    MvVector GetXYZ();
    // Any CIE colour, converted to XYZ, stored as it is (no scaling).
    void SetXYZ(const MvVector& color);
    void Dump(MvXStream& stream) override;
    void SetFromText(const MvString& text) override;
    MvString GetText() override;
};

class MV_EXPORT MvICCCurveTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCCurveTag)
public:
    explicit MvICCCurveTag(uint32_t signature);
    void SwapByteOrder() override;
    // Count 0: empty (identity); count 1: the u8Fixed8 gamma; else the entries mapped from
    // 0..65535 to [min, max]. Errors: no data 33, too short 31.
    MvVector GetValues(double min, double max);
    void Dump(MvXStream& stream) override;
};

class MV_EXPORT MvICCParametricCurveTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCParametricCurveTag)
public:
    explicit MvICCParametricCurveTag(uint32_t signature);
    void SwapByteOrder() override;
    // Parameter count of a function type 0..4; -1 for any other.
    static int ParameterCount(int functionType);
    // Errors: no data 33, too short 31, function type outside 0..4 3.
    void GetParameters(int& functionType, MvVector& values);
    void Dump(MvXStream& stream) override;
};

class MV_EXPORT MvColorantTableTag : public MvICCTag {
    MV_DECLARE_CLASS(MvColorantTableTag)
public:
    explicit MvColorantTableTag(uint32_t signature);
    void SwapByteOrder() override;
    int GetColorantCount();
    // Up to the first zero byte, at most 32 characters; MvErr::IndexError outside the table.
    MvString GetColorantName(int index);
    // The PCS values in the ranges of colorType (0: the tag's PCS; non-CIE types: Lab).
    MvVector GetColorantPCS(int index, int colorType);
    int GetPCSColorType() const { return mPCSColorType; }
    void SetPCSColorType(int type) { mPCSColorType = type; }
    void Dump(MvXStream& stream) override;
    MvString GetText() override;

private:
    int mPCSColorType = 0;
};

// The colours of a named-colour tag as plain values: the patch names, the device values
// (one column per colour, empty without device coordinates) and the PCS values.
struct MvNamedColors {
    MvArray<MvString> names;
    MvMatrix device;
    MvMatrix pcs;
};

class MV_EXPORT MvNamedColor2TypeTag : public MvICCTag {
    MV_DECLARE_CLASS(MvNamedColor2TypeTag)
public:
    // The ICC limit on device coordinates per colour.
    static constexpr int kMaxDeviceCoordinates = 15;

    explicit MvNamedColor2TypeTag(uint32_t signature);
    void SwapByteOrder() override;
    // The colours as a chart's CGATS text.
    void Dump(MvXStream& stream) override;
    // A chart's text (CGATS and the other chart text forms) as the colours.
    void SetFromText(const MvString& text) override;
    // The colours as values; data of 76 bytes or fewer gives none.
    void GetNamedColors(MvNamedColors& out);
    // New data from colours: names (a missing one is "Color%d"), device values in the
    // device type's range and PCS values (missing ones from the device colour).
    void SetNamedColors(const MvNamedColors& colors);
    // The colours as data sets of the chart (device, then PCS) with the names as patch
    // field 2.
    void ToColorChart(MvColorChart& chart);
    // The chart's data set of the tag's device type and its CIE data set; names from
    // patch field 2, else field 0.
    void SetFromChart(const MvColorChart& chart);
    // MvErr::ArgErr unless the PCS has three channels.
    void SetColorSpaces(int deviceType, int pcsType);
    int GetDeviceColorType() const { return mDeviceColorType; }
    int GetPCSColorType() const { return mPCSColorType; }

private:
    int mDeviceColorType = 0;
    int mPCSColorType = MvICCSig::Lab;
};

class MV_EXPORT MvICCGammaTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCGammaTag)
public:
    explicit MvICCGammaTag(uint32_t signature);
};

class MV_EXPORT MvICCSequenceIdentifierTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCSequenceIdentifierTag)
public:
    static constexpr int kMaxEntries = 10;

    explicit MvICCSequenceIdentifierTag(uint32_t signature);
    ~MvICCSequenceIdentifierTag() override;
    // Parses the entries again.
    void SetData(const void* data, int32_t length, int order) override;
    void Read(MvStream& stream) override;
    void SwapByteOrder() override;
    void Dump(MvXStream& stream) override;

    int GetEntryCount() const { return mCount; }
    // Borrowed; MvErr::IndexError outside the entries.
    MvICCMLUCTag* GetEntryDescription(int index) const;
    // A new entry with a zero ID; MvErr::InvalidICCTag with all entries in use.
    void AddEntry(const MvString& text);
    // No entries; the data is rebuilt.
    void Clear();
    // The entries from the data; MvErr::InvalidICCTag for more than kMaxEntries.
    virtual void Parse();
    // The data from the entries.
    virtual void UpdateData();

private:
    struct Entry {
        uint8_t profileID[16] = {};
        MvObjectPtr<MvICCMLUCTag> description;
    };
    Entry mEntries[kMaxEntries];
    int32_t mCount = 0;
};

// Text codecs of the text tag types.
MV_EXPORT MvString DescToString(MvICCTag& tag);
MV_EXPORT void StringToDesc(MvICCTag& tag, const MvString& text);
MV_EXPORT MvString MLUCToString(MvICCTag& tag);
// languageCode: a four-character code such as 'enUS'; 0 is 'enUS'.
MV_EXPORT void StringToMLUC(MvICCTag& tag, const MvString& text, uint32_t languageCode = 0);
MV_EXPORT MvString TextToString(MvICCTag& tag);
MV_EXPORT MvString CSEDToString(MvICCTag& tag);
