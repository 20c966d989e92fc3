/*
 * Implements a vector of doubles with a colour type, whose values lie either in an array inside
 * the object or in a reference-counted block that several vectors can share; mValues points at
 * whichever is in use. Code that changes values in place detaches from a shared block first,
 * through MakeUnique or SetDim, so other owners keep theirs. A negative dimension is a marker
 * without values, and the loops and copies treat it as empty. Ranges given as first and last go
 * through ResolveRange, and the free operators build a new vector and fill its buffer.
 */
#include "MvMath/MvVector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvMath/MvNumberText.h"
#include "Mvio/MvStream.h"
#include "Mvio/MvXStream.h"

namespace {

// Dimension limit of the block form (8 MB of values): the reader allocates what the
// text declares, also for values the text leaves out.
constexpr int kMaxTextDim = 1 << 20;
// Tokens of the block form are at most 511 characters: the longest number Write prints
// with "%f", that of the largest double, has 317, and the keywords are short.
constexpr int64_t kTokenSize = 512;
// Bytes of a comment line skipped at once; the rest reads as tokens.
constexpr int64_t kCommentSkip = 1000;

// Compares the raw dimensions, so two markers match only when their negative values are equal; the
// loops that follow then do nothing.
void CheckSameDim(const MvVector& a, const MvVector& b)
{
    if (a.GetDim() != b.GetDim())
        MV_RAISE(DimMismatch, "vector dimensions differ");
}

// Runs before ResolveRange in the reductions that have no answer without values, so an empty
// vector raises DimMismatch there instead of the IndexError of an empty range.
void CheckNotEmpty(const MvVector& v)
{
    if (v.GetDim() <= 0)
        MV_RAISE(DimMismatch, "empty vector");
}

// The C library's integer conversion of a word (strtol rules), saturated to 32 bits; 0
// for a word that is no number.
int TokenToInt(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    int64_t value = 0;
    // Saturates at 2147483648, one more than INT32_MAX, because the negative side reaches that
    // far: "-99999999999" gives -2147483648. Clamping after each digit also keeps the 64-bit
    // product from overflowing on long digit strings. The positive side loses the extra one below.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return int(value);
}

bool IsTrailingBlank(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// A result of a's dimension (0 for a marker) and colour type, its values still to be set.
MvVector ResultLike(const MvVector& a) { return MvVector(std::max(a.GetDim(), 0), a.GetColorType()); }

}  // namespace

void MvVector::RaiseIndex() { MV_RAISE(IndexError, "vector index"); }

// Needs mDim set to a positive value beforehand. It overwrites mBlock without dropping an owner,
// so it is meant for a vector that holds no block at that moment. Null values give zeros.
void MvVector::AllocateBlock(const double* values)
{
    mBlock = new MvRefDataPtr<double>(uint64_t(mDim));
    mValues = mBlock->GetData();
    if (values)
        std::memcpy(mValues, values, sizeof(double) * size_t(mDim));
    else
        std::fill_n(mValues, mDim, 0.0);
}

// The delegated constructor sets up storage for dim values; here only the first min(dim, 4) are
// overwritten. With dim 2, value2 and value3 are ignored.
MvVector::MvVector(int dim, int colorType, double value0, double value1, double value2, double value3) :
    MvVector(dim, colorType)
{
    const double first[4] = {value0, value1, value2, value3};
    for (int i = 0; i < 4 && i < dim; ++i)
        mValues[i] = first[i];
}

MvVector::MvVector(const MvVectorData& src) { Assign(src); }

MvVector& MvVector::operator=(const MvVector& other)
{
    if (this == &other)
        return *this;
    // The new owner is counted before the old one is dropped, so when both vectors already share
    // one block its count rises and falls back without dipping in between.
    if (other.mBlock)
        other.mBlock->AddOwner();
    if (mBlock)
        mBlock->DropOwner();
    mBlock = other.mBlock;
    // Values in a block are shared by copying the pointer. Inline values must be copied
    // themselves, since other.mValues would point into the other object and dangle once that is
    // gone.
    if (mBlock)
        mValues = other.mValues;
    else
        CopyInline(other);
    mColorType = other.mColorType;
    mDim = other.mDim;
    return *this;
}

// Requires a block. This vector's own reference is dropped only after the copy, so the old block
// stays alive while it is read.
void MvVector::Detach()
{
    // Copies the whole capacity: values beyond a shrunk dimension come along.
    const uint64_t capacity = mBlock->GetCount();
    auto* fresh = new MvRefDataPtr<double>(capacity);
    std::memcpy(fresh->GetData(), mBlock->GetData(), sizeof(double) * capacity);
    mBlock->DropOwner();
    mBlock = fresh;
    mValues = fresh->GetData();
}

// Reads the source through its accessors, one value at a time. A negative source dimension is
// taken over as a marker, and the loop then copies nothing.
MvVector& MvVector::Assign(const MvVectorData& src)
{
    MakeUnique();
    mColorType = src.GetColorType();
    SetDim(src.GetDim());
    for (int i = 0; i < mDim; ++i)
        mValues[i] = src.GetValue(i);
    return *this;
}

void MvVector::SetDim(int n)
{
    if (n < 0) {
        mDim = n;  // a marker: the storage stays as it is
        return;
    }
    // A shrunk vector stays in its block, so the limit is the block's size and not the current
    // dimension. Values that come back into range are zeroed: going from 8 to 5 and back to 8
    // reads 0 at indices 5 to 7. After a marker, zeroing starts at index 0.
    const int64_t capacity = mBlock ? int64_t(mBlock->GetCount()) : kInlineValues;
    if (n <= capacity) {
        MakeUnique();
        for (int i = std::max(mDim, 0); i < n; ++i)
            mValues[i] = 0.0;
        mDim = n;
        return;
    }
    // The block is requested for exactly n values, without slack, so growing one value at a time
    // beyond the capacity copies everything at each step. A block smaller than the inline array
    // can also be left for that array here.
    auto* fresh = n > kInlineValues ? new MvRefDataPtr<double>(uint64_t(n)) : nullptr;
    double* values = fresh ? fresh->GetData() : mInline;
    const int keep = std::clamp(mDim, 0, n);
    if (values != mValues)
        std::memcpy(values, mValues, sizeof(double) * size_t(keep));
    std::fill(values + keep, values + n, 0.0);
    // Dropped only now, because the kept values were just read from it; other owners go on using
    // it.
    if (mBlock)
        mBlock->DropOwner();
    mBlock = fresh;
    mValues = values;
    mDim = n;
}

double MvVector::GetValue(int i) const { return (*this)[i]; }

double& MvVector::GetValueRef(int i) { return (*this)[i]; }

void MvVector::SetValues(int n, ...)
{
    SetDim(n);
    MakeUnique();
    va_list args;
    va_start(args, n);
    for (int i = 0; i < n; ++i)
        mValues[i] = va_arg(args, double);
    va_end(args);
}

// The values pointer must not point into this vector, since SetDim may replace the storage before
// the copy. A null pointer sets all n values to 0.
void MvVector::SetData(int n, const double* values)
{
    SetDim(n);
    MakeUnique();
    if (n > 0 && values)
        std::memcpy(mValues, values, sizeof(double) * size_t(n));
    else if (n > 0)
        std::fill_n(mValues, n, 0.0);
}

// The caller provides room for GetDim() doubles; an empty vector or a marker leaves the buffer
// untouched.
void MvVector::GetData(double* out) const
{
    if (mDim > 0)
        std::memcpy(out, mValues, sizeof(double) * size_t(mDim));
}

// Each value is coded against the bounds of its own channel, hence the demand for equal
// dimensions. The size of out cannot be checked here: it must hold one code per value.
void MvVector::ToUInt16(unsigned short* out, const MvVector& min, const MvVector& max) const
{
    if (!out || min.mDim != mDim || max.mDim != mDim)
        MV_RAISE(ArgErr, "code buffer or channel bounds do not fit the vector");
    for (int i = 0; i < mDim; ++i)
        out[i] = DoubleToUInt16Range(mValues[i], min.mValues[i], max.mValues[i]);
}

// The bounds decide the new dimension, and codes must hold that many entries. The colour type
// stays as it was.
void MvVector::FromUInt16(const unsigned short* codes, const MvVector& min, const MvVector& max)
{
    if (!codes || min.mDim != max.mDim)
        MV_RAISE(ArgErr, "no codes or channel bounds of different dimension");
    SetDim(min.mDim);
    MakeUnique();
    for (int i = 0; i < mDim; ++i)
        mValues[i] = UInt16ToDoubleRange(codes[i], min.mValues[i], max.mValues[i]);
}

void MvVector::ToUInt8(unsigned char* out, const MvVector& min, const MvVector& max) const
{
    if (!out || min.mDim != mDim || max.mDim != mDim)
        MV_RAISE(ArgErr, "code buffer or channel bounds do not fit the vector");
    for (int i = 0; i < mDim; ++i)
        out[i] = DoubleToUInt8Range(mValues[i], min.mValues[i], max.mValues[i]);
}

void MvVector::FromUInt8(const unsigned char* codes, const MvVector& min, const MvVector& max)
{
    if (!codes || min.mDim != max.mDim)
        MV_RAISE(ArgErr, "no codes or channel bounds of different dimension");
    SetDim(min.mDim);
    MakeUnique();
    for (int i = 0; i < mDim; ++i)
        mValues[i] = UInt8ToDoubleRange(codes[i], min.mValues[i], max.mValues[i]);
}

// Text forms.

MvString MvVector::ToString(const char* format, const char* separator) const
{
    MvString text;
    // The default format brings its own blank between values, so it works with a null separator.
    if (!format)
        format = "%f ";
    for (int i = 0; i < mDim; ++i) {
        if (i > 0 && separator)
            text += separator;
        MvAppendDouble(text, format, mValues[i]);
    }
    int length = text.GetLength();
    const char* s = text.c_str();
    // Removes the blank that the format leaves after the last value: with "%f " the values 1 and 2
    // give "1.000000 2.000000" without a blank at the end.
    while (length > 0 && IsTrailingBlank(s[length - 1]))
        --length;
    if (length < text.GetLength())
        text.SetLength(length);
    return text;
}

void MvVector::FromString(const MvString& text)
{
    const MvString copy = text.Find(',') >= 0 ? text.ReplaceChar(',', '.') : text;
    const char* begin = copy.c_str();
    const char* end = begin + copy.GetLength();
    // Counted first, so that the vector grows once.
    int count = 0;
    double value = 0.0;
    // Stops at the first place where no number can be scanned; text after it is ignored. The
    // second pass below starts at the same place and repeats the same scans, so p does not become
    // null within its count steps.
    for (const char* p = begin; p < end && (p = MvScanDouble(p, end, &value)) != nullptr;)
        ++count;
    // Going through 0 first discards the old values, so that growing the vector does not copy them
    // into the new storage.
    SetDim(0);
    SetDim(count);
    MakeUnique();
    const char* p = begin;
    for (int i = 0; i < count; ++i)
        p = MvScanDouble(p, end, &mValues[i]);
}

void MvVector::Write(MvStream& stream, const char* format) const
{
    // "DIM %2d\n" and "TYPE %ld\n"
    char header[32] = "DIM ";
    std::to_chars_result r = std::to_chars(header + 4, header + sizeof header, mDim);
    // One digit leaves the end at offset 5: for dimension 3 the text "DIM 3" becomes "DIM  3".
    // Longer numbers, and negative ones with their sign, already fill two characters or more.
    if (r.ptr - header < 6) {  // right-aligned in two characters
        header[5] = header[4];
        header[4] = ' ';
        r.ptr = header + 6;
    }
    *r.ptr++ = '\n';
    stream.Write(header, r.ptr - header);
    std::memcpy(header, "TYPE ", 5);
    r = std::to_chars(header + 5, header + sizeof header, long(mColorType));
    *r.ptr++ = '\n';
    stream.Write(header, r.ptr - header);
    stream.Write("BEGIN_DATA\n", 11);
    // Collected in one string and written with a single call. The 12 characters per value are only
    // an estimate for the reservation; longer numbers let the string grow.
    std::string values;
    values.reserve(size_t(std::max(mDim, 0)) * 12);
    for (int i = 0; i < mDim; ++i) {
        MvAppendDouble(values, format, mValues[i]);
        values += '\t';
    }
    stream.Write(values.data(), int64_t(values.size()));
    stream.Write("\nEND_DATA\n", 10);
}

void MvVector::Read(MvStream& stream)
{
    // A wrapper of our own that holds a reference to the caller's stream while it lives.
    MvXStream text(&stream, false);
    char token[kTokenSize];
    // The next token that is not a comment; "" at the end of the stream.
    const auto next = [&]() -> char* {
        for (;;) {
            int delimiter = 0;
            text.ReadToken(token, kTokenSize, &delimiter, false);
            if (token[0] != '#')
                return token;
            // When the token already ended at a line break, the comment is over, and reading on
            // would swallow the line after it.
            if (delimiter != '\n' && delimiter != '\r')
                text.ReadLine(nullptr, kCommentSkip);
        }
    };

    int dim = 0;
    int type = 0;
    bool declared = false;
    // DIM and TYPE may come in either order, a repeated one replaces the earlier value, and a
    // missing TYPE leaves 0. Unknown words are skipped.
    for (;;) {
        const char* word = next();
        if (!*word)
            MV_RAISE(EOFReached, "vector text ends before BEGIN_DATA");
        if (CompareNoCase(word, "DIM") == 0) {
            // This call overwrites the buffer that word points to, so word must not be read again
            // in this branch.
            const char* number = next();
            dim = TokenToInt(number);
            // TokenToInt gives 0 for a word that is no number as well, so only the literal "0"
            // counts as a declared zero: "DIM x" leaves the dimension undeclared and BEGIN_DATA
            // then fails.
            declared = std::strcmp(number, "0") == 0 || dim != 0;
        } else if (CompareNoCase(word, "TYPE") == 0) {
            type = TokenToInt(next());
        } else if (CompareNoCase(word, "BEGIN_DATA") == 0) {
            // An empty vector, as Write writes it, declares its dimension 0.
            if (dim < 0 || !declared)
                MV_RAISE(ArgErr, "BEGIN_DATA before a positive dimension");
            if (dim > kMaxTextDim)
                MV_RAISE(ArgErr, "vector dimension too large");
            break;
        }
    }

    // The values are collected first: the vector changes only when the block is complete.
    double smallValues[kInlineValues];
    std::vector<double> largeValues;
    int count = 0;
    for (;;) {
        char* word = next();
        if (!*word)
            MV_RAISE(IndexError, "vector text ends inside the data");
        if ((word[0] == 'E' || word[0] == 'e') && CompareNoCase(word, "END_DATA") == 0)
            break;
        // Tested after END_DATA, so a block with exactly dim values passes; with dimension 0 the
        // first value already raises.
        if (count >= dim)
            MV_RAISE(IndexError, "more vector values than its dimension");
        if (char* comma = std::strchr(word, ','))
            *comma = '.';  // the first comma is the decimal point
        const double value = ParseDouble(word);
        if (count < kInlineValues) {
            smallValues[count] = value;
        } else {
            // The first value that no longer fits the local array moves the earlier ones over, so
            // largeValues holds the whole sequence from then on. Its size follows the values
            // present in the text, not the declared dimension.
            if (count == kInlineValues)
                largeValues.assign(smallValues, smallValues + kInlineValues);
            largeValues.push_back(value);
        }
        ++count;
    }
    const double* values = count > kInlineValues ? largeValues.data() : smallValues;

    // Values not in the text keep what SetDim leaves: earlier ones, or zeros.
    SetDim(dim);
    MakeUnique();
    mColorType = type;
    if (count > 0)
        std::memcpy(mValues, values, sizeof(double) * size_t(count));
}

// Comparison and arithmetic in place.

bool MvVector::operator!=(const MvVector& other) const
{
    if (mDim != other.mDim)
        return true;
    // Vectors that share a block are equal without a look at the values, and so are two markers of
    // the same negative dimension.
    if (mValues == other.mValues || mDim <= 0)
        return false;
    // Compares bits, not numbers: 0.0 and -0.0 differ, while a NaN equals one with the same bits.
    // The colour type plays no part.
    return std::memcmp(mValues, other.mValues, sizeof(double) * size_t(mDim)) != 0;
}

MvVector& MvVector::operator*=(double f)
{
    if (f == 1.0)
        return *this;
    MakeUnique();
    for (int i = 0; i < mDim; ++i)
        mValues[i] *= f;
    return *this;
}

MvVector& MvVector::operator/=(double f)
{
    if (f == 1.0)
        return *this;
    // Raised before the vector detaches or changes, so the caller keeps its old values.
    if (f == 0.0)
        MV_RAISE(DivZero, "vector divided by 0");
    MakeUnique();
    for (int i = 0; i < mDim; ++i)
        mValues[i] /= f;
    return *this;
}

MvVector& MvVector::operator+=(double c)
{
    if (c == 0.0)
        return *this;
    MakeUnique();
    for (int i = 0; i < mDim; ++i)
        mValues[i] += c;
    return *this;
}

MvVector& MvVector::operator-=(double c)
{
    if (c == 0.0)
        return *this;
    MakeUnique();
    for (int i = 0; i < mDim; ++i)
        mValues[i] -= c;
    return *this;
}

MvVector& MvVector::operator+=(const MvVector& other)
{
    CheckSameDim(*this, other);
    MakeUnique();
    const double* b = other.mValues;  // read after the detach: other may be this vector
    for (int i = 0; i < mDim; ++i)
        mValues[i] += b[i];
    return *this;
}

MvVector& MvVector::operator-=(const MvVector& other)
{
    CheckSameDim(*this, other);
    MakeUnique();
    const double* b = other.mValues;
    for (int i = 0; i < mDim; ++i)
        mValues[i] -= b[i];
    return *this;
}

// Editing.

void MvVector::Insert(int i, double value)
{
    // A position equal to the dimension appends. A marker refuses every position.
    if (i < 0 || i > mDim)
        MV_RAISE(IndexError, "insert position outside the vector");
    const int old = mDim;
    SetDim(old + 1);  // detaches
    // The ranges overlap, hence memmove: inserting at 1 into three values shifts the two from
    // index 1 up by one place.
    std::memmove(mValues + i + 1, mValues + i, sizeof(double) * size_t(old - i));
    mValues[i] = value;
}

void MvVector::RemoveAt(int i)
{
    if (i < 0 || i >= mDim)
        MV_RAISE(IndexError, "remove position outside the vector");
    MakeUnique();
    // Closes the gap by moving the values behind i; for the last index that is none, and SetDim
    // alone removes it.
    std::memmove(mValues + i, mValues + i + 1, sizeof(double) * size_t(mDim - i - 1));
    SetDim(mDim - 1);
}

// Any negative last means the final value and any negative first means index 0: in a vector of 5,
// (2, -1) becomes 2 to 4. An empty vector always ends in an error here, which is why callers test
// for it first. A resolved range passes through unchanged, so Mean and Norm can hand it on.
void MvVector::ResolveRange(int& first, int& last) const
{
    if (last < 0)
        last = mDim - 1;
    else if (last >= mDim)
        MV_RAISE(IndexError, "range beyond the vector");
    if (first < 0)
        first = 0;
    if (first > last)
        MV_RAISE(IndexError, "empty or reversed range");
}

void MvVector::Fill(double value, int first, int last)
{
    // Only the default whole range is accepted on an empty vector; an explicit range falls through
    // to ResolveRange and raises.
    if (IsEmpty() && first == -1 && last == -1)
        return;
    ResolveRange(first, last);
    MakeUnique();
    std::fill(mValues + first, mValues + last + 1, value);
}

void MvVector::Clip(double low, double high, int first, int last)
{
    if (IsEmpty() && first == -1 && last == -1)
        return;
    ResolveRange(first, last);
    MakeUnique();
    // A NaN fails both comparisons and stays as it is.
    for (int i = first; i <= last; ++i) {
        if (mValues[i] < low)
            mValues[i] = low;
        else if (mValues[i] > high)
            mValues[i] = high;
    }
}

void MvVector::Clip(const MvVector& min, const MvVector& max, int first, int last)
{
    if (IsEmpty() && first == -1 && last == -1)
        return;
    ResolveRange(first, last);
    MakeUnique();
    // Bounds shorter than the vector leave the remaining values unclipped on that side. The two
    // tests are independent, so the upper bound wins where the lower one exceeds it.
    for (int i = first; i <= last; ++i) {
        if (i < min.mDim && mValues[i] < min.mValues[i])
            mValues[i] = min.mValues[i];
        if (i < max.mDim && mValues[i] > max.mValues[i])
            mValues[i] = max.mValues[i];
    }
}

void MvVector::Sort(int first, int last)
{
    if (IsEmpty() && first == -1 && last == -1)
        return;
    ResolveRange(first, last);
    MakeUnique();
    double* v = mValues + first;
    const int count = last - first + 1;
    // Shell sort, ascending and without extra memory. The gap is halved rounding up, so 10 values
    // are sorted with gaps 5, 3, 2 and 1; the last pass is a plain insertion sort and completes
    // the order.
    int gap = count;
    do {
        gap = (gap + 1) / 2;
        for (int j = gap; j < count; ++j)
            for (int k = j; k >= gap && v[k - gap] > v[k]; k -= gap)
                std::swap(v[k - gap], v[k]);
    } while (gap > 1);
}

// Reductions.

double MvVector::Sum(int first, int last) const
{
    // Unlike the editing methods, an empty vector gives 0 here for any range, even an explicit
    // one.
    if (IsEmpty())
        return 0.0;
    ResolveRange(first, last);
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += mValues[i];
    return sum;
}

double MvVector::Mean(int first, int last) const
{
    // Needed because Sum would quietly give 0 for an empty vector. The range is resolved before
    // the division, since the count must come from the real ends.
    CheckNotEmpty(*this);
    ResolveRange(first, last);
    return Sum(first, last) / (last - first + 1);
}

double MvVector::SquaredNorm(int first, int last) const
{
    if (IsEmpty())
        return 0.0;
    ResolveRange(first, last);
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += mValues[i] * mValues[i];
    return sum;
}

double MvVector::Norm(int first, int last) const
{
    if (IsEmpty())
        return 0.0;
    ResolveRange(first, last);
    // Skips squaring, which would overflow for a single value such as 1e200.
    if (first == last)
        return std::fabs(mValues[first]);
    return std::sqrt(SquaredNorm(first, last));
}

double MvVector::Max(int first, int last) const
{
    return mValues[ArgMax(first, last)];
}

double MvVector::Min(int first, int last) const
{
    CheckNotEmpty(*this);
    ResolveRange(first, last);
    double m = mValues[first];
    // A NaN at the start of the range stays the result, since no comparison with it holds; one
    // further on is skipped.
    for (int i = first + 1; i <= last; ++i)
        if (mValues[i] < m)
            m = mValues[i];
    return m;
}

// Returns the value with its sign, not its magnitude: -5 and 3 give -5. Among equal magnitudes the
// earliest wins.
double MvVector::AbsMax(int first, int last) const
{
    CheckNotEmpty(*this);
    ResolveRange(first, last);
    double m = mValues[first];
    for (int i = first + 1; i <= last; ++i)
        if (std::fabs(mValues[i]) > std::fabs(m))
            m = mValues[i];
    return m;
}

double MvVector::AbsMin(int first, int last) const
{
    CheckNotEmpty(*this);
    ResolveRange(first, last);
    double m = mValues[first];
    for (int i = first + 1; i <= last; ++i)
        if (std::fabs(mValues[i]) < std::fabs(m))
            m = mValues[i];
    return m;
}

// The strict comparison keeps the first of several equal maxima. Max reads its value through this
// index.
int MvVector::ArgMax(int first, int last) const
{
    CheckNotEmpty(*this);
    ResolveRange(first, last);
    int best = first;
    for (int i = first + 1; i <= last; ++i)
        if (mValues[i] > mValues[best])
            best = i;
    return best;
}

double MvVector::SquaredDistance(const MvVector& other) const
{
    if (other.GetDim() != mDim)
        MV_RAISE(DimMismatch, "vector dimensions differ");
    double sum = 0.0;
    for (int i = 0; i < mDim; ++i) {
        const double d = mValues[i] - other.mValues[i];
        sum += d * d;
    }
    return sum;
}

double MvVector::Distance(const MvVector& other) const { return std::sqrt(SquaredDistance(other)); }

// Tables.

double MvVector::Lookup(double t) const
{
    // An empty table acts as the identity, here and in InverseLookup.
    if (mDim < 1)
        return t;
    if (mDim == 1 || t <= 0.0)
        return mValues[0];
    if (t >= 1.0)
        return mValues[mDim - 1];
    // A NaN passes both range tests above, and converting it to int below would be undefined.
    if (std::isnan(t))
        MV_RAISE(IndexError, "table position is not a number");
    // For the table 0, 10, 40 and t = 0.75, x is 1.5, so i = 1, f = 0.5 and the result is 25.
    // Since t is below 1 here, i + 1 stays inside the table.
    const double x = (mDim - 1) * t;
    const int i = int(x);
    const double f = x - i;
    return (1.0 - f) * mValues[i] + f * mValues[i + 1];
}

double MvVector::InverseLookup(double y) const
{
    if (mDim < 1)
        return y;
    if (mDim == 1)
        return mValues[0];
    const int n = mDim - 1;
    const double* v = mValues;
    // The direction is judged by the two ends alone; the bisection relies on the values between
    // them running the same way.
    const bool rising = v[0] < v[n];
    if (rising ? y <= v[0] : y >= v[0])
        return 0.0;
    if (rising ? y >= v[n] : y <= v[n])
        return 1.0;
    int lo = 0;
    int hi = n;
    // Narrows to neighbours with y between v[lo] and v[hi]. For y = 25 in the table 0, 10, 40 it
    // ends at lo = 1 and hi = 2, so the interpolation runs between positions 0.5 and 1.
    while (hi > lo + 1) {
        const int mid = (lo + hi) / 2;
        if (rising ? y < v[mid] : y >= v[mid])
            hi = mid;
        else
            lo = mid;
    }
    return InterpolateLinear(v[lo], double(lo) / n, v[hi], double(hi) / n, y);
}

MvVector MvVector::Concat(const MvVector& other) const
{
    const int a = std::max(mDim, 0);
    const int b = std::max(other.mDim, 0);
    // Added in 64 bits, as the sum of two int lengths can overflow. The result takes this vector's
    // colour type.
    if (int64_t(a) + b > INT32_MAX)
        MV_RAISE(OutOfRange, "concatenated vector too long");
    MvVector result(a + b, mColorType);
    if (a > 0)
        std::memcpy(result.mValues, mValues, sizeof(double) * size_t(a));
    if (b > 0)
        std::memcpy(result.mValues + a, other.mValues, sizeof(double) * size_t(b));
    return result;
}

MvVector MvVector::SubVector(int first, int count) const
{
    const int dim = std::max(mDim, 0);
    if (first < 0 || first > dim)
        MV_RAISE(IndexError, "sub-vector start outside the vector");
    // A count of -1 takes everything from first on. A start equal to the dimension is allowed and
    // gives an empty vector.
    if (count == -1)
        count = dim - first;
    if (count < 0 || count > dim - first)
        MV_RAISE(IndexError, "sub-vector beyond the vector");
    return MvVector(count, mColorType, mValues + first);
}

MvVector MvVector::Resample(int n) const
{
    // Comes before the limit below, so a vector of 0 or 1 values can still be resampled to its own
    // size.
    if (n == mDim)
        return *this;
    if (n < 2)
        MV_RAISE(DimMismatch, "resampling to fewer than 2 values");
    MvVector result(n, mColorType);
    // Both ends are hit exactly, at positions 0 and 1. Resampling 0, 10, 40 to 5 values reads
    // positions 0, 0.25, 0.5, 0.75 and 1 and gives 0, 5, 10, 25, 40.
    for (int k = 0; k < n; ++k)
        result.mValues[k] = Lookup(double(k) / (n - 1));
    return result;
}

namespace {

// Element-wise powers, each into one named result (see Scaled).
MvVector Powers(const MvVector& v, double e)
{
    MvVector result = ResultLike(v);
    double* r = result.GetBuffer();
    const double* x = v.GetBuffer();
    for (int i = 0; i < result.GetDim(); ++i) {
        const double a = x[i];
        // Differs from std::pow, which gives 1 for 0 to the power 0; here a zero stays 0.
        if (e == 0.0)
            r[i] = a != 0.0 ? 1.0 : 0.0;  // NaN counts as not 0
        else if (e == 0.5)
            r[i] = std::sqrt(a);
        else if (e == 2.0)
            r[i] = a * a;
        else
            r[i] = std::pow(a, e);
    }
    return result;
}

MvVector SignedPowers(const MvVector& v, double e)
{
    MvVector result = ResultLike(v);
    double* r = result.GetBuffer();
    const double* x = v.GetBuffer();
    for (int i = 0; i < result.GetDim(); ++i) {
        const double a = x[i];
        // Settled first, because std::pow would give infinity for 0 with a negative exponent. For
        // other values the power is taken of the magnitude and the sign put back: -3 with exponent
        // 2 gives -9.
        if (a == 0.0)
            r[i] = 0.0;
        else if (e == 2.0)
            r[i] = std::fabs(a) * a;
        else if (e == 0.5)
            r[i] = a > 0.0 ? std::sqrt(a) : -std::sqrt(-a);
        else if (e == 0.0)
            r[i] = a > 0.0 ? 1.0 : -1.0;
        else
            r[i] = a > 0.0 ? std::pow(a, e) : -std::pow(std::fabs(a), e);
    }
    return result;
}

}  // namespace

MvVector MvVector::Pow(double e) const
{
    if (e == 1.0)
        return *this;
    return Powers(*this, e);
}

MvVector MvVector::PowSigned(double e) const
{
    if (e == 1.0)
        return *this;
    return SignedPowers(*this, e);
}

// Free functions.

namespace {

// Common frame of the pairwise functions. The result takes a's colour type, and two equal markers
// give an empty vector. An operation that raises leaves both operands unchanged.
template <class Op>
MvVector ElementWise(const MvVector& a, const MvVector& b, Op op)
{
    CheckSameDim(a, b);
    MvVector result = ResultLike(a);
    double* r = result.GetBuffer();
    const double* x = a.GetBuffer();
    const double* y = b.GetBuffer();
    for (int i = 0; i < result.GetDim(); ++i)
        r[i] = op(x[i], y[i]);
    return result;
}

// One named result: it is built in the caller's slot, not copied there.
MvVector Scaled(const MvVector& a, double f)
{
    MvVector result = ResultLike(a);
    double* r = result.GetBuffer();
    const double* x = a.GetBuffer();
    for (int i = 0; i < result.GetDim(); ++i)
        r[i] = x[i] * f;
    return result;
}

}  // namespace

MvVector operator+(const MvVector& a, const MvVector& b)
{
    return ElementWise(a, b, [](double x, double y) { return x + y; });
}

MvVector operator-(const MvVector& a, const MvVector& b)
{
    return ElementWise(a, b, [](double x, double y) { return x - y; });
}

MvVector Multiply(const MvVector& a, const MvVector& b)
{
    return ElementWise(a, b, [](double x, double y) { return x * y; });
}

MvVector Divide(const MvVector& a, const MvVector& b) { return Divide(a, b, true); }

MvVector Divide(const MvVector& a, const MvVector& b, bool failOnZero)
{
    return ElementWise(a, b, [failOnZero](double x, double y) {
        if (y != 0.0)
            return x / y;
        if (failOnZero)
            MV_RAISE(DivZero, "vector element divided by 0");
        // Without failOnZero the dividend passes through: 6, 5 divided by 2, 0 gives 3, 5.
        return x;
    });
}

MvVector ElementMax(const MvVector& a, const MvVector& b)
{
    // The value of a is kept unless b's is strictly greater, so it also stays when either of the
    // two is a NaN.
    return ElementWise(a, b, [](double x, double y) { return y > x ? y : x; });
}

MvVector ElementMin(const MvVector& a, const MvVector& b)
{
    return ElementWise(a, b, [](double x, double y) { return y < x ? y : x; });
}

MvVector operator*(const MvVector& a, double f)
{
    if (f == 1.0)
        return a;
    return Scaled(a, f);
}

MvVector operator*(double f, const MvVector& a) { return a * f; }

MvVector operator/(const MvVector& a, double f)
{
    if (f == 1.0)
        return a;
    if (f == 0.0)
        MV_RAISE(DivZero, "vector divided by 0");
    // Multiplies by the reciprocal, whereas operator/= divides each value, so the two can differ
    // in the last bit.
    return a * (1.0 / f);
}

double DotProduct(const MvVector& a, const MvVector& b)
{
    CheckSameDim(a, b);
    const double* x = a.GetBuffer();
    const double* y = b.GetBuffer();
    double sum = 0.0;
    for (int i = 0; i < a.GetDim(); ++i)
        sum += x[i] * y[i];
    return sum;
}
