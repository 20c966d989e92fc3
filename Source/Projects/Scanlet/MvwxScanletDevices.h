#pragma once

// Display names of the simulated instruments, and the colour-space icons of the program.
#include <wx/bitmap.h>

#include "MvCore/MvString.h"

// True when the name equals, byte for byte, the string database's text of one of the
// simulated, file or profile device names; missing keys are recorded with the key as text.
bool IsSimulatedDeviceName(const MvString& name);

// The built-in 16 x 16 icon of a colour-space index of the control accessor (2 to 13, 21
// to 28); the null bitmap for any other index. A new image each call.
wxBitmap GetColorSpaceIcon(unsigned int index);
