#include "MvwxClasses/GL/MvwxGLApi.h"

namespace {
// User-interface thread only, like every caller of the 3D view.
uint32_t gLastGLError = 0;
}  // namespace

uint32_t MvwxGetLastGLError() { return gLastGLError; }

void MvwxSetLastGLError(uint32_t code) { gLastGLError = code; }

uint32_t MvwxWatchGLError(MvwxGLApi& gl)
{
    const uint32_t code = gl.GetError();
    if (code != 0)
        gLastGLError = code;
    return code;
}
