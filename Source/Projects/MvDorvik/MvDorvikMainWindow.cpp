// The main window that message 5482 opens.
#include "MvDorvikApp.h"
#include "MvwxDorvikMainDlg.h"

MvwxFrame* MvDorvikCreateMainWindow(uint64_t commId) { return new MvwxDorvikMainDlg(nullptr, commId); }
