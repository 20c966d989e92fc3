#pragma once

#include "MvColor/Models/MvSubtractiveInkTrafo.h"
#include "MvCore/MvDefs.h"

// The subtractive print model preloaded with measured process inks on a measured paper:
// cyan, magenta, yellow and black as channels 0 to 3, all with the default ink
// parameters and the identity order. Applied to CMYK (0..100) it gives the reflectance
// spectrum of the print; further inks may be added with AddInk (channel 4 on). It keeps
// the class name of MvSubtractiveInkTrafo.
class MV_EXPORT MvCMYKInkModelTrafo : public MvSubtractiveInkTrafo {
public:
    MvCMYKInkModelTrafo();
    ~MvCMYKInkModelTrafo() override;

    // Removes every ink, then sets the built-in paper and the four process inks.
    void LoadStandardInks();
};
