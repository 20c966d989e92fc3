// The Techkon message parser over arbitrary received text.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvString.h"
#include "MvDevices/MvNetraline/MvTechkonMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    MvTechkonMessage container;
    const int count = container.Parse(text, true);
    // Parsing the same text again without clearing adds as many messages.
    if (container.Parse(text, false) != 2 * count)
        std::abort();
    for (int i = 0; i < container.GetCount(); ++i) {
        const MvTechkonMessage* message = container.At(i);
        MvTechkonMessage again;
        again.Parse(message->Write(), true);
    }
    return 0;
}
