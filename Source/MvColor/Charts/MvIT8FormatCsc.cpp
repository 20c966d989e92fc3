// CSC gamut files and PSN measurement files: the small text formats beside CGATS.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvNumberText.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"

namespace {

// Lines and tokens of these formats are short; longer ones are no such file.
constexpr int kMaxLineBytes = 9999;
// The CSC column names must start within this many characters of the text.
constexpr int kCscSearchLimit = 100;
// One GiB, the limit both ReadFile methods hand to MvReadTextFile; text given to ReadString
// directly is not measured against it.
constexpr int64_t kMaxTextBytes = int64_t(1) << 30;
// Device channels of a PSN colour space at most.
constexpr int kMaxPsnChannels = 64;

// The position of a name here is its index in mColumn, so the order must agree with kCyan, kRed,
// kL and kX, and each group's channels must stay adjacent.
const char* const kCscColumnNames[] = {"cyan", "magenta", "yellow", "black", "red", "green", "blue", "l", "a", "b",
    "x", "y", "z"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The sizes are compared first because std::equal would otherwise read past a shorter b. The casts
// keep bytes above 127 from reaching tolower as negative values, which is undefined.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// Goes line by line and answers at the first '%' line that holds one of the header names, or at
// the first non-blank line that does not start with '%'. Blank lines decide nothing.
bool IsCscText(const MvString& text)
{
    // CSC opens with its '%' header lines, the column line among them; a text whose first
    // lines are no '%' lines is no CSC file, whatever its later lines or values mention.
    static constexpr std::string_view kHeaders[] = {"Cyan;Magenta;Yellow;Black", "red;green;blue", "L;a;b", "X;Y;Z"};
    // Offsets are counted from here, so a byte-order mark uses up three of the kCscSearchLimit
    // characters.
    const char* const begin = text.c_str();
    const char* const end = begin + text.GetLength();
    const char* p = begin;
    if (end - p >= 3 && std::string_view(p, 3) == "\xEF\xBB\xBF")
        p += 3;
    while (p < end && p - begin < kCscSearchLimit) {
        const char* const line = p;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        const std::string_view l(line, size_t(p - line));
        while (p < end && (*p == '\n' || *p == '\r'))
            ++p;
        // An empty line passes this test too, which keeps l[0] below from reading an empty view.
        if (std::all_of(l.begin(), l.end(), IsBlank))
            continue;
        if (l[0] != '%')
            return false;
        // A name starting below the limit counts.
        const size_t room = size_t(kCscSearchLimit - (line - begin));
        // For a line that starts at offset 30, room is 70: a name may start at index 69, which is
        // offset 99 of the text, but not at index 70.
        for (std::string_view header : kHeaders)
            for (size_t at = 0; at < room && at + header.size() <= l.size(); ++at)
                if (EqualsNoCase(l.substr(at, header.size()), header))
                    return true;
    }
    // Reached when the text or the search limit runs out after nothing but blank lines and '%'
    // lines without column names.
    return false;
}

// ---------------------------------------------------------------------------------------
// CSCFormatMatrixReader

CSCFormatMatrixReader::CSCFormatMatrixReader(MvMatrix* device, MvMatrix* cie) : mDevice(device), mCie(cie)
{
    // -1 marks a column the header does not name.
    std::fill(mColumn, mColumn + kColumnCount, -1);
}

CSCFormatMatrixReader::~CSCFormatMatrixReader() = default;

// ReadString starts here, so a reader can be used again: columns and types of an earlier file
// would otherwise mix with those of the next header.
void CSCFormatMatrixReader::Reset()
{
    *mDevice = MvMatrix();
    *mCie = MvMatrix();
    std::fill(mColumn, mColumn + kColumnCount, -1);
    mColumnCount = 0;
}

void CSCFormatMatrixReader::ReadFile(const MvFileSpec& file) { ReadString(MvReadTextFile(file, kMaxTextBytes)); }

void CSCFormatMatrixReader::Read(MvStream& stream)
{
    MvBuffer buffer;
    stream.CopyTo(&buffer);
    ReadString(buffer.GetString());
}

// Maps column names to value positions. The first token is the '%' itself, so token i names value
// i - 1: in "% Cyan;Magenta;Yellow;Black;L;a;b" the L is token 5 and value 4. A name given twice
// keeps its last position. headerFound is only ever set, never cleared.
void CSCFormatMatrixReader::ReadHeaderLine(const MvString& line, bool& headerFound)
{
    MvArray<MvString> parts;
    line.ReplaceChar(';', ' ').Tokenize(parts, " \t");
    for (int i = 1; i < parts.GetSize(); ++i)
        for (int c = 0; c < kColumnCount; ++c)
            if (parts[i].CompareNoCase(kCscColumnNames[c]) == 0)
                mColumn[c] = i - 1;
    struct Group {
        int first;
        int count;
        MvMatrix* target;
        int type;
    };
    // The order matters where two groups share a matrix, as the later one sets the final type: RGB
    // wins over CMYK, and Lab over XYZ. The columns of both still count in mColumnCount.
    const Group groups[] = {
        {kCyan, 4, mDevice, MvColorType::CMYK},
        {kRed, 3, mDevice, MvColorType::RGB},
        {kX, 3, mCie, MvColorType::XYZ},
        {kL, 3, mCie, MvColorType::Lab},
    };
    for (const Group& group : groups) {
        bool complete = true;
        for (int c = group.first; c < group.first + group.count; ++c)
            complete = complete && mColumn[c] >= 0;
        if (complete) {
            mColumnCount += group.count;
            group.target->SetColorType(group.type);
            headerFound = true;
        } else {
            // Forget the parts of an incomplete group. Otherwise a stray "x" in one comment line
            // could complete a group together with names from a later line.
            std::fill(mColumn + group.first, mColumn + group.first + group.count, -1);
        }
    }
}

// Looks for the column line first, then takes each later line as one patch. AddRow stores the rows
// in matrices that grow ahead of need, and the surplus columns are cut off at the end.
void CSCFormatMatrixReader::ReadString(const MvString& text)
{
    Reset();
    const char* p = text.c_str();
    const char* const end = p + text.GetLength();
    int patch = 0;
    bool headerFound = false;
    while (p < end) {
        const char* start = p;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        if (p - start >= kMaxLineBytes)
            MV_RAISE(BufferTooSmall, "CSC line of 9999 characters or more");
        const MvString line(start, int(p - start));
        // CR LF, LF CR, CR and LF each end one line.
        if (p < end) {
            // Only a pair of different characters is taken as one end; LF LF ends two lines, the
            // second of them empty.
            const char first = *p++;
            if (p < end && (*p == '\n' || *p == '\r') && *p != first)
                ++p;
        }
        // Everything up to and including the column line is dropped here, so values standing
        // before it are not read.
        if (!headerFound) {
            if (line.GetLength() >= 2 && line[0] == '%')
                ReadHeaderLine(line, headerFound);
            continue;
        }
        MvVector values;
        // "12,5;0" becomes "12.5 0". The comma is a decimal sign here and cannot separate values.
        values.FromString(line.ReplaceChar(';', ' ').ReplaceChar(',', '.'));
        // A line with fewer values than the recognised columns, such as an empty line, is passed
        // over and takes no patch number, so the patches stay contiguous.
        if (values.GetDim() >= mColumnCount && mColumnCount > 0) {
            AddRow(patch, values);
            ++patch;
        }
    }
    // AddRow enlarges by more than one column at a time; the columns never filled must not count
    // as patches.
    for (MvMatrix* m : {mDevice, mCie})
        if (m->GetCols() > patch)
            m->SetSize(m->GetRows(), patch);
    // RGB written as CMY with a zero black column.
    if (mDevice->GetColorType() == MvColorType::CMYK && mDevice->GetCols() > 0) {
        // The largest black value decides: a single patch above 0.01 keeps the whole set CMYK.
        double black = mDevice->GetValue(3, 0);
        for (int c = 1; c < mDevice->GetCols(); ++c)
            black = std::max(black, mDevice->GetValue(3, c));
        if (black <= 0.01) {
            // Drops the black row; the conversion below relies on the other three rows keeping
            // their values.
            mDevice->SetSize(3, mDevice->GetCols());
            mDevice->SetColorType(MvColorType::RGB);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < mDevice->GetCols(); ++c) {
                    // Ink percent to 8-bit RGB, reversed: 0 gives 255, 100 gives 0, and 40 gives
                    // (40 - 100) / 100 * -255 = 153. It is the inverse of the step in
                    // CSCFormatMatrixWriter::Write.
                    double& v = mDevice->GetValueRef(r, c);
                    v = (v - 100.0) / 100.0 * -255.0;
                }
        }
    }
}

// The colour types set by ReadHeaderLine choose which columns are stored; the matrices must keep
// their type when they are resized.
void CSCFormatMatrixReader::AddRow(int patch, const MvVector& values)
{
    const auto put = [&](MvMatrix* m, int rows, int firstColumn) {
        // Room grows from 10 columns at patch 0 to 30 at patch 10 and 70 at patch 30, so long
        // files are not resized on every row.
        if (patch >= m->GetCols())
            m->SetSize(rows, 2 * patch + 10);
        for (int r = 0; r < rows; ++r)
            m->GetValueRef(r, patch) = values[mColumn[firstColumn + r]];
    };
    if (mDevice->GetColorType() == MvColorType::CMYK)
        put(mDevice, 4, kCyan);
    else if (mDevice->GetColorType() == MvColorType::RGB)
        put(mDevice, 3, kRed);
    if (mCie->GetColorType() == MvColorType::Lab)
        put(mCie, 3, kL);
    else if (mCie->GetColorType() == MvColorType::XYZ)
        put(mCie, 3, kX);
}

// ---------------------------------------------------------------------------------------
// CSCFormatMatrixWriter

CSCFormatMatrixWriter::~CSCFormatMatrixWriter() = default;

// Works on copies of both sets and arranges them as device first, CIE second, whichever member
// held which. Every refusal comes before the one write at the end, so refused data leaves the
// stream untouched.
void CSCFormatMatrixWriter::Write(MvStream& stream)
{
    MvMatrix first = mDevice;
    MvMatrix second = mCie;
    if (MvColors::IsCIEColorType(first.GetColorType()) && MvColors::IsDeviceColorType(second.GetColorType()))
        std::swap(first, second);
    if (MvColors::IsSpectralColorType(second.GetColorType()))
        second = ColorConvert(MvColorType::Lab, second);
    // The reader takes one set of CIE columns, Lab before XYZ: two CIE sets are written
    // as that one, so that the file reads back as it was written.
    if (MvColors::IsCIEColorType(first.GetColorType()) && MvColors::IsCIEColorType(second.GetColorType())) {
        // The set that stays is the second one: Lab if either is Lab, and mCie's when both are
        // XYZ.
        if (first.GetColorType() == MvColorType::Lab)
            std::swap(first, second);
        first = MvMatrix();
    }
    // Type 0 stands for an absent set, which is allowed on either side.
    const int firstType = first.GetColorType();
    const int secondType = second.GetColorType();
    const bool firstDevice = firstType == MvColorType::CMYK || firstType == MvColorType::RGB;
    const bool firstCie = firstType == MvColorType::Lab || firstType == MvColorType::XYZ;
    const bool secondCie = secondType == MvColorType::Lab || secondType == MvColorType::XYZ;
    // The format has columns for CMYK (RGB as CMY), Lab and XYZ only.
    if ((firstType != 0 && !firstDevice && !firstCie) || (secondType != 0 && !secondCie))
        MV_RAISE(WrongDataType, MvString::Format("CSC files hold no %s data",
            MvColors::GetColorTypeName(firstType != 0 && !firstDevice && !firstCie ? firstType : secondType).c_str()));
    // RGB falls through to the CMYK names, since it is written as CMY with a black column. Callers
    // must rule out type 0 first.
    const auto names = [](int type) { return type == MvColorType::XYZ ? "X;Y;Z" : type == MvColorType::Lab ? "L;a;b" : "Cyan;Magenta;Yellow;Black"; };
    // The column line starts at offset 32, well inside the range IsCscText searches. The two '%'
    // lines before it hold no column name, so ReadHeaderLine passes over them.
    std::string text = "% CSC gammut file\n% Version: 2\n\n% ";
    if (firstType != 0)
        text += names(firstType);
    if (secondCie) {
        if (firstType != 0)
            text += ";";
        text += names(secondType);
    }
    text += "\n";
    const int count = std::max(first.GetCols(), second.GetCols());
    for (int i = 0; i < count; ++i) {
        std::string row;
        // Each value brings its own ';', and the last one of a row is turned into the line end
        // below.
        const auto add = [&row](double v) { row += MvString::Format("%.2f;", v).c_str(); };
        if (firstType == MvColorType::CMYK) {
            for (int r = 0; r < 4; ++r)
                add(first.GetValue(r, i));
        } else if (firstType == MvColorType::RGB) {
            // RGB 255, 0, 51 is written as 0.00, 100.00, 80.00. Two decimals are fine enough to
            // get whole 8-bit values back after rounding.
            for (int r = 0; r < 3; ++r)
                add(100.0 - first.GetValue(r, i) / 255.0 * 100.0);
            // Fills the Black column named in the header, and tells the reader to turn the set
            // back into RGB.
            add(0.0);
        } else if (firstCie) {
            for (int r = 0; r < 3; ++r)
                add(first.GetValue(r, i));
        }
        if (secondCie)
            for (int r = 0; r < 3; ++r)
                add(second.GetValue(r, i));
        if (!row.empty())
            row.back() = '\n';
        text += row;
    }
    stream.Write(text.data(), int64_t(text.size()));
}

void CSCFormatMatrixWriter::WriteFile(const MvFileSpec& file)
{
    // The lambda captures nothing; the writer reaches it through the self pointer.
    MvWriteFileSafely(
        file, [](MvStream& out, void* self) { static_cast<CSCFormatMatrixWriter*>(self)->Write(out); }, this);
}

MvString CSCFormatMatrixWriter::WriteString()
{
    MvBuffer buffer;
    Write(buffer);
    return buffer.GetString();
}

// ---------------------------------------------------------------------------------------
// PSNFormatMatrixReader

PSNFormatMatrixReader::~PSNFormatMatrixReader() = default;

void PSNFormatMatrixReader::Reset()
{
    *mDevice = MvMatrix();
    *mCie = MvMatrix();
}

void PSNFormatMatrixReader::ReadFile(const MvFileSpec& file) { ReadString(MvReadTextFile(file, kMaxTextBytes)); }

// Splits the text into tokens, then walks them by keyword and passes over those it does not know.
// Results are built in local matrices and assigned at the very end, so after an error both targets
// stay empty from Reset. The tokens are views into text and own nothing.
void PSNFormatMatrixReader::ReadString(const MvString& text)
{
    Reset();
    // The tokens first, so every count can be checked against what remains.
    std::vector<std::string_view> tokens;
    const char* p = text.c_str();
    const char* const end = p + text.GetLength();
    while (p < end) {
        while (p < end && (IsBlank(*p) || *p == '\n' || *p == '\r'))
            ++p;
        const char* start = p;
        while (p < end && !IsBlank(*p) && *p != '\n' && *p != '\r')
            ++p;
        if (p > start)
            tokens.emplace_back(start, size_t(p - start));
    }
    // Used for counts and the colour type only; patch values go through the stricter lambda below.
    const auto number = [](std::string_view t) { return MvString(t.data(), int(t.size())); };
    // A value that is not a number is refused at its line: read as 0 it would pass for a
    // measurement. A decimal comma reads as the point.
    const auto value = [&text](std::string_view t, const char* what, int64_t patch) {
        double v = 0.0;
        if (!MvParseNumberText(t.data(), t.data() + t.size(), &v)) {
            // The token points into text itself, so the line ends before it can be counted
            // directly.
            const int line = 1 + int(std::count(text.c_str(), t.data(), '\n'));
            MV_RAISE(FormatErr, MvString::Format("line %d: %s of patch %lld: \"%.*s\" is not a number", line, what,
                                    (long long)patch + 1, int(std::min<size_t>(t.size(), 40)), t.data()));
        }
        return v;
    };
    MvMatrix device;
    MvMatrix cie;
    int declared = 0;
    int colorType = 0;
    int channels = 0;
    int64_t deviceValues = 0;  // stored so far
    int64_t acquired = 0;
    const int64_t count = int64_t(tokens.size());
    // The branches advance i themselves over the tokens they consume; remaining is the number of
    // tokens after the keyword.
    for (int64_t i = 0; i < count; ++i) {
        const std::string_view t = tokens[size_t(i)];
        const int64_t remaining = count - i - 1;
        if (t == "numPatches" && remaining > 0) {
            declared = number(tokens[size_t(++i)]).ToInt();
        } else if (t == "PatchesColorspace" && remaining > 0) {
            // The patches read so far are of the colour space they were read in.
            if (deviceValues > 0)
                MV_RAISE(FormatErr, "PSN colour space after its patches");
            // This keyword also begins with "Patches", so it has to be tested before the prefix
            // test of the next branch.
            colorType = number(tokens[size_t(++i)]).ToInt();
            try {
                channels = MvColors::GetDimension(colorType);
            } catch (const MvError&) {
                // An unknown colour space is no error yet; the first patch that needs its channels
                // is refused.
                channels = 0;
            }
            if (channels > kMaxPsnChannels)
                MV_RAISE(FormatErr, "PSN colour space of too many channels");
        } else if (t.substr(0, 7) == "Patches") {
            if (colorType == 0 || channels == 0 || declared == 0)
                MV_RAISE(FormatErr, "PSN patch before its colour space and patch count");
            // The matrix is allocated once, at the first patch, when channels and count are both
            // known.
            if (device.GetCols() == 0) {
                // No more patches than tokens: a hostile count allocates nothing.
                if (declared < 0 || declared > remaining)
                    MV_RAISE(FormatErr, "PSN patch count beyond the data");
                device = MvMatrix(channels, declared, colorType);
            }
            ++i;  // the label
            // Stops early when the tokens run out; the check after the loop refuses the incomplete
            // patch.
            for (int k = 0; k < channels && i + 1 < count; ++k) {
                // Values are numbered through the whole file: with 4 channels, value 6 goes to row
                // 2 of column 1.
                const int64_t n = deviceValues++;
                if (n / channels >= declared)
                    MV_RAISE(IndexError, "PSN patch beyond the declared count");
                device.GetValueRef(int(n % channels), int(n / channels)) = value(tokens[size_t(++i)], "device value", n / channels);
            }
        } else if (t == "numAcquiredPatches" && remaining > 0) {
            // A block that declared zero measurements does not count as the first one.
            if (acquired != 0)
                MV_RAISE(IndexError, "second PSN measurement block");
            acquired = number(tokens[size_t(++i)]).ToInt();
            if (colorType == 0)
                MV_RAISE(FormatErr, "PSN measurements before the colour space");
            // Three values per patch: 100 measurements need 300 more tokens. The product is 64-bit
            // and cannot overflow, and the check comes before the allocation.
            if (acquired < 0 || acquired * 3 > count - i - 1)
                MV_RAISE(FormatErr, "PSN measurement count beyond the data");
            cie = MvMatrix(3, int(acquired), MvColorType::Lab);
            for (int64_t k = 0; k < 3 * acquired; ++k)
                cie.GetValueRef(int(k % 3), int(k / 3)) = value(tokens[size_t(++i)], "Lab value", k / 3);
        }
    }
    // Every declared patch with all its values, and as many measurements as patches.
    const int devicePatches = channels > 0 ? int(deviceValues / channels) : 0;
    // The column test must come first: channels may be 0 when no patch was read, and the remainder
    // would then divide by zero.
    if (device.GetCols() > 0 && (deviceValues % channels != 0 || devicePatches != declared))
        MV_RAISE(FormatErr, MvString::Format("PSN: numPatches is %d, the file has %lld values of %d channels", declared,
                                (long long)deviceValues, channels));
    // Measurements without any patch are refused here too, as devicePatches is then 0.
    if (acquired > 0 && acquired != devicePatches)
        MV_RAISE(FormatErr, MvString::Format("PSN: %lld measurements of %d patches", (long long)acquired, devicePatches));
    // Ink values are stored as 0 to 255 and handed out as percent: 51 becomes 20. Other colour
    // spaces keep their numbers.
    if (MvColors::IsInkColorType(colorType) && device.GetCols() > 0) {
        device /= 255.0;
        device *= 100.0;
    }
    // The measurements belong to the patches: a block of none adds no data set, one of
    // another count than the patches read would give the chart data sets of two sizes.
    if (acquired == 0)
        cie = MvMatrix();
    else if (device.GetCols() > 0 && cie.GetCols() != device.GetCols())
        MV_RAISE(FormatErr, MvString::Format("PSN measurements of %d patches for %d patches", cie.GetCols(),
            device.GetCols()));
    *mDevice = device;
    *mCie = cie;
}
