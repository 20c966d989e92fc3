#pragma once

#include "MvColor/Science/MvColorTypeTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafoLutTrafo.h"
#include "MvMath/MvVector.h"

class MvProgress;

// A model of many-ink device data from sampled device links: one coarse grid over all n
// channels and finer ones over CMY, CMYK and CMYK plus each further ink. A colour blends
// the links by how far K and the inks beyond it lie within one grid step of zero.
//
// Threads: Apply only reads the links; Train and SetModels replace them and run alone.
class MV_EXPORT MvFastInkTrafo : public MvColorTypeTrafo {
public:
    static constexpr const char* kClassName = "MvFastInkTrafo";
    static constexpr int kMaxFiveInkModels = 6;  // ink channels 4 .. 9

    MvFastInkTrafo();
    ~MvFastInkTrafo() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override { return kClassName; }
    int GetSrcColorType() const override;  // the full link's; 0 without one
    int GetDstColorType(int srcColorType) const override;
    bool Prepare(int srcColorType) override;
    // A missing link is MvErr::PtrInvalid, an ink channel beyond the five-ink links MvErr::IndexError.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    using MvTrafo::Apply;

    // Resolves the grid codes of the CMY, CMYK, five-ink and full links for a channel
    // count (GetGridPointCount), each code 0 limited by the next coarser space.
    void SetGridSizes(int channels, int cmy, int cmyk, int five, int full);
    // Samples the models into links: full must be given, the others may be null (then the
    // full model behind a FilterPlexary). fiveInk: the models of ink channels 4 .. 9.
    virtual void SetModels(MvTrafo* full, MvTrafo* cmy, MvTrafo* cmyk, MvTrafo* const fiveInk[kMaxFiveInkModels],
        int options, MvProgress* progress);
    // Builds the full model and the sub-models from the samples with the colour
    // interpolation factory and samples them into links.
    virtual void Train(const MvMatrix& source, const MvMatrix& target, MvProgress* progress);

    int GetCMYGrid() const { return mCMYGrid; }
    int GetCMYKGrid() const { return mCMYKGrid; }
    int GetFiveInkGrid() const { return mFiveGrid; }
    int GetFullGrid() const { return mFullGrid; }

private:
    MvObjectPtr<MvTrafoLutTrafo> SampleLink(MvTrafo* model, int points) const;

    // Device links: lookup tables sampled from the models.
    MvObjectPtr<MvTrafoLutTrafo> mFull;
    MvObjectPtr<MvTrafoLutTrafo> mCMY;
    MvObjectPtr<MvTrafoLutTrafo> mCMYK;
    MvArray<MvObjectPtr<MvTrafoLutTrafo>> mFive;  // entry i: ink channel 4 + i
    int mChannels = -1;
    int mCMYGrid = 17;
    int mCMYKGrid = 9;
    int mFiveGrid = 5;
    int mFullGrid = -1;
};

// Places a CMY, CMYK or five-channel colour into an n-channel device space: the first
// three (or four) channels stay, the fifth input goes to channel position, the others
// are 0. Position 0..2 selects CMY input, 3 CMYK, 4 and more CMYK plus that channel.
class MV_EXPORT FilterPlexary : public MvTrafo {
public:
    FilterPlexary(int channels, int position) : mChannels(channels), mPosition(position) {}

    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;  // the channel count
    int GetSrcColorType() const override;      // 'CMY ', 'CMYK' or '5CLR'
    int GetDstColorType(int srcColorType) const override;
    // Fewer input values than the source dimension, or a position outside the output,
    // is MvErr::IndexError.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    int mChannels;
    int mPosition;
};
