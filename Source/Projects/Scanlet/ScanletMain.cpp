// The program Scanlet: toolkit assertions go to the debug log, never to the user.
#include "MvwxClasses/Foundation/MvwxProgramMain.h"
#include "ScanletUI.h"

wxIMPLEMENT_APP_NO_MAIN(ScanletUI);

int main(int argc, char** argv)
{
    return MvwxProgramMain(argc, argv);
}
