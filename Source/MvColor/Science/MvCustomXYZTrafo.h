#pragma once

#include "MvColor/Science/MvXYZTrafo.h"
#include "MvCore/MvObject.h"

class MvTrafoList;

// Method numbers of NewXYZTrafo that callers name.
constexpr int kMvXYZMethodFirstCustom = 21;  // CustomIntent0 .. CustomIntent4: 21 .. 25
constexpr int kMvXYZMethodLastCustom = 25;

// A fresh XYZ gamut-mapping transform for the method number (reference count 1, owned by
// the caller), its four points at the defaults (blacks 0, whites D50). Numbers without a
// class give MvDummyXYZTrafo.
MV_EXPORT MvXYZTrafo* NewXYZTrafo(int method);

// A custom intent: a chain of XYZ transforms composed of other methods as the global
// settings "CustomIntent<method - 21>/..." describe it (defaults stored on first read).
// The chain is built at the first Prepare or Apply and again after any setter; a change
// of the settings alone does not rebuild a built chain. Custom intents nested inside one
// another beyond a few levels act as the dummy method, so a cycle in the settings ends.
class MV_EXPORT MvCustomXYZTrafo : public MvXYZTrafo {
public:
    // Mode numbers of the "/mode" setting.
    static constexpr int kModePartialWhite = 0;
    static constexpr int kModeWhiteScaling = 1;
    static constexpr int kModeGamutBetweenNeutral = 2;
    static constexpr int kModeBlackAroundReference = 3;
    static constexpr int kModeBlend = 4;
    // Custom intents inside one another, the outermost included, before a nested one
    // is refused.
    static constexpr int kMaxNesting = 4;

    explicit MvCustomXYZTrafo(int method);
    ~MvCustomXYZTrafo() override;
    using MvXYZTrafo::Apply;

    // Rebuilds the chain while dirty (mode other than 0..4: MvErr::ArgErr, the old chain stays
    // and the object stays dirty), then the chain's Prepare.
    bool Prepare(int srcColorType) override;
    // The input through the chain, then to 'XYZ '.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;

    int GetMethod() const { return mMethod; }
    // The members as built (no reference added); null before the first build.
    MvTrafoList* GetChain() const { return mChain.Get(); }

protected:
    void Derive() override;

private:
    MvXYZTrafo* NewMember(int method) const;

    int32_t mMethod;
    int32_t mNesting = 0;  // 0 for one made by NewXYZTrafo, +1 per custom intent around it
    MvObjectPtr<MvTrafoList> mChain;
};
