#pragma once

// The data editor's tools in the default mode, one part per tool family.
#include <memory>

#include "QuorvexEditor.h"

// Averaging (5533), redundancies (5521) and combine (5534); the message that the
// other data-set tools are not available.
std::unique_ptr<QvWindowPart> QvMakeTools();
// CIE conversion (5537) and ICC transformation (5536).
std::unique_ptr<QvWindowPart> QvMakeColorTools();
