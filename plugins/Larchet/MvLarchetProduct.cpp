// The Larchet deliverable: the FD-9.
#include "MvLarchetPlugin.h"

const MvLarchetProduct& MvLarchetPluginProduct() { return kMvLarchetFd9; }
