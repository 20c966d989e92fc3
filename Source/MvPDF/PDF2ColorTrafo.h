#pragma once

#include "MvColor/Science/MvChannelNames.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvPDF/PDFObj.h"

// The component values of a PDF colour space as PDF states them (0 to 1 for device
// spaces) turned into values of the space's colour type: RGB 0 to 255, CMYK and n-colour
// types 0 to 100, gray as an ink amount (1 - g) x 100, Lab and other types retyped as
// they are. Immutable after construction; keeps no reference to the colour space.
class MV_EXPORT PDF2ColorTrafo : public MvNorm2ColorTrafo {
public:
    explicit PDF2ColorTrafo(const PDFObj& colorSpace);
    ~PDF2ColorTrafo() override;

    using MvNorm2ColorTrafo::Apply;
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    const MvChannelNames& GetChannelNames() const { return mChannelNames; }
    int GetSpaceColorType() const { return mType; }

private:
    int32_t mType = 0;
    MvChannelNames mChannelNames;
};
