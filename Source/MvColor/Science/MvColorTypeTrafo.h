#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvTrafo.h"

// The base of transforms between colour types: its dimensions are the channel counts of
// its colour types. It adds no state and keeps the class name of MvTrafo (what Write
// stores); casts by its own name succeed.
class MV_EXPORT MvColorTypeTrafo : public MvTrafo {
public:
    static constexpr const char* kClassName = "MvColorTypeTrafo";
    void* Cast(const char* className) override;

    // The channel count of GetSrcColorType().
    int GetSrcDim() const override;
    // The channel count of GetDstColorType(GetSrcColorType()), or srcDim when that is 0.
    int GetDstDim(int srcDim) const override;
};
