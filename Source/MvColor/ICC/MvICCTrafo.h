#pragma once

#include <cstdint>
#include <vector>

#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvLutTrafo.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"
#include "MvMath/MvVectorLinearization.h"

class MvICCLutTag;
class MvICC4LutTag;
class MvCurveLinearization;
class MvICCTag;

// The steps of a profile transform made from ICC tags. Inside a chain every value is a
// channel value normalised to 0..1; only MvGrayTRCTrafo takes and gives colour values.

// One curve per channel from the input or output tables of a lut8/lut16 tag. Tables
// that are straight lines become identity curves; a step of identities copies its input.
class MV_EXPORT MvICCLutLinTrafo : public MvVectorLinearization {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    using MvVectorLinearization::ApplyMatrix;
    // Transform's values, the curves row by row.
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress) override;
    bool IsIdentity() const override { return mIdentity; }
    // Loads the curves and adjusts them for the colour type on the outer side of the step
    // ("GRAY", "Lab " or 0). Errors: no tag 3, short data 31, no data 20.
    virtual void SetTag(MvICCLutTag* tag, int colorType) = 0;
    // Clears the linear curves to identities; true when all are.
    virtual bool CheckIdentity();

protected:
    void LoadCurves(MvICCLutTag* tag, bool output, int colorType);

private:
    bool mIdentity = false;
};

class MV_EXPORT MvICCLut8InputTrafo : public MvICCLutLinTrafo {
public:
    void SetTag(MvICCLutTag* tag, int colorType) override { LoadCurves(tag, false, colorType); }
};
class MV_EXPORT MvICCLut16InputTrafo : public MvICCLutLinTrafo {
public:
    void SetTag(MvICCLutTag* tag, int colorType) override { LoadCurves(tag, false, colorType); }
};
class MV_EXPORT MvICCLut8OutputTrafo : public MvICCLutLinTrafo {
public:
    void SetTag(MvICCLutTag* tag, int colorType) override { LoadCurves(tag, true, colorType); }
};
class MV_EXPORT MvICCLut16OutputTrafo : public MvICCLutLinTrafo {
public:
    void SetTag(MvICCLutTag* tag, int colorType) override { LoadCurves(tag, true, colorType); }
};

// The 3 x 3 matrix of a lut8/lut16 tag: out = matrix x in.
class MV_EXPORT MvICCLutMatrixTrafo : public MvTrafo {
public:
    MvICCLutMatrixTrafo();
    // Option 1 is 1 for a diagonal matrix, found on the first query after SetTag.
    int GetOption(int index) override;
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    virtual void SetTag(MvICCLutTag* tag);
    virtual bool IsIdentity() const;
    const MvMatrix& GetMatrix() const { return mMatrix; }

private:
    MvMatrix mMatrix;
};
class MV_EXPORT MvICCLut8MatrixTrafo : public MvICCLutMatrixTrafo {};
class MV_EXPORT MvICCLut16MatrixTrafo : public MvICCLutMatrixTrafo {};

// The CLUT of a lut8/lut16 tag; the node values stay in the tag, which the step holds.
class MV_EXPORT MvICCLutLutTrafo : public MvLutTrafo {
public:
    MvICCLutLutTrafo();
    ~MvICCLutLutTrafo() override;
    using MvLutTrafo::Apply;
    // Interpolates straight from the tag's table for the multilinear and simplex kinds of
    // grids of 2 or more points; anything else goes to the lookup-table base.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    using MvLutTrafo::ApplyMatrix;
    // Every column through the interpolation of Apply, without a vector per column.
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress) override;
    int GetSrcDim() const override;            // 0 without a tag
    int GetDstDim(int srcDim) const override;  // srcDim without a tag
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    // Option 1: whether each output depends on its own input only, over the grid nodes.
    int GetOption(int index) override;
    // MvErr::PtrInvalid without a tag.
    void GetNodeOutput(MvVector& out, int node) const override;
    void SetNodeOutput(int node, const MvVector& value) override;
    // Holds the tag (null detaches) and takes its grid.
    virtual void SetTag(MvICCLutTag* tag);
    MvICCLutTag* GetTag() const { return mTag.Get(); }

private:
    // Whether Apply interpolates the tag's table itself for inputs of that count.
    bool HasDirectPath(int inputs) const;
    // The table of the tag's data, checked against the range taken at SetTag.
    const uint8_t* CheckedTable() const;
    // One colour of mInputs values (0..1) to mOutputs values.
    void Interpolate(const uint8_t* table, const double* in, double* out) const;

    MvObjectPtr<MvICCLutTag> mTag;
    int64_t mCLUTOffset = 0;  // data offset of node 0
    int64_t mCLUTEnd = 0;
    int32_t mInputs = 0;
    int32_t mOutputs = 0;
    int32_t mWidth = 1;
    int32_t mOutputType = 0;
};
class MV_EXPORT MvICCLut8LutTrafo : public MvICCLutLutTrafo {};
class MV_EXPORT MvICCLut16LutTrafo : public MvICCLutLutTrafo {};

// The CLUT of a lutAtoB/lutBtoA tag, read from the tag's data.
class MV_EXPORT MvICC4LutLutTrafo : public MvLutTrafo {
public:
    MvICC4LutLutTrafo();
    ~MvICC4LutLutTrafo() override;
    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    void GetNodeOutput(MvVector& out, int node) const override;
    void SetNodeOutput(int node, const MvVector& value) override;
    virtual void SetTag(MvICC4LutTag* tag);

private:
    MvObjectPtr<MvICC4LutTag> mTag;
    int64_t mCLUTOffset = 0;  // data offset of the node values
    int64_t mCLUTEnd = 0;
    int32_t mInputs = 0;
    int32_t mOutputs = 0;
    int32_t mPrecision = 0;
};

// Matrix and offset of a lutAtoB/lutBtoA tag: out = matrix x in + offset, clipped to 0..1.
class MV_EXPORT MvICC4LutMatrixTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvICC4LutMatrixTrafo)
public:
    MvICC4LutMatrixTrafo();
    int GetSrcDim() const override { return 3; }
    int GetDstDim(int) const override { return 3; }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    void SetMatrix(MvICC4LutTag& tag);
    MvVector GetOffset() const { return mOffset; }
    const MvMatrix& GetMatrix() const { return mMatrix; }

private:
    MvMatrix mMatrix;
    MvVector mOffset;
};

// One curve per channel from curve and parametric curve tags.
class MV_EXPORT MvICCLinTrafo : public MvVectorLinearization {
public:
    // Samples of a parametric curve.
    static constexpr int kParametricSamples = 32768;
    // MvErr::MissingICCTag for an entry that is neither curve kind (null entries included).
    virtual void SetCurves(const std::vector<MvObjectPtr<MvICCTag>>& curves);
};

// A curve ("curv") or parametric curve ("para") tag into curve; MvErr::MissingICCTag for another tag
// or none.
MV_EXPORT void SetCurveFromICCTag(MvCurveLinearization& curve, MvICCTag* tag);

// Device gray to the PCS and back through one tone curve (the profile's gray TRC).
class MV_EXPORT MvGrayTRCTrafo : public MvTrafo {
public:
    MvGrayTRCTrafo();
    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override { return mSrcType; }
    int GetDstColorType(int) const override { return mDstType; }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    virtual void SetSrcColorType(int type) { mSrcType = type; }
    virtual void SetDstColorType(int type) { mDstType = type; }
    virtual MvColorLinearization& GetLinearization() { return mLinearization; }

private:
    int32_t mSrcType = 0;
    int32_t mDstType = 0;
    MvColorLinearization mLinearization;
};

// Scales a* and b* of normalised Lab: by 256/255 towards a version 4 tag (toTag), by
// 65280/65535 coming from one.
class MV_EXPORT MvAdaptICC4LabNorm : public MvColorTrafo {
public:
    explicit MvAdaptICC4LabNorm(bool toTag);
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    double GetFactor() const { return mFactor; }

private:
    double mFactor;
};
