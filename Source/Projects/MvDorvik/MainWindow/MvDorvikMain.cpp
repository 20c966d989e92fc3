// The program MvDorvik: toolkit assertions go to the debug log, never to the user.
#include "MvwxClasses/Foundation/MvwxProgramMain.h"
#include "Projects/MvDorvik/MainWindow/MvDorvikApp.h"

wxIMPLEMENT_APP_NO_MAIN(MvDorvikApp);

int main(int argc, char** argv)
{
    return MvwxProgramMain(argc, argv);
}
