// The program MvDorvik: toolkit assertions go to the debug log, never to the user.
#include <wx/utils.h>

#include "MvDorvikApp.h"
#include "MvwxClasses/MvwxProgramMain.h"

wxIMPLEMENT_APP_NO_MAIN(MvDorvikApp);

int main(int argc, char** argv)
{
    // GTK's drawing kit would give every top-level window a GL-capable visual; on a server
    // without GL hardware (a virtual X server) the dialogs and menus opened later then stay
    // black until they are moved. The 3D view chooses its own visual, so the windows keep
    // the screen's default one unless the user's environment asks otherwise.
    if (!wxGetEnv("GDK_GL", nullptr))
        wxSetEnv("GDK_GL", "disable");
    return MvwxProgramMain(argc, argv);
}
