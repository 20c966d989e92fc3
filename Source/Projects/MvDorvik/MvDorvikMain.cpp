// The program MvDorvik: its application object.
#include "MvDorvikApp.h"

wxIMPLEMENT_APP(MvDorvikApp);
