// The measuring program's library entry texts over arbitrary text: an entry of up to
// seven lines, its date in any form, and the row identifier read from its label.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvString.h"
#include "MvwxScanletExportDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    const MvScanletEntry entry = MvScanletEntry::Parse(text);
    int32_t id = 0;
    MvScanletReadEntryId(entry.label, id);
    // The label is the first line as it came.
    const int end = text.Find('\n');
    if (entry.label != (end < 0 ? text : text.Mid(0, end)))
        std::abort();
    return 0;
}
