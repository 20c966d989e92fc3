// The main window that message 5482 opens.
#include "Projects/MvDorvik/MainWindow/MvDorvikApp.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"

MvwxFrame* MvDorvikCreateMainWindow(uint64_t commId) { return new MvwxDorvikMainDlg(nullptr, commId); }
