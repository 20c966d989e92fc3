#pragma once

#include "MvwxClasses/GL/MvwxGLApi.h"

// The GL entry points of the current context, loaded by GLEW. Every call goes to the
// context current on the calling thread; the pane makes its context current first.
class MV_EXPORT MvwxGlewApi : public MvwxGLApi {
public:
    // Initialises GLEW once per process with a context current (experimental entry points
    // on, the errors GLEW leaves behind drained). False when the loader fails.
    static bool InitLoader();
    // True when the loader found every programmable entry point the shader back end calls.
    static bool HasShaderEntryPoints();

    MV_GL_ENTRY_POINTS(MV_GL_OVERRIDE)
};
