// ASE swatch files: a signature, a version, a block count and blocks of group starts,
// group ends and colour entries; every number big-endian, names in UTF-16BE.
#include <bit>
#include <cstring>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFile.h"

namespace {

constexpr uint32_t kAseVersion = 0x00010000; // 1.0, the only version there is
constexpr uint16_t kGroupStart = 0xC001;
constexpr uint16_t kGroupEnd = 0xC002;
constexpr uint16_t kColorEntry = 0x0001;
// Whole files are read into memory; a swatch file beyond this is no swatch file.
constexpr int64_t kMaxAseBytes = int64_t(256) << 20;
// No colour model of the library has more channels.
constexpr int kMaxAseChannels = 15;

// The model word of an entry is compared as a whole, so letter case and the padding blank count:
// "Gray" matches kModelGray, "GRAY" does not and goes to the default branch of ModelType.
constexpr int kModelCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kModelRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kModelLab = MV_FOURCC('L', 'A', 'B', ' ');
constexpr int kModelGray = MV_FOURCC('G', 'r', 'a', 'y');

// The chart's range per model: CMYK in percent, RGB 0..255, Lab L 0..100; the file
// holds fractions (L too) and a and b as they are.
double FileToChart(int type, int channel, double v)
{
    if (type == MvColorType::CMYK)
        return v * 100.0;
    if (type == MvColorType::RGB)
        return v * 255.0;
    if ((type == MvColorType::Lab || type == MvColorType::DLab) && channel == 0)
        return v * 100.0;
    return v;
}

// Undoes FileToChart for the types WriteASEBytes lets through: RGB, CMYK and Lab. DLab has no
// branch here because the writer converts it to Lab first. A Lab L of 50 goes out as 0.5, while a
// and b keep their values.
double ChartToFile(int type, int channel, double v)
{
    if (type == MvColorType::CMYK)
        return v / 100.0;
    if (type == MvColorType::RGB)
        return v / 255.0;
    if (type == MvColorType::Lab && channel == 0)
        return v / 100.0;
    return v;
}

// One bounded reader over the file's bytes.
class Reader {
public:
    Reader(const uint8_t* data, int64_t size) : mData(data), mSize(size) { }

    int64_t Left() const { return mSize - mPos; }
    int64_t Pos() const { return mPos; }
    // Each read passes through this check before it touches mData. Comparing n with what is left
    // avoids adding n to mPos, so a huge n cannot overflow. The reported byte counts from the
    // start of this reader's own span: for a block body it is the offset within the body, not
    // within the file.
    void Need(int64_t n, const char* what) const
    {
        if (n < 0 || n > Left())
            MV_RAISE(
                FormatErr, MvString::Format("truncated ASE file: %s at byte %lld", what, (long long)mPos));
    }
    uint16_t U16(const char* what)
    {
        Need(2, what);
        const uint16_t v = uint16_t(mData[mPos] << 8 | mData[mPos + 1]);
        mPos += 2;
        return v;
    }
    uint32_t U32(const char* what)
    {
        Need(4, what);
        // The bytes are widened to uint32_t before the shift; as promoted ints, a first byte of
        // 0x80 or more would land in the sign bit.
        const uint32_t v = uint32_t(mData[mPos]) << 24 | uint32_t(mData[mPos + 1]) << 16
            | uint32_t(mData[mPos + 2]) << 8 | uint32_t(mData[mPos + 3]);
        mPos += 4;
        return v;
    }
    // A big-endian IEEE single from its 32-bit word.
    float F32(const char* what) { return std::bit_cast<float>(U32(what)); }
    // n UTF-16BE units; the text ends at the first 0 unit.
    MvString Name(int n)
    {
        Need(int64_t(n) * 2, "name");
        MvString s;
        s.SetUnicode(mData + mPos, n * 2, 2, kMvBigEndian);
        mPos += int64_t(n) * 2;
        return s;
    }
    void Skip(int64_t n)
    {
        Need(n, "block");
        mPos += n;
    }

private:
    const uint8_t* mData;
    int64_t mSize;
    int64_t mPos = 0;
};

// One colour entry, held until all blocks are read, because the matrix needs the final number of
// columns and the layout needs the final number of groups. An empty group means the entry stood
// outside any open group.
struct Swatch {
    MvVector color;
    MvString name;
    MvString group;
};

// The colour type and channel count of a model, the count taken from the block where
// the model is none of the library's.
int ModelType(int model, int64_t floatBytes, int& channels)
{
    switch (model) {
    case kModelCMYK:
        channels = 4;
        return MvColorType::CMYK;
    case kModelRGB:
        channels = 3;
        return MvColorType::RGB;
    case kModelLab:
        channels = 3;
        return MvColorType::Lab;
    case kModelGray:
        channels = 1;
        return MvColorType::Gray;
    default:
        break;
    }
    // Without a known model the channel count can only come from the block's size: 24 bytes of
    // floats are 6 channels, while 10 bytes or more than 15 channels are refused. The lower bound
    // also catches a negative size from a body too short for the colour kind.
    if (floatBytes < 4 || floatBytes % 4 != 0 || floatBytes / 4 > kMaxAseChannels)
        MV_RAISE(FormatErr, "ASE colour entry of an unknown model without channels");
    channels = int(floatBytes / 4);
    // A model code the library knows is kept as the type only if its dimension fits the floats
    // present; otherwise the entry becomes a generic colour of that many channels.
    if (MvColors::IsKnownColorType(model) && MvColors::GetDimension(model) == channels)
        return model;
    return MvColors::NColorType(channels);
}

// One colour entry from its block body.
Swatch ReadEntry(Reader& body, const MvString& group)
{
    Swatch s;
    s.group = group;
    const int n = body.U16("name length");
    s.name = body.Name(n);
    const int model = int(body.U32("colour model"));
    // The rest is the floats and the 16-bit colour kind.
    const int64_t floatBytes = body.Left() - 2;
    int channels = 0;
    const int type = ModelType(model, floatBytes, channels);
    // Checked before the vector is built. For the four fixed models this is the first test that
    // the body holds their floats; bytes beyond the ones needed are left unread.
    body.Need(int64_t(channels) * 4 + 2, "colour values");
    s.color = MvVector(channels, type);
    for (int i = 0; i < channels; ++i)
        s.color[i] = FileToChart(type, i, body.F32("colour value"));
    body.U16("colour kind"); // spot, global or process: not kept
    return s;
}

void PutU16(MvArray<uint8_t>& out, uint32_t v)
{
    out.Append(uint8_t(v >> 8));
    out.Append(uint8_t(v));
}

void PutU32(MvArray<uint8_t>& out, uint32_t v)
{
    PutU16(out, v >> 16);
    PutU16(out, v & 0xFFFF);
}

} // namespace

void ReadASEBytes(MvColorChartRecord& record, const uint8_t* data, int64_t size)
{
    Reader in(data, size);
    // Signature, version and block count take 4 bytes each. The check has to come before memcmp,
    // which reads data without going through the reader.
    in.Need(12, "header");
    if (std::memcmp(data, "ASEF", 4) != 0)
        MV_RAISE(FormatErr, "not an ASE file");
    in.Skip(4);
    if (in.U32("version") != kAseVersion)
        MV_RAISE(FormatErr, "ASE file of an unknown version");
    const uint32_t blocks = in.U32("block count");

    MvArray<Swatch> swatches;
    // Counts group starts only. A group end clears the current name but leaves this number alone,
    // since it later gives the number of layout columns.
    int groups = 0;
    MvString group;
    bool groupLogged = false;
    for (uint32_t b = 0; b < blocks; ++b) {
        // A file that ends exactly between blocks is reported with the number of blocks read so
        // far, which is b; one that ends inside a block is caught by the Need calls below.
        if (in.Left() == 0)
            MV_RAISE(FormatErr, MvString::Format("truncated ASE file: %u of %u blocks", b, blocks));
        const uint16_t type = in.U16("block type");
        const uint32_t length = in.U32("block length");
        in.Need(length, "block body");
        // The body gets a reader of its own, so a name length or channel count that is too large
        // raises at the block's end and cannot run into the next block. The outer reader moves
        // past the whole block at once, which keeps it aligned however much of the body is used.
        Reader body(data + in.Pos(), length);
        in.Skip(length);
        if (type == kGroupStart) {
            group = body.Name(body.U16("group name length"));
            ++groups;
        } else if (type == kGroupEnd) {
            group = MvString();
        } else if (type == kColorEntry) {
            if (groups == 0 && !groupLogged) {
                DebugPrintf(0,
                    "While reading ASE file: Could not find group start marker. Continuing anyways, since it "
                    "only "
                    "seems to be important if there are more than one group.");
                groupLogged = true;
            }
            swatches.Append(ReadEntry(body, group));
        }
        // Other block types are skipped by their length.
    }

    // The result is built apart and assigned at the very end, so an error on the way leaves the
    // caller's record as it was. A file without colour entries gives a record without data sets.
    MvColorChartRecord result;
    const int n = swatches.GetSize();
    if (n > 0) {
        // The first swatch sets the type and the number of rows for the whole matrix. With an RGB
        // entry first and a CMYK entry second, the second is converted to RGB.
        const int type = swatches[0].color.GetColorType();
        MvMatrix m(swatches[0].color.GetDim(), n, type);
        // Swatches of another model are converted, so no values carry a wrong type.
        const auto column = [&](int r) {
            const MvVector& c = swatches[r].color;
            return c.GetColorType() == type ? c : ColorConvert(type, c);
        };
        MvArray<MvArray<MvString>>& fields = result.header.GetPatchFields();
        fields.SetSize(0, n);
        const auto put = [&](int i, int r) {
            m.SetColumn(i, column(r));
            result.header.SetPatchField(i, MvPatchField::SampleName, swatches[r].name);
            if (!swatches[r].group.IsEmpty())
                result.header.SetPatchField(i, MvPatchField::AseGroup, swatches[r].group);
        };
        if (groups == 0) {
            for (int i = 0; i < n; ++i)
                put(i, i);
        } else {
            // Groups are the columns of the layout: patch i is position i / g of group
            // i mod g when the groups are of equal size.
            const int per = std::max(1, n / groups);
            // r walks the swatches in file order, one group further each time, and returns to the
            // next position in the first group when it passes the end. With 6 swatches in 2
            // groups, per is 3 and the patches take swatches 0, 3, 1, 4, 2, 5.
            int r = 0;
            for (int i = 0; i < n; ++i) {
                put(i, r);
                r += per;
                if (r >= n)
                    r = (i + 1) / groups;
            }
            // One patch per group makes up a row, so the row length is the number of groups.
            result.header.SetKeywordInt(MvChartKey::RowLength, groups);
        }
        result.dataSets.Append(m);
    }
    record = result;
}

void ReadASE(MvColorChartRecord& record, const MvFileSpec& file)
{
    MvFile in(file);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    if (in.GetLength() > kMaxAseBytes)
        MV_RAISE(FormatErr, MvString::Format("%s: too large for an ASE file", file.GetPath().c_str()));
    const MvString bytes = in.ReadString();
    in.Close();
    // The length is passed along explicitly, as the bytes hold zeros that would end a C string.
    ReadASEBytes(record, reinterpret_cast<const uint8_t*>(bytes.c_str()), bytes.GetLength());
}

// Writes the first data set only, as a flat list of colour entries without group blocks; the block
// count is therefore the number of columns. Types other than RGB, CMYK and Lab are converted to
// Lab.
MvArray<uint8_t> WriteASEBytes(const MvColorChartRecord& record)
{
    if (record.dataSets.IsEmpty())
        MV_RAISE(IndexError, "no data set to write as ASE swatches");
    MvMatrix data = record.dataSets[0];
    int type = data.GetColorType();
    if (type != MvColorType::RGB && type != MvColorType::CMYK && type != MvColorType::Lab) {
        data = ColorConvert(MvColorType::Lab, data);
        type = MvColorType::Lab;
    }
    // RGB and CMYK use the library's type code as the model word unchanged, so those codes must
    // equal the ones ModelType expects; Lab is mapped to the file's own code.
    const int model = type == MvColorType::Lab ? kModelLab : type;
    const int n = data.GetCols();
    MvArray<uint8_t> out;
    for (char c : {'A', 'S', 'E', 'F'})
        out.Append(uint8_t(c));
    PutU32(out, kAseVersion);
    PutU32(out, uint32_t(n));
    MvArray<uint8_t> body;
    MvArray<char16_t> units;
    for (int i = 0; i < n; ++i) {
        const MvVector color = data.GetColumn(i);
        MvString name = record.header.GetPatchField(i, MvPatchField::SampleName);
        if (name.IsEmpty())
            name = record.header.GetPatchField(i, MvPatchField::SampleId);
        if (name.IsEmpty())
            name = MvColors::FormatValues(color, nullptr, kMvFormatTypeName);
        units.SetSize(0);
        name.ToUTF16(units, kMvHostByteOrder, false, true);
        // The name length field has 16 bits and counts UTF-16 units, not characters: a character
        // outside the basic plane takes two.
        if (units.GetSize() > 0xFFFF)
            MV_RAISE(FormatErr, "ASE swatch name too long");
        // The body is collected first because its size goes in front of it. An RGB entry with 4
        // name units has 2 + 8 + 4 + 12 + 2 = 28 bytes.
        body.SetSize(0);
        PutU16(body, uint32_t(units.GetSize()));
        for (char16_t u : units)
            PutU16(body, u);
        PutU32(body, uint32_t(model));
        for (int c = 0; c < color.GetDim(); ++c)
            PutU32(body, std::bit_cast<uint32_t>(float(ChartToFile(type, c, color[c]))));
        PutU16(body, type == MvColorType::Lab ? 1 : 0);
        PutU16(out, kColorEntry);
        PutU32(out, uint32_t(body.GetSize()));
        for (uint8_t byte : body)
            out.Append(byte);
    }
    return out;
}

void WriteASE(const MvColorChartRecord& record, const MvFileSpec& file)
{
    // All bytes are ready before the file is opened for writing, so a chart that cannot be written
    // leaves an existing file alone.
    const MvArray<uint8_t> bytes = WriteASEBytes(record);
    MvFile out(file);
    out.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
    out.Write(bytes.GetData(), bytes.GetSize());
    out.Close();
}

void MvColorChart::ReadASEFile(const MvFileSpec& file)
{
    MvColorChartRecord record;
    ReadASE(record, file);
    // The members are replaced only once the whole file has been read.
    mDataSets = record.dataSets;
    mInfo = record.header;
}

void MvColorChart::WriteASEFile(const MvFileSpec& file) const
{
    MvColorChartRecord record;
    // Measured colours are preferred, device colours are the fallback, and type 0 means that no
    // such set was found. With neither, the record stays empty and WriteASEBytes raises before a
    // file is opened.
    MvMatrix set = GetDataSetByType(MvColorType::CIEClass);
    if (set.GetColorType() == 0)
        set = GetDataSetByType(MvColorType::DeviceClass);
    if (set.GetColorType() != 0)
        record.dataSets.Append(set);
    record.header = mInfo;
    WriteASE(record, file);
}
