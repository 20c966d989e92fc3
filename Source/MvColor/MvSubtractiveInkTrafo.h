#pragma once

#include "MvColor/MvMixInkTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvVector.h"

// The print model with an ink order of its own: position p of the order holds the
// channel printed p-th, the first lowest; channels from the order's length on follow in
// their own sequence. The identity order is stored empty.
//
// Threads: as MvMixInkTrafo; SetInkOrder must not run while another thread applies the
// model.
class MV_EXPORT MvSubtractiveInkTrafo : public MvMixInkTrafo {
    MV_DECLARE_CLASS(MvSubtractiveInkTrafo)
public:
    MvSubtractiveInkTrafo();
    ~MvSubtractiveInkTrafo() override;

    using MvMixInkTrafo::Mix;

    // Mix in the model's order.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    // The table of MvMixInkTrafo, then "Ink Order: " and the channels joined by " / ",
    // or "-" for the identity.
    MvString& Dump(MvString& out) const override;

    // under with ink printed on it at amount 0..1: inkColor is its colour at that tone,
    // or empty for the model's tone colour. Amounts at or below 0.001 give under.
    virtual MvVector& Overprint(MvVector& out, const MvVector& under, int ink, double amount,
        const MvVector& inkColor) const;

    // Not checked against the ink count: a channel without an ink is error 7 when the
    // model is applied.
    void SetInkOrder(const MvArray<int>& order);
    const MvArray<int>& GetInkOrder() const { return mInkOrder; }

private:
    MvArray<int> mInkOrder;  // empty: the identity
};
