#pragma once

// Owner-drawn controls of the widget framework and their helpers.
#include "MvCore/MvString.h"

// A separator entry of the filtered lists: "----..." , "--[...]--..." or "- word -...",
// unless the text names a known file type.
bool IsSeparatorEntry(const MvString& text);
