// The Fernwick deliverable: the FD-9's entry points under the MYIRO-9's display and
// product name.
#include "MvLarchetPlugin.h"

const MvLarchetProduct& MvLarchetPluginProduct() { return kMvLarchetMyiro9; }
