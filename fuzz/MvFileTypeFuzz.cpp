// File-type detection by content, the file version marker and ".link" redirections over
// arbitrary bytes: the first byte picks the file name (a name without a known extension
// is sniffed), the rest is the file. Each ends in a value or an MvError.
#include <cstdint>
#include <iterator>
#include <string>

#include "MvCore/MvError.h"
#include "MvFuzzInput.h"
#include "Mvio/MvFileSpec.h"

namespace {

const char* const kNames[] = {"file", "file.unknownext", "file.txt", "file.link"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = MvFuzzWriteFile("MvFileTypeFuzz", kNames[data[0] % std::size(kNames)], bytes);
    MvFileSpec file;
    file.SetPath(MvString(path.c_str()));
    try {
        file.DetectFileType();
    } catch (const MvError&) {
    }
    try {
        file.GetFileVersion();
    } catch (const MvError&) {
    }
    // The same bytes as the link file of "file".
    MvFuzzWriteFile("MvFileTypeFuzz", "file.link", bytes);
    MvFileSpec linked;
    linked.SetPath(MvString((MvFuzzTempFolder("MvFileTypeFuzz") + "/file").c_str()));
    MvLinkFileSpec link(linked);
    link.GetTarget();
    return 0;
}
