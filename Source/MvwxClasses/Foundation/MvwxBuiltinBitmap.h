#pragma once

// The colour-space icons compiled into the programs: 16 x 16 pictures with alpha.
#include <wx/bitmap.h>

// Icons 2 to 13 and 21 to 28 (grey, RGB, CMYK, 1 to 15 colours, Lab, CMY); a null
// bitmap for every other index.
wxBitmap MvwxBuiltinBitmap(unsigned int index);

// Makes the icons the pictures of the control accessor's colour-space names.
void MvwxInstallBuiltinBitmaps();
