// Colour swatch (aco) and colour table (act) files.
#include "MvColor/Charts/MvColorCharts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"

namespace {

// The colour space ids of swatch records.
constexpr int kSwatchRGB = 0;
// Read and written as the library's HSV type.
constexpr int kSwatchHSB = 1;
constexpr int kSwatchCMYK = 2;
constexpr int kSwatchLab = 7;
constexpr int kSwatchGray = 8;

// A swatch file beyond this is no swatch file.
constexpr int64_t kMaxSwatchBytes = int64_t(64) << 20;
// The colour count of a section is a 16-bit word, and this is its largest value.
constexpr int kMaxSwatchColors = 65535;
constexpr int kTableEntries = 256;
// 256 entries of 3 bytes fill the first 768 bytes; the entry count and the index of the
// transparent entry follow with 2 bytes each.
constexpr int kTableBytes = 772;
constexpr int kTableCountOffset = 768;

// Big-endian reads over the bytes of a swatch file; a read past the end is MvErr::FormatErr.
class SwatchReader {
public:
    // Only a reference is kept, so the string has to outlive the reader.
    explicit SwatchReader(const MvString& bytes) : mBytes(bytes) {}

    // A single leftover byte is not the end: the next U16 raises instead of being taken for a
    // missing section.
    bool AtEnd() const { return mPos >= mBytes.GetLength(); }
    int64_t Remaining() const { return mBytes.GetLength() - mPos; }
    uint16_t U16()
    {
        Need(2);
        const auto* p = reinterpret_cast<const uint8_t*>(mBytes.c_str()) + mPos;
        mPos += 2;
        return uint16_t(p[0] << 8 | p[1]);
    }
    uint32_t U32()
    {
        // The high word is read in a statement of its own. With both calls in one expression, C++
        // would not fix which of them runs first, and the words could be swapped.
        const uint32_t high = U16();
        return high << 16 | U16();
    }
    // A count of UTF-16 units, then the units; trailing zeros dropped, inner ones blanks.
    MvString Name()
    {
        const uint32_t units = U32();
        // Checked before the array is sized, so a false count allocates nothing. The product is
        // taken in 64 bits; in 32 bits a count of 0x80000001 would wrap to 2 and pass.
        if (int64_t(units) * 2 > Remaining())
            MV_RAISE(FormatErr, "a swatch name runs past the end of the file");
        MvArray<char16_t> text;
        text.SetSize(int(units));
        char16_t* unit = text.GetData();
        for (uint32_t i = 0; i < units; ++i)
            unit[i] = char16_t(U16());
        // The units 'A', 0, 'B', 0 become "A B": the last zero is cut off, the inner one turns
        // into a blank. A name of zeros alone ends up empty.
        int length = int(units);
        while (length > 0 && unit[length - 1] == 0)
            --length;
        text.SetSize(length);
        unit = text.GetData();
        for (int i = 0; i < length; ++i)
            if (unit[i] == 0)
                unit[i] = u' ';
        MvString name;
        // U16 has already put the bytes together as numbers, so the units are in host order here,
        // whatever the order in the file.
        name.SetUTF16Array(text, kMvHostByteOrder);
        return name;
    }

private:
    void Need(int64_t count) const
    {
        if (mPos + count > mBytes.GetLength())
            MV_RAISE(FormatErr, "the swatch file ends inside a colour");
    }
    const MvString& mBytes;
    int64_t mPos = 0;
};

// Standard vectors: appended one by one, large MvArrays grow by a fixed step and are
// copied again and again.
struct SwatchSection {
    std::vector<MvVector> colors;  // dimension 0 for colours of unknown spaces
    std::vector<MvString> names;
};

}  // namespace

void MvColorChart::ReadACOFile(const MvFileSpec& file) { ReadACOBytes(MvReadTextFile(file, kMaxSwatchBytes)); }

// Reads up to two sections and keeps the last one that is complete, so in a file with version 1
// followed by version 2 the named colours win. An error in the second section raises before the
// chart is changed, even if the first was good.
void MvColorChart::ReadACOBytes(const MvString& bytes)
{
    // Tested here as well, for bytes that do not come through ReadACOFile.
    if (bytes.GetLength() > kMaxSwatchBytes)
        MV_RAISE(FormatErr, "a swatch file beyond 64 MiB");
    SwatchReader in(bytes);
    SwatchSection last;
    bool named = false;
    for (int sectionIndex = 0; sectionIndex < 2; ++sectionIndex) {
        // A version read at the end of the file is 0: no further section.
        const int version = in.AtEnd() ? 0 : in.U16();
        if (version != 1 && version != 2)
            break;
        const int count = in.U16();
        SwatchSection section;
        // Room for the colours the rest of the file can hold, ten bytes each at least.
        const size_t room = size_t(std::min<int64_t>(count, in.Remaining() / 10));
        section.colors.reserve(room);
        section.names.reserve(room);
        for (int i = 0; i < count; ++i) {
            MvSwatchRecord record;
            record.space = in.U16();
            for (uint16_t& value : record.values)
                value = in.U16();
            // A colour of an unknown space is kept with dimension 0 instead of being skipped. Its
            // name still has to be read, or the next record would start at the wrong byte.
            section.colors.push_back(SwatchRecordToVector(record));
            section.names.push_back(version == 2 ? in.Name() : MvString());
        }
        last = std::move(section);
        named = version == 2;
    }
    // One data set of every known colour: mixed colour types meet in Lab.
    int type = 0;
    // RGB swatches alone stay RGB; a single CMYK swatch among them sends the whole set to Lab.
    // Colours of unknown spaces have no say in this.
    bool mixed = false;
    for (const MvVector& color : last.colors) {
        const int t = color.GetDim() > 0 ? color.GetColorType() : 0;
        if (t == 0)
            continue;
        if (type == 0)
            type = t;
        else if (t != type)
            mixed = true;
    }
    if (mixed)
        type = MvColorType::Lab;
    // Without one known colour the method ends here, and the chart keeps the data sets and names
    // it had.
    if (type == 0)
        return;
    int known = 0;
    for (const MvVector& color : last.colors)
        known += color.GetDim() > 0 ? 1 : 0;
    MvMatrix data(MvColors::GetDimension(type), known, type);
    MvArray<MvString> names;
    names.SetSize(known);
    // column moves on for known colours only, which keeps names and matrix columns in step: if the
    // second of three records is unknown, the first and third become columns 0 and 1.
    for (size_t i = 0, column = 0; i < last.colors.size(); ++i) {
        const MvVector& color = last.colors[i];
        if (color.GetDim() == 0)
            continue;
        names[int(column)] = last.names[i];
        data.SetColumn(int(column++), color.GetColorType() == type ? color : ColorConvert(type, color));
    }
    if (named) {
        MvArray<MvArray<MvString>>& fields = mInfo.GetPatchFields();
        // The list is only ever enlarged, so fields that other patches already have are not cut
        // off.
        if (fields.GetSize() < names.GetSize())
            fields.SetSize(names.GetSize());
        for (int i = 0; i < names.GetSize(); ++i)
            mInfo.SetPatchField(i, MvPatchField::SampleName, names[i]);
    }
    if (data.GetCols() > 0)
        AddDataSet(data, kMvDataSetReplaceType | kMvDataSetDeriveNames);
}

void MvColorChart::ReadACTFile(const MvFileSpec& file)
{
    MvFile in(file);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    char bytes[kTableBytes] = {};
    int64_t length = 0;
    // length receives the number of bytes really read, so a shorter table passes on its true size
    // and not the zeros behind it.
    in.Read(bytes, kTableBytes, &length);
    in.Close();
    ReadACTBytes(MvString(bytes, int(length)));
}

void MvColorChart::ReadACTBytes(const MvString& table)
{
    // Bytes after the transparent entry's index are not read.
    const int length = std::min(table.GetLength(), kTableBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(table.c_str());
    // Without the two count bytes the size decides: 765 bytes make 255 entries. With them the
    // trailer decides, and the bytes 1 and 0 mean 256.
    const int count = length < kTableCountOffset + 2 ? length / 3
                                                     : bytes[kTableCountOffset] << 8 | bytes[kTableCountOffset + 1];
    // The limit also bounds the loop below: the last byte it reads is at most 767, which lies in
    // front of the trailer.
    if (count > kTableEntries)
        MV_RAISE(FormatErr, MvString::Format("a colour table of %d entries", count));
    MvMatrix data(3, count, MvColorType::RGB);
    MvVector color;
    color.SetDim(3);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c)
            color[c] = bytes[3 * i + c];
        data.SetColumn(i, color);
    }
    MvArray<MvMatrix> sets;
    sets.Append(data);
    SetDataSets(sets);
    // The old header would otherwise attach its names and fields to the new colours. A table
    // refused above leaves both data sets and header untouched.
    mInfo.Clear();
}

void MvColorChart::WriteACO(const MvFileSpec& file, int colorType, bool allDataSets) const
{
    MvArray<MvMatrix> sets;
    if (allDataSets)
        sets = mDataSets;
    else
        sets.Append(MvColors::GetMatrixOfType(mDataSets, colorType));
    int total = 0;
    for (int s = 0; s < sets.GetSize(); ++s) {
        // Lab is the one CIE space a swatch record has here. Left as they are, other CIE types
        // would reach the default branch of VectorToSwatchRecord and be written as CMYK.
        if (MvColors::IsCIEColorType(sets[s].GetColorType()))
            sets[s] = ColorConvert(MvColorType::Lab, sets[s]);
        total += sets[s].GetCols();
    }
    // A larger total would lose its high bits in the 16-bit count, so 65536 colours would be
    // announced as 0. The test comes before the target file is opened.
    if (total > kMaxSwatchColors)
        MV_RAISE(ArgErr, MvString::Format("%s: %d colours, a swatch file holds at most %d", file.GetPath().c_str(),
            total, kMaxSwatchColors));
    MvObjectPtr<MvBuffer> out;
    out.Adopt(new MvBuffer());
    // The same colours are written twice, first without and then with names, so a reader that
    // stops after the first section still finds them all.
    for (int version = 1; version <= 2; ++version) {
        StreamWriteUInt16(out.Get(), uint16_t(version), kMvBigEndian);
        StreamWriteUInt16(out.Get(), uint16_t(total), kMvBigEndian);
        for (int s = 0; s < sets.GetSize(); ++s) {
            const MvMatrix& set = sets[s];
            for (int k = 0; k < set.GetCols(); ++k) {
                MvSwatchRecord record;
                VectorToSwatchRecord(record, set.GetColumn(k));
                StreamWriteUInt16(out.Get(), record.space, kMvBigEndian);
                for (uint16_t value : record.values)
                    StreamWriteUInt16(out.Get(), value, kMvBigEndian);
                if (version == 2) {
                    // k starts again at 0 for each data set, so the columns of several sets that
                    // belong to one patch share its name, or the same COLOR_ number if it has
                    // none.
                    MvString name = GetPatchField(MvPatchField::SampleName, k);
                    if (name.IsEmpty())
                        name = MvString::Format("COLOR_%d", k);
                    StreamWriteUTF16String(out.Get(), name.Unquote(), true, kMvBigEndian);
                }
            }
        }
    }
    MvFile target(file);
    target.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
    uint64_t size = 0;
    const char* data = out->GetData(&size);
    target.Write(data, int64_t(size));
    target.Close();
}

void MvColorChart::WriteACT(const MvFileSpec& file) const
{
    MvMatrix rgb = GetDataSetByType(MvColorType::RGB);
    if (rgb.GetColorType() != MvColorType::RGB) {
        // Another data set stands in, converted; nothing convertible is an error.
        const MvMatrix preferred = MvColors::GetMatrixOfType(mDataSets, 0);
        if (preferred.GetCols() == 0 || !MvColors::IsKnownColorType(preferred.GetColorType()))
            MV_RAISE(WrongDataType, MvString::Format("%s: the chart has no colours for a colour table",
                file.GetPath().c_str()));
        rgb = ColorConvert(MvColorType::RGB, preferred);
    }
    uint8_t bytes[kTableBytes] = {};
    // Colours past the 256th are not written; with fewer, the remaining entries stay black from
    // the zeroed array.
    const int count = rgb.GetCols() < kTableEntries ? rgb.GetCols() : kTableEntries;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            bytes[3 * i + c] = DoubleToUInt8Range(rgb(c, i), 0.0, 255.0);
    // The count goes out high byte first, as ReadACTBytes expects it. It is what separates real
    // entries from the black filling: a table of 10 colours is read back as 10, although the file
    // has its full size.
    bytes[kTableCountOffset] = uint8_t(count >> 8);
    bytes[kTableCountOffset + 1] = uint8_t(count);
    // No transparent entry.
    bytes[kTableCountOffset + 2] = 0xFF;
    bytes[kTableCountOffset + 3] = 0xFF;
    MvFile target(file);
    target.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
    target.Write(bytes, kTableBytes);
    target.Close();
}

MvVector SwatchRecordToVector(const MvSwatchRecord& record)
{
    MvVector v;
    switch (record.space) {
    case kSwatchRGB:
    case kSwatchHSB:
    case kSwatchCMYK: {
        const int type = record.space == kSwatchRGB ? int(MvColorType::RGB)
            : record.space == kSwatchHSB            ? int(MvColorType::HSV)
                                                    : int(MvColorType::CMYK);
        // The 16-bit words are scaled over the library's own range for the type, so no channel
        // limits are repeated here. VectorToSwatchRecord has to use the same bounds in the same
        // order.
        const MvVector lo = MvColors::GetMinVector(type);
        const MvVector hi = MvColors::GetMaxVector(type);
        v.SetDim(lo.GetDim());
        v.SetColorType(type);
        if (type == MvColorType::CMYK)
            v.FromUInt16(record.values, hi, lo);  // 0 is full ink
        else
            v.FromUInt16(record.values, lo, hi);
        return v;
    }
    case kSwatchLab:
        v.SetDim(3);
        v[0] = record.values[0] * 0.01;
        // a and b are signed words. The word 64302 is -1234 and gives -12.34; without the cast it
        // would give 643.02.
        v[1] = int16_t(record.values[1]) * 0.01;
        v[2] = int16_t(record.values[2]) * 0.01;
        v.SetColorType(MvColorType::Lab);
        return v;
    case kSwatchGray:
        v.SetDim(1);
        v[0] = record.values[0] * 0.01;
        v.SetColorType(MvColorType::Gray);
        return v;
    default:
        // The empty vector, with dimension 0, is how ReadACOBytes recognises a space it does not
        // know.
        return v;
    }
}

void VectorToSwatchRecord(MvSwatchRecord& record, const MvVector& vector)
{
    // Cleared first, because grey sets one word and Lab three, and the others must not keep what
    // an earlier colour left there.
    record = MvSwatchRecord();
    const int type = vector.GetColorType();
    // x 100 to the nearest unit, so that a value read from the file is written again as
    // it was; clamped to the word's range: unsigned for L* and grey, signed for a* and b*.
    const auto hundredths = [](double value, double low, double high) {
        // Rounding matters because 0.29 * 100.0 comes out just below 29 and would be cut to 28.
        // The clamp has to precede the integer conversion, which is undefined for values out of
        // range.
        const double units = std::clamp(std::round(value * 100.0), low, high);
        // NaN passes through the clamp unchanged, so it is replaced by 0 here. The step over
        // int32_t lets negative values wrap as intended: -1234 becomes the word 64302.
        return uint16_t(int32_t(std::isnan(units) ? 0.0 : units));
    };
    switch (type) {
    case MvColorType::Gray:
        record.space = kSwatchGray;
        record.values[0] = hundredths(vector[0], 0, 65535);
        return;
    case MvColorType::Lab:
        record.space = kSwatchLab;
        record.values[0] = hundredths(vector[0], 0, 65535);
        for (int i = 1; i < 3; ++i)
            record.values[i] = hundredths(vector[i], -32768, 32767);
        return;
    case MvColorType::RGB:
    case MvColorType::HSV:
        record.space = type == MvColorType::RGB ? kSwatchRGB : kSwatchHSB;
        vector.ToUInt16(record.values, MvColors::GetMinVector(type), MvColors::GetMaxVector(type));
        return;
    case MvColorType::CMYK:
        record.space = kSwatchCMYK;
        // Maximum and minimum are exchanged as in SwatchRecordToVector, so full ink becomes 0 and
        // no ink 65535.
        vector.ToUInt16(record.values, MvColors::GetMaxVector(type), MvColors::GetMinVector(type));
        return;
    default:
        // Types without a record space of their own go through CMYK. The second call then takes
        // the CMYK branch, so the recursion is one level deep.
        VectorToSwatchRecord(record, ColorConvert(MvColorType::CMYK, vector));
        return;
    }
}
