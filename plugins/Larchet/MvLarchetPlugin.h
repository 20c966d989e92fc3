#pragma once

#include "MvDevices/MvLarchet/MvLarchet.h"

// The product a deliverable of this device registers. The entry points compile once for
// both deliverables; each links the small source that names its product
// (MvLarchetProduct.cpp for the FD-9, MvFernwickProduct.cpp for the MYIRO-9).
const MvLarchetProduct& MvLarchetPluginProduct();
