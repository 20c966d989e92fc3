#pragma once

#include "MvColor/Science/MvColorTypeTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// A minimal ink-mixing model from the paper and the full tone of each ink alone. Colours
// live in a model space of absorptions 0..1: ink amounts in percent scaled by 0.01, other
// colours through RGB as 1 - value / 255. Ink j at amount t takes the share
// t (k_j - p) / (1 - p) of the light the paper p leaves, channel by channel.
//
// Threads: Transform only reads the model.
class MV_EXPORT MvSimpleInkTrafo : public MvColorTypeTrafo {
public:
    MvSimpleInkTrafo();
    ~MvSimpleInkTrafo() override;

    int GetSrcColorType() const override;                  // the device type of the ink count
    int GetDstColorType(int srcColorType) const override;  // the type the inks were given in
    // An input of fewer channels than inks is MvErr::IndexError.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    // Paper and inks from trafo applied to the white and the full tones of its source type
    // ('RGB ' sources through the CMY primaries).
    virtual void FromTrafo(MvTrafo* trafo);
    // Paper and inks from the samples nearest to the white and to each channel's full
    // tone; no samples is MvErr::ArgErr.
    virtual void Fit(const MvMatrix& source, const MvMatrix& target);
    // Held below 0.99 in model space, so that no channel divides by zero.
    virtual void SetPaper(const MvVector& color);
    virtual void AddInk(const MvVector& color);
    virtual void RemoveInk(int index);  // MvErr::IndexError outside the inks

    const MvVector& GetPaper() const { return mPaper; }
    const MvMatrix& GetInks() const { return mInks; }

    // The model-space form of a colour, typed as it came.
    static MvVector ToModelSpace(const MvVector& color);
    // Back from model space into type.
    static MvVector FromModelSpace(const MvVector& model, int type);

private:
    MvVector mPaper;  // model space, empty until set
    MvMatrix mInks;   // model space, one column per ink
};
