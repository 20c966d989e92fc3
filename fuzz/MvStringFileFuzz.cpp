// A string file over arbitrary text: it loads into the string database or fails with an
// MvError that leaves no file behind; loaded strings answer their lookups and conversions.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    MvLanguage language;
    try {
        language.LoadText(text, true);
    } catch (const MvError&) {
        if (language.GetFileCount() != 0)
            std::abort();  // a failed load removes its file
        return 0;
    }
    for (int index = 0; index < 3; ++index) {
        language.SetLanguage(index);
        language.GetString("OK", "OK");
        language.GetString(text.Mid(0, 40), "x");
        language.ConvertText(text.Mid(0, 200));
    }
    language.ChooseLanguage();
    return 0;
}
