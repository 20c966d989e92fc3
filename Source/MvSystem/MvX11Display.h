#pragma once

#include <cstdint>

#include "MvSystem/MvDisplayBackEnd.h"

// The X11 back end over the RandR extension (1.3 or later), with libX11 and libXrandr
// loaded at run time, so nothing needs them to start. Monitors are the connected outputs
// that a CRTC drives, in the screen resources' order: rectangle from the CRTC, device
// name the output's name, the primary output as primary (the first one when none is
// set), the EDID from the output's "EDID" property and the work area from the root
// window's _NET_WORKAREA of the current desktop, cut to the monitor (the whole monitor
// without one). Gamma ramps are the CRTC's, resampled between its gamma size and 256.
// Owns one connection to the display; calls are serialised.
//
// A new back end for $DISPLAY, or null when there is none, the libraries are missing,
// the display cannot be opened or lacks RandR 1.3.
MV_EXPORT MvDisplayBackEnd* NewX11Display();

// Maps fromSize entries onto toSize by linear interpolation between neighbouring entries,
// rounded (first and last entries map onto each other). Sizes of at least 1.
MV_EXPORT void ResampleGammaChannel(const uint16_t* from, int fromSize, uint16_t* to, int toSize);
