#pragma once

#include <cstdint>
#include <cstring>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvDataPtr.h"

class MvStream;

// Any vector-like object that transforms and matrices accept.
class MV_EXPORT MvVectorData {
public:
    virtual ~MvVectorData() = default;
    virtual MvVectorData& Assign(const MvVectorData& src) = 0;
    virtual int GetDim() const = 0;
    virtual void SetDim(int n) = 0;
    virtual double GetValue(int i) const = 0;
    virtual double& GetValueRef(int i) = 0;
    virtual int GetColorType() const = 0;
    virtual void SetColorType(int type) = 0;

protected:
    MvVectorData() = default;
    MvVectorData(const MvVectorData&) = default;
    MvVectorData& operator=(const MvVectorData&) = default;
};

// A run of doubles tagged with a colour type (four-character code, 0 for none): spectra,
// colour values, device values, parameters. Up to kInlineValues values live inside the
// object; longer runs live in a block that copies share until one of them writes. A
// vector that has a block keeps it when it shrinks. A negative dimension is a marker a
// caller may store: the vector then holds no values.
//
// Index ranges are inclusive first..last; -1 for both means the whole vector. One vector
// object is used by one thread at a time; vectors sharing a block may live in any threads.
class MV_EXPORT MvVector final : public MvVectorData {
public:
    static constexpr int kInlineValues = 8;

    MvVector() = default;
    // values copied from the array, or all 0 when it is null; a negative dim is stored
    // without values.
    explicit MvVector(int dim, int colorType = 0, const double* values = nullptr) : mColorType(colorType), mDim(dim)
    {
        if (dim > kInlineValues) {
            AllocateBlock(values);
        } else if (values) {  // the inline buffer starts zeroed
            for (int i = 0; i < dim; ++i)
                mInline[i] = values[i];
        }
    }
    // The first up to four values from the arguments (as far as dim reaches), the rest 0.
    MvVector(int dim, int colorType, double value0, double value1 = 0.0, double value2 = 0.0,
        double value3 = 0.0);
    MvVector(const MvVector& other) : mBlock(other.mBlock), mColorType(other.mColorType), mDim(other.mDim)
    {
        if (mBlock) {
            mBlock->AddOwner();
            mValues = other.mValues;
        } else {
            CopyInline(other);
        }
    }
    // Moved-from vectors are empty.
    MvVector(MvVector&& other) noexcept :
        mBlock(other.mBlock), mColorType(other.mColorType), mDim(other.mDim)
    {
        TakeValues(other);
    }
    // Reads type, dimension and values through the source's getters.
    explicit MvVector(const MvVectorData& src);
    MvVector& operator=(const MvVector& other);
    MvVector& operator=(MvVector&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (mBlock)
            mBlock->DropOwner();
        mBlock = other.mBlock;
        mColorType = other.mColorType;
        mDim = other.mDim;
        TakeValues(other);
        return *this;
    }
    ~MvVector() override
    {
        if (mBlock)
            mBlock->DropOwner();
    }

    // Type, dimension and values from the source's getters; detaches first.
    MvVector& Assign(const MvVectorData& src) override;
    int GetDim() const override { return mDim; }
    // Within the storage (inline buffer or own block) only the dimension changes and new
    // values become 0; beyond it new storage of exactly n values replaces the old one.
    void SetDim(int n) override;
    double GetValue(int i) const override;  // MvErr::IndexError outside 0..dim-1
    double& GetValueRef(int i) override;    // detaches; MvErr::IndexError outside 0..dim-1
    int GetColorType() const override { return mColorType; }
    void SetColorType(int type) override { mColorType = type; }
    // SetDim(n), then the n values that follow, which must be doubles (1.0, not 1).
    virtual void SetValues(int n, ...);
    // SetDim(n), then n values from the array (zeros for a null array).
    virtual void SetData(int n, const double* values);
    // Copies the dim values into out.
    virtual void GetData(double* out) const;
    // Codes of each value between the channel bounds min[i]..max[i], rounded; a channel
    // whose bounds are equal gives 0. A null buffer or a dimension of min or max other
    // than this vector's is MvErr::ArgErr.
    virtual void ToUInt16(unsigned short* out, const MvVector& min, const MvVector& max) const;
    virtual void FromUInt16(const unsigned short* codes, const MvVector& min, const MvVector& max);
    virtual void ToUInt8(unsigned char* out, const MvVector& min, const MvVector& max) const;
    virtual void FromUInt8(const unsigned char* codes, const MvVector& min, const MvVector& max);

    // One-line text form: each value printed with format ("%f " when null), separator
    // between values, trailing blanks, tabs and line ends removed.
    virtual MvString ToString(const char* format = nullptr, const char* separator = nullptr) const;
    // Replaces the values by the numbers at the start of the text (a comma reads as the
    // decimal point); the first character that cannot start a number ends the list. The
    // colour type stays.
    virtual void FromString(const MvString& text);
    // One keyword block ("DIM", "TYPE", "BEGIN_DATA", values, "END_DATA"). A failed read
    // leaves the vector unchanged.
    virtual void Read(MvStream& stream);
    virtual void Write(MvStream& stream, const char* format = nullptr) const;

    double operator[](int i) const
    {
        if (i < 0 || i >= mDim)
            RaiseIndex();
        return mValues[i];
    }
    double& operator[](int i)
    {
        if (i < 0 || i >= mDim)
            RaiseIndex();
        MakeUnique();
        return mValues[i];
    }
    // The values themselves, without detaching: for code that fills a vector it has just
    // created and alone owns.
    double* GetBuffer() { return mValues; }
    const double* GetBuffer() const { return mValues; }
    // Gives the vector a block of its own when another vector shares it.
    void MakeUnique()
    {
        if (mBlock && mBlock->IsShared())
            Detach();
    }

    // Dimensions or values (byte for byte) differ; colour types are not compared.
    bool operator!=(const MvVector& other) const;

    MvVector& operator*=(double f);  // f = 1 does nothing
    MvVector& operator/=(double f);  // f = 0: MvErr::DivZero
    MvVector& operator+=(double c);
    MvVector& operator-=(double c);
    MvVector& operator+=(const MvVector& other);  // dimensions differ: MvErr::DimMismatch
    MvVector& operator-=(const MvVector& other);

    void Insert(int i, double value);  // i in 0..dim (dim appends), else MvErr::IndexError
    void RemoveAt(int i);              // i in 0..dim-1, else MvErr::IndexError
    void Fill(double value, int first = -1, int last = -1);
    void Clip(double low, double high, int first = -1, int last = -1);
    // Only indexes a bound vector has are bounded by it.
    void Clip(const MvVector& min, const MvVector& max, int first = -1, int last = -1);
    void Sort(int first = -1, int last = -1);  // ascending

    // Sum, Norm and SquaredNorm of an empty vector are 0; the other reductions raise
    // MvErr::DimMismatch for it. Ties keep the earliest value.
    double Sum(int first = -1, int last = -1) const;
    double Mean(int first = -1, int last = -1) const;
    double Norm(int first = -1, int last = -1) const;
    double SquaredNorm(int first = -1, int last = -1) const;
    double Max(int first = -1, int last = -1) const;
    double Min(int first = -1, int last = -1) const;
    double AbsMax(int first = -1, int last = -1) const;  // sign kept
    double AbsMin(int first = -1, int last = -1) const;  // sign kept
    int ArgMax(int first = -1, int last = -1) const;
    double Distance(const MvVector& other) const;  // dimensions differ: MvErr::DimMismatch
    double SquaredDistance(const MvVector& other) const;

    // The value at relative position t (0..1) of the values read as an evenly spaced
    // table; t itself for an empty vector, MvErr::IndexError for a NaN t.
    double Lookup(double t) const;
    // The relative position (0..1) at which a monotone table reaches y; a table whose
    // ends are equal counts as falling.
    double InverseLookup(double y) const;
    MvVector Concat(const MvVector& other) const;
    MvVector SubVector(int first, int count = -1) const;  // count -1: to the end
    MvVector Resample(int n) const;                       // n < 2: MvErr::DimMismatch
    MvVector Pow(double e) const;
    MvVector PowSigned(double e) const;  // -(|a|^e) for a < 0

private:
    [[noreturn]] static void RaiseIndex();
    void CopyInline(const MvVector& other)
    {
        std::memcpy(mInline, other.mInline, sizeof mInline);  // fixed size: a few moves, no call
        mValues = mInline;
    }
    // With mBlock already other's: its values become this vector's, other is left empty.
    void TakeValues(MvVector& other) noexcept
    {
        if (mBlock) {
            mValues = other.mValues;
            other.mBlock = nullptr;
            other.mValues = other.mInline;
        } else {
            CopyInline(other);
        }
        other.mDim = 0;
    }
    void Detach();
    // A block of mDim (above kInlineValues) values, copied from values or 0.
    void AllocateBlock(const double* values);
    // Inclusive bounds of a non-empty range; MvErr::IndexError as documented above.
    void ResolveRange(int& first, int& last) const;
    bool IsEmpty() const { return mDim <= 0; }

    MvRefDataPtr<double>* mBlock = nullptr;  // null while the values are inline
    double* mValues = mInline;
    int32_t mColorType = 0;
    int32_t mDim = 0;
    // Unused slots are kept initialised so that copies may move the whole buffer.
    double mInline[kInlineValues] = {};
};

// Results typed like a take a's colour type. Operands of different dimension are MvErr::DimMismatch.
MV_EXPORT MvVector operator+(const MvVector& a, const MvVector& b);
MV_EXPORT MvVector operator-(const MvVector& a, const MvVector& b);
MV_EXPORT MvVector Multiply(const MvVector& a, const MvVector& b);
// A zero divisor is MvErr::DivZero.
MV_EXPORT MvVector Divide(const MvVector& a, const MvVector& b);
// A zero divisor keeps a's value, or is MvErr::DivZero with failOnZero.
MV_EXPORT MvVector Divide(const MvVector& a, const MvVector& b, bool failOnZero);
MV_EXPORT MvVector ElementMax(const MvVector& a, const MvVector& b);
MV_EXPORT MvVector ElementMin(const MvVector& a, const MvVector& b);
// f = 1 gives a copy sharing a's block.
MV_EXPORT MvVector operator*(const MvVector& a, double f);
MV_EXPORT MvVector operator*(double f, const MvVector& a);
// Multiplies by 1/f (results may differ in the last bit from operator/=); f = 0 is MvErr::DivZero.
MV_EXPORT MvVector operator/(const MvVector& a, double f);
MV_EXPORT double DotProduct(const MvVector& a, const MvVector& b);
