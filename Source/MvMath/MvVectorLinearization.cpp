/*
 * Applies one tone curve per channel to vectors and matrices, and converts the set of curves to
 * and from text and a binary curve file. The curves live in mCurves, whose size is both the source
 * and the destination dimension. Single vectors go through MapThroughCurves in either direction,
 * while ApplyMatrix runs a whole row through its curve at once. FromString and ReadACV parse into
 * a local array and replace mCurves only at the end, so malformed input raises while the old
 * curves are still in place. File values measure light and curves measure ink, so reading and
 * writing both take complements to 1.
 */
#include "MvMath/MvVectorLinearization.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "MvCore/MvError.h"
#include "MvTools/MvProgress.h"
#include "Mvio/MvFile.h"
#include "Mvio/MvFileSpec.h"

MV_IMPLEMENT_CLASS(MvVectorLinearization, MvTrafo)

namespace {

constexpr int kACVVersion = 4;
// A composite record, at least one channel record and a closing record; the upper limit of 17
// therefore leaves room for 15 channels.
constexpr int kACVMinRecords = 3;
constexpr int kACVMaxRecords = 17;
constexpr int kACVMaxValue = 255;
constexpr int kACVCurveSize = 256;  // values of a curve read from a file
constexpr char kCurveEnd = '|';
// The older text form wrote the count as the one character '0' + n.
constexpr int kMaxOldFormCurves = 255 - '0';

// in with value i replaced by op(curve i, value i) for every curve.
template <class Op>
MvVector MapThroughCurves(const MvArray<MvCurveLinearization>& curveList, const MvVector& in, Op op)
{
    MvVector out(in);
    const int n = curveList.GetSize();
    // Fewer curves than values is accepted: the values past the last curve keep what was copied
    // from the input.
    if (n > out.GetDim())
        MV_RAISE(IndexError, "input with fewer values than curves");
    // The copy above may share its block with the input, and GetBuffer does not detach. Without
    // this call the loop would write into the caller's vector.
    out.MakeUnique();
    double* v = out.GetBuffer();
    const MvCurveLinearization* curves = curveList.GetData();
    for (int i = 0; i < n; ++i)
        v[i] = op(curves[i], v[i]);
    return out;
}

// The 8-bit file value of v in [0, 1].
uint16_t ToACVValue(double v)
{
    const double scaled = v * 255.0;
    if (!(scaled >= 0.0))
        return 0;  // below 0, or NaN
    // Rounding would give 255 from here on anyway; returning early keeps huge or infinite values
    // out of the integer cast, where they would be undefined. Below it, v = 0.5 gives 127.5 + 0.5,
    // so 128.
    if (scaled >= 254.5)
        return 255;
    return uint16_t(scaled + 0.5);
}

// Bounded reading of the big-endian words of a curve file.
class MvACVWords {
public:
    // Counts whole 16-bit words, so an odd last byte is never read. The bytes are not copied and
    // must outlive the reader.
    MvACVWords(const uint8_t* bytes, int64_t count) : mBytes(bytes), mCount(count / 2) {}
    int64_t Left() const { return mCount - mNext; }
    int Next()
    {
        if (mNext >= mCount)
            MV_RAISE(IndexError, "curve file ends inside a curve record");
        // mNext counts words, hence the factor 2. The high byte comes first: bytes 1 and 2 read as
        // 258.
        const uint8_t* p = mBytes + 2 * mNext++;
        return (int(p[0]) << 8) | p[1];
    }

private:
    const uint8_t* mBytes;
    int64_t mCount;
    int64_t mNext = 0;
};

// One record as a 256-value curve through its points (cubic spline, clipped).
MvCurveLinearization ReadACVRecord(MvACVWords& words)
{
    const int points = words.Next();
    if (points > kACVMaxValue)
        MV_RAISE(FormatErr, "curve file record with more than 255 points");
    // Checked before the point loop, so that neither Next call in it can run out of words.
    if (words.Left() < 2 * int64_t(points))
        MV_RAISE(IndexError, "curve file ends inside a curve record");
    MvVector x(points);
    MvVector y(points);
    for (int k = 0; k < points; ++k) {
        // The output value precedes the input value in each stored pair.
        const int output = words.Next();
        const int input = words.Next();
        if (output > kACVMaxValue || input > kACVMaxValue)
            MV_RAISE(FormatErr, "curve file point outside 0..255");
        // Increasing file inputs (light) become increasing curve inputs (ink).
        x.GetBuffer()[points - 1 - k] = 1.0 - input / 255.0;
        // The mirrored index keeps x ascending after the complement. With two points, a first pair
        // (0, 0) lands in slot 1 as (1, 1), and a second pair (255, 255) in slot 0 as (0, 0).
        y.GetBuffer()[points - 1 - k] = 1.0 - output / 255.0;
    }
    MvCurveLinearization curve;
    curve.SetFromPointsSpline(x, y, kMvCurveCubicSpline, kACVCurveSize, 0);
    return curve;
}

void AppendWord(std::vector<uint8_t>& out, int word)
{
    // High byte first, as MvACVWords::Next expects; word must lie in 0..65535, since higher bits
    // are dropped.
    out.push_back(uint8_t(word >> 8));
    out.push_back(uint8_t(word));
}

void AppendIdentityRecord(std::vector<uint8_t>& out)
{
    // A point count of 2, then the pairs (0, 0) and (255, 255): five words in all, which the size
    // estimate in WriteACV relies on.
    for (int word : {2, 0, 0, 255, 255})
        AppendWord(out, word);
}

}  // namespace

MvVectorLinearization::MvVectorLinearization() = default;

MvVectorLinearization::~MvVectorLinearization() = default;

int MvVectorLinearization::GetSrcDim() const { return mCurves.GetSize(); }

int MvVectorLinearization::GetDstDim(int /*srcDim*/) const { return mCurves.GetSize(); }

bool MvVectorLinearization::Prepare(int /*srcColorType*/) { return true; }

int MvVectorLinearization::GetOption(int index)
{
    // An option 1 that still reads -1 is set to 1 on its first query, so this getter can change
    // the stored option.
    if (index == 1 && MvTrafo::GetOption(1) == -1)
        MvTrafo::SetOption(1, 1);
    return MvTrafo::GetOption(index);
}

MvVector MvVectorLinearization::Transform(const MvVector& in, MvTrafoInfo** /*info*/) { return ApplyCurves(in); }

// Each row is a channel and each column one vector. Returns false with out untouched when there is
// no column or there are fewer rows than curves; rows past the last curve are copied unchanged.
bool MvVectorLinearization::ApplyCurvesToColumns(const MvMatrix& in, MvMatrix& out) const
{
    const int rows = in.GetRows(), cols = in.GetCols();
    const int n = mCurves.GetSize();
    if (cols <= 0 || n > rows)
        return false;
    out = in;
    // Must come before the element access below: with no curves the matrix may have no rows, and
    // then no element (0, 0).
    if (n == 0)
        return true;
    double* v = &out.GetValueRef(0, 0);  // detached: row-major values of this matrix only
    const MvCurveLinearization* curves = mCurves.GetData();
    // Row i starts at i * cols, so with 1000 columns channel 2 begins at value 2000. The product
    // is widened first because it can exceed the int range.
    for (int i = 0; i < n; ++i)
        curves[i].ApplyToValues(v + int64_t(i) * cols, cols);
    return true;
}

MvMatrix MvVectorLinearization::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    MvMatrix out;
    // The exact type is compared because a derived class may transform differently; it gets the
    // general path of the base class, as do matrices the direct path declines.
    if (typeid(*this) != typeid(MvVectorLinearization) || !ApplyCurvesToColumns(in, out))
        return MvTrafo::ApplyMatrix(in, progress);
    if (progress)
        progress->SetProgress(1.0);
    return out;
}

int MvVectorLinearization::SetIdentityAll()
{
    const int n = mCurves.GetSize();
    for (int i = 0; i < n; ++i)
        mCurves[i].SetIdentity();
    return n;
}

// With no curves the result is true.
bool MvVectorLinearization::IsIdentity() const
{
    for (const MvCurveLinearization& curve : mCurves)
        if (!curve.IsIdentity())
            return false;
    return true;
}

MvVector MvVectorLinearization::ApplyCurves(const MvVector& in) const
{
    return MapThroughCurves(
        mCurves, in, [](const MvCurveLinearization& curve, double x) { return curve.Apply(x); });
}

// Inverts value by value and leaves the curves as they are, unlike InvertAll, which replaces them.
MvVector MvVectorLinearization::ApplyInverseCurves(const MvVector& in) const
{
    return MapThroughCurves(
        mCurves, in, [](const MvCurveLinearization& curve, double x) { return curve.ApplyInverse(x); });
}

int MvVectorLinearization::InvertAll()
{
    const int n = mCurves.GetSize();
    // Channels whose curves share one table (one tone curve for all) share its inverse:
    // the tables are told apart by their buffers, all alive while they are noted.
    std::vector<const double*> tables(size_t(std::max(n, 0)), nullptr);
    std::vector<int> dims(tables.size(), 0);
    for (int i = 0; i < n; ++i) {
        const MvVector table = mCurves[i].GetCurve();
        dims[size_t(i)] = table.GetDim();
        if (table.GetDim() >= 2)
            tables[size_t(i)] = table.GetBuffer();
    }
    for (int i = 0; i < n; ++i) {
        int same = -1;
        for (int k = 0; k < i && same < 0 && tables[size_t(i)]; ++k)
            if (tables[size_t(k)] == tables[size_t(i)] && dims[size_t(k)] == dims[size_t(i)])
                same = k;
        if (same >= 0)
            mCurves[i].SetCurve(mCurves[same].GetCurve());
        else
            mCurves[i].Invert();
    }
    return n;
}

void MvVectorLinearization::SetCurveCount(int n) { mCurves.SetSize(n); }

int MvVectorLinearization::GetCurveCount() const { return mCurves.GetSize(); }

int MvVectorLinearization::SetGammaAll(double g)
{
    const int n = mCurves.GetSize();
    for (int i = 0; i < n; ++i)
        mCurves[i].SetGamma(g);
    return n;
}

MvCurveLinearization& MvVectorLinearization::GetCurve(int index) { return mCurves.At(index); }

const MvCurveLinearization& MvVectorLinearization::GetCurve(int index) const { return mCurves.At(index); }

// Text form.

MvString MvVectorLinearization::ToString(const char* format) const
{
    const int n = mCurves.GetSize();
    if (n == 0)
        return MvString();  // the form FromString reads as no curves
    // Each curve ends with '|', so curves whose texts differ in length read back.
    MvString text = MvString::Format("%d ", n);
    for (const MvCurveLinearization& curve : mCurves) {
        text += curve.ToString(format);
        text += kCurveEnd;
    }
    return text;
}

void MvVectorLinearization::FromString(const MvString& text)
{
    const int length = text.GetLength();
    if (length == 0) {
        SetCurveCount(0);
        return;
    }
    const char* s = text.c_str();
    const char* end = s + length;
    int n = 0;
    const char* body = nullptr;
    if (*s >= '0' && *s <= '9') {
        const std::from_chars_result r = std::from_chars(s, end, n);
        if (r.ec != std::errc())
            MV_RAISE(FormatErr, "curve count out of range");
        body = r.ptr;
    } else {
        // Characters after '9' continue the count, so ':' means 10; those before '0' give a
        // negative number, which the check below refuses.
        n = int(static_cast<unsigned char>(*s)) - '0';  // the older one-character count
        body = s + 1;
    }
    if (n < 1)
        MV_RAISE(ArgErr, "curve count below 1");
    if (body < end)
        ++body;  // the blank after the count
    MvArray<MvCurveLinearization> curves;
    const MvString rest(body, int(end - body));
    if (rest.Find(kCurveEnd) >= 0) {
        int ends = 0;
        for (const char* p = body; p < end; ++p)
            ends += *p == kCurveEnd;
        const int tail = rest.ReverseFind(kCurveEnd) + 1;
        // The number of end marks must equal n, and only blanks or line ends may follow the last
        // one. The loop below can then count on finding a mark for each curve.
        if (ends != n || !rest.Mid(tail).Trim(" \t\r\n").IsEmpty())
            MV_RAISE(FormatErr, "curve text does not hold the announced number of curves");
        curves.SetSize(n);
        int start = 0;
        for (int k = 0; k < n; ++k) {
            const int stop = rest.Find(kCurveEnd, start);
            curves[k].FromString(rest.Mid(start, stop - start));
            start = stop + 1;
        }
    } else {
        // The older form: curve texts of equal length one after the other.
        if (n > kMaxOldFormCurves)
            MV_RAISE(FormatErr, "curve count too large for the undelimited curve text");
        curves.SetSize(n);
        // Integer division: 10 characters for 3 curves give 3 each, and the last character is
        // ignored. With fewer characters than curves m is 0 and each curve gets an empty text.
        const int m = int(end - body) / n;
        for (int k = 0; k < n; ++k)
            curves[k].FromString(m > 0 ? rest.Mid(k * m, m) : MvString());
    }
    SetCurveCount(n);
    for (int k = 0; k < n; ++k)
        mCurves[k] = curves[k];
}

// Joins curves pairwise by index. A null argument does nothing, and extra curves in other are
// ignored.
void MvVectorLinearization::Concatenate(const MvVectorLinearization* other)
{
    if (!other)
        return;
    if (other->GetCurveCount() < mCurves.GetSize())
        MV_RAISE(IndexError, "fewer curves to concatenate than this linearization has");
    if (other == this) {
        // Joining with itself needs a separate snapshot, so that the second operand stays the
        // original curve while the first is being changed.
        MvArray<MvCurveLinearization> copy(mCurves);
        copy.MakeUnique();
        for (int i = 0; i < mCurves.GetSize(); ++i)
            mCurves[i].Concatenate(copy[i], 0);
        return;
    }
    for (int i = 0; i < mCurves.GetSize(); ++i)
        mCurves[i].Concatenate(other->GetCurve(i), 0);
}

// Curve files.

void MvVectorLinearization::WriteACV(const MvFileSpec& file, int mode)
{
    const int n = mCurves.GetSize();
    // n + 2 records must stay within what ReadACV accepts.
    if (n < kACVMinRecords - 2 || n > kACVMaxRecords - 2)
        MV_RAISE(ArgErr, "curve files hold 1 to 15 curves");
    // Any mode other than kMvACVPoints16 writes 11 points. With 16, the steps of 1/15 fall on
    // whole file values: 0, 17, 34 up to 255.
    const int points = mode == kMvACVPoints16 ? 16 : 11;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(2 * (2 + 5 * 2 + n * (1 + 2 * points))));
    AppendWord(bytes, kACVVersion);
    AppendWord(bytes, n + 2);
    AppendIdentityRecord(bytes);
    for (const MvCurveLinearization& curve : mCurves) {
        AppendWord(bytes, points);
        for (int j = 0; j < points; ++j) {
            const double h = double(j) / (points - 1);
            // h is light, so the curve is evaluated at the ink amount 1 - h and its result is
            // turned back into light, the reverse of ReadACVRecord.
            const double l = curve.Apply(1.0 - h);
            // fmax returns the operand that is a number, so a NaN from the curve becomes 0.
            const double m = std::fmin(std::fmax(1.0 - l, 0.0), 1.0);
            AppendWord(bytes, ToACVValue(m));
            AppendWord(bytes, ToACVValue(h));
        }
    }
    AppendIdentityRecord(bytes);
    // Opened only once all bytes are assembled, so a refused curve count does not touch an
    // existing file.
    MvFile out(file, MvFile::kModeWrite);
    out.Write(bytes.data(), int64_t(bytes.size()));
    out.Close();
}

void MvVectorLinearization::ReadACV(const MvFileSpec& file, int flags)
{
    MvFile in(file, MvFile::kModeRead);
    const int64_t length = in.GetLength();
    if (length > kMaxACVBytes)
        MV_RAISE(FormatErr, "curve file too large");
    // The read has its own bound, one byte above the limit, so an oversized result is still
    // recognised and refused by the overload below.
    const MvArray<uint8_t> bytes = in.ReadBytes(kMaxACVBytes + 1);
    in.Close();
    ReadACV(bytes.GetData(), bytes.GetSize(), flags);
}

void MvVectorLinearization::ReadACV(const uint8_t* bytes, int64_t count, int flags)
{
    // Four bytes hold the version and the record count, so the two header reads below cannot run
    // out.
    if (!bytes || count < 4 || count % 2 != 0)
        MV_RAISE(FormatErr, "curve file too short or of odd size");
    if (count > kMaxACVBytes)
        MV_RAISE(FormatErr, "curve file too large");
    MvACVWords words(bytes, count);
    if (words.Next() != kACVVersion)
        MV_RAISE(FormatErr, "curve file of another version");
    const int records = words.Next();
    if (records < kACVMinRecords || records > kACVMaxRecords)
        MV_RAISE(FormatErr, "curve file record count outside 3..17");
    // The last record is not read: a file of n channel curves holds n + 2 records.
    const MvCurveLinearization composite = ReadACVRecord(words);
    MvArray<MvCurveLinearization> curves(records - 2);
    for (int r = 0; r < records - 2; ++r) {
        curves[r] = ReadACVRecord(words);
        // The composite applies to all channels, so it is folded into each one. WriteACV stores an
        // identity record in that place.
        curves[r].Concatenate(composite, 0);
    }
    // The flag has an effect only for three channel curves, where the composite becomes a fourth.
    if ((flags & kMvACVAddComposite) && curves.GetSize() == 3)
        curves.Append(composite);
    SetCurveCount(curves.GetSize());
    for (int k = 0; k < curves.GetSize(); ++k)
        mCurves[k] = curves[k];
}
