#pragma once

// A program's main: toolkit assertions go to the debug log, never to the user, then the
// application that the program declared with wxIMPLEMENT_APP_NO_MAIN runs.
#include <wx/app.h>

#include "MvCore/MvDefs.h"

MV_EXPORT int MvwxProgramMain(int argc, char** argv);
