// The main window that message 5482 opens, and the program's frame icon.
#include "MvDorvikApp.h"
#include "MvwxDorvikMainDlg.h"

#include "FrameIcon.xpm"

wxIcon MvDorvikGetFrameIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(kFrameIconXpm));
    return icon;
}

MvwxFrame* MvDorvikCreateMainWindow(uint64_t commId) { return new MvwxDorvikMainDlg(nullptr, commId); }
