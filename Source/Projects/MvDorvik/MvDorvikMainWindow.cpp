// The main window until the data editor's own one takes its place: a frame titled with
// the application's name that Ctrl+Q closes through the library (command 1101).
#include "MvDorvikApp.h"

#include <wx/accel.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/MvMessageIds.h"
#include "MvwxClasses/MvwxBase.h"

#include "FrameIcon.xpm"

wxIcon MvDorvikGetFrameIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(kFrameIconXpm));
    return icon;
}

MvwxFrame* MvDorvikCreateMainWindow(uint64_t commId)
{
    const MvString title = MvLanguage::Get()->GetString("AppName", "Quillon", false);
    auto* frame = new MvwxFrame(commId, nullptr, wxID_ANY, MvwxToWxString(title), wxDefaultPosition, wxSize(900, 600));
    frame->SetIcon(MvDorvikGetFrameIcon());
    wxAcceleratorEntry entries[] = {
        {wxACCEL_NORMAL, WXK_F1, kMvwxHelpCommand},
        {wxACCEL_CTRL, 'Q', MvCloseWindow},
    };
    frame->SetAcceleratorTable(wxAcceleratorTable(2, entries));
    return frame;
}
