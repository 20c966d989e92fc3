// The device-link file framing ("BEGT", table block, range vectors, "EEGT") over arbitrary
// bytes: a link it reads writes a file that reads back; a refused one is an MvError.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MvColor/ICC/MvLinkGenericTrafo.h"
#include "MvCore/MvError.h"
#include "Mvio/MvBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 22)
        return 0;
    MvObjectPtr<MvLinkGenericTrafo> link;
    link.Adopt(new MvLinkGenericTrafo);
    MvBuffer in(reinterpret_cast<const char*>(data), size);
    try {
        link->ReadLink(in);
    } catch (const MvError&) {
        return 0;
    }
    MvBuffer out;
    try {
        link->WriteLink(out);
    } catch (const MvError&) {
        return 0;  // nothing to write without tables
    }
    out.Seek(0, MvStream::kFromStart);
    MvObjectPtr<MvLinkGenericTrafo> back;
    back.Adopt(new MvLinkGenericTrafo);
    try {
        back->ReadLink(out);
    } catch (const MvError&) {
        std::abort();  // the writer produced a file its own reader rejects
    }
    if (back->GetOutMin().GetDim() != link->GetOutMin().GetDim() ||
        back->GetOutMax().GetDim() != link->GetOutMax().GetDim())
        std::abort();
    return 0;
}
