// The program MvDorvik: toolkit assertions go to the debug log, never to the user.
#include "MvDorvikApp.h"
#include "MvwxClasses/MvwxProgramMain.h"

wxIMPLEMENT_APP_NO_MAIN(MvDorvikApp);

int main(int argc, char** argv)
{
    return MvwxProgramMain(argc, argv);
}
