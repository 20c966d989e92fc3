#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvCurveLinearization.h"
#include "MvMath/MvTrafo.h"

class MvFileSpec;

// WriteACV modes.
constexpr int kMvACVPoints11 = 0;  // 11 points per curve (any mode other than 1)
constexpr int kMvACVPoints16 = 1;
// ReadACV flags.
constexpr int kMvACVAddComposite = 1;  // with three channel curves, the composite as a fourth

// The transform that maps channel i through curve i; channels beyond the curves pass
// unchanged. Derived classes add colour-type handling and set the count with the type.
//
// Curve files (extension acv) are big-endian 16-bit words: version 4, the record count c
// (3..17), then records of a point count (0..255) and that many (output, input) pairs
// (0..255). The first record is the composite curve, applied after each channel curve;
// the last record is not read. A pair (o, i) is the curve point x = 1 - i/255,
// y = 1 - o/255: the file counts light, the curves count ink.
class MV_EXPORT MvVectorLinearization : public MvTrafo {
    MV_DECLARE_CLASS(MvVectorLinearization)
public:
    // Files are refused before reading beyond this size: the largest file the format can
    // describe (2 + 17 * 511 words) with room to spare.
    static constexpr int64_t kMaxACVBytes = 65536;

    MvVectorLinearization();
    ~MvVectorLinearization() override;

    using MvTrafo::Apply;

    int GetSrcDim() const override;            // the curve count
    int GetDstDim(int srcDim) const override;  // the curve count
    bool Prepare(int srcColorType) override;   // true
    // Option 1 (each output depends on its own input only) reads 1 once it is asked.
    int GetOption(int index) override;
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    using MvTrafo::ApplyMatrix;
    // This class itself: the curves row by row over the columns (Transform's values);
    // derived classes column by column unless they override it.
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress) override;

    // Each return the curve count.
    virtual int SetIdentityAll();
    virtual bool IsIdentity() const;  // also for no curves
    // An input with fewer values than curves is MvErr::IndexError.
    virtual MvVector ApplyCurves(const MvVector& in) const;
    virtual MvVector ApplyInverseCurves(const MvVector& in) const;
    virtual int InvertAll();
    // Added curves are identities.
    virtual void SetCurveCount(int n);
    virtual int GetCurveCount() const;
    virtual int SetGammaAll(double g);
    // "<n> " and each curve's text followed by '|'; no curves give the empty text.
    virtual MvString ToString(const char* format) const;
    // Reads ToString's form and the older form without '|', whose curve texts are all of
    // the same length (a count of 10 or more there is the character '0' + n). A count
    // below 1 is MvErr::ArgErr, a delimited text with another number of curves MvErr::FormatErr; a
    // failed read changes nothing.
    virtual void FromString(const MvString& text);
    // Curve i becomes other's curve i after curve i; null changes nothing, fewer curves
    // in other is MvErr::IndexError.
    virtual void Concatenate(const MvVectorLinearization* other);
    // Mode 1 writes 16 points per curve, any other 11. Only 1 to 15 curves fit the
    // format (MvErr::ArgErr otherwise).
    virtual void WriteACV(const MvFileSpec& file, int mode);
    // Replaces the curves by those of the file. A file that is too large, short, odd-sized,
    // of another version or with counts or values out of range is MvErr::FormatErr; one that ends
    // inside a record MvErr::IndexError. A failed read changes nothing.
    virtual void ReadACV(const MvFileSpec& file, int flags);
    // The same over the bytes of a curve file.
    void ReadACV(const uint8_t* bytes, int64_t count, int flags);

    // MvErr::IndexError outside the curves.
    MvCurveLinearization& GetCurve(int index);
    const MvCurveLinearization& GetCurve(int index) const;

protected:
    // ApplyCurves on every column of in, curve i along row i; false when in has fewer rows
    // than curves or no columns (the caller goes column by column then).
    bool ApplyCurvesToColumns(const MvMatrix& in, MvMatrix& out) const;

private:
    MvArray<MvCurveLinearization> mCurves;
};
