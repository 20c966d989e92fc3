// The message texts two panes of the front ends decode, over arbitrary text: patch colour
// records (hex floats) of the patch pane, and the tone-value curve data with its support
// points of the graph pane, rebuilt into drawing commands. Both need the toolkit, so the
// target runs itself again on a virtual display of its own (xvfb-run), never on a
// desktop's, with the leak suppressions of the toolkit's libraries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include "MvCore/MvString.h"
#include "MvVirtualDisplay.h"
#include "MvwxClasses/Views/MvwxColorPane.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"

namespace {

MvwxColorPatchesPane* gPatches = nullptr;
MvwxTVIGraphPane* gGraph = nullptr;

// The toolkit's settings under the virtual server, then the move onto it.
void StartOnVirtualDisplay(int argc, char** argv)
{
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus under the virtual server
    if (!std::getenv("LSAN_OPTIONS"))
        setenv("LSAN_OPTIONS", "suppressions=" MV_LSAN_TOOLKIT_SUPPRESSIONS, 1);
    MvEnsureVirtualDisplay(argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no virtual display\n");
        std::exit(2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOnVirtualDisplay(*argc, *argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(*argc, *argv)) {
        std::fprintf(stderr, "the toolkit cannot start\n");
        std::exit(2);
    }
    wxLog::EnableLogging(false);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "fuzz", wxDefaultPosition, wxSize(500, 400));
    gPatches = new MvwxColorPatchesPane(frame, wxID_ANY, wxSize(300, 200), 0);
    gGraph = new MvwxTVIGraphPane(frame, wxID_ANY, wxSize(300, 200), 0);
    gGraph->SetSize(0, 0, 300, 200);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] & 1) {
        int count = -1;
        const std::unique_ptr<uint8_t[]> colours(gPatches->DecodePatchColours(text, &count));
        // Three bytes per 24-byte record of the hex text, or none.
        if (count < 0 || (count == 0) != (colours == nullptr) || count > text.GetLength() / 48)
            std::abort();
    } else {
        gGraph->SetData(text);
        gGraph->GetCommands();
    }
    return 0;
}
