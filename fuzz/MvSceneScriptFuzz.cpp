// The 3D view's scene script, hidden-point list and point data over arbitrary text,
// drawn into the recording back end.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvwxGLRecorder.h"
#include "MvwxClasses/GL/GLSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static GLMemorySettings settings;
    SetGLSettings(&settings);
    MvwxGLRecorder gl;
    MvObjectPtr<MvwxRecordingHelper> helper;
    helper.Adopt(new MvwxRecordingHelper(gl));
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    helper->SetMaxPointSize(10);
    helper->SetPointData(text);
    helper->SetHiddenPoints(text);
    helper->SetPointSize(3);
    helper->PickByRay(150, 150);
    helper->RunScene(text);
    // The first command's numbers once more through the public one-word entry.
    int position = 0;
    helper->RunGLCommand("glRotate", text, position);
    if (position < 0 || size_t(position) > size)
        std::abort();
    helper.Set(nullptr);
    SetGLSettings(nullptr);
    return 0;
}
