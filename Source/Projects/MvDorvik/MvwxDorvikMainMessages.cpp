// The main window's message handler, its data and history lists, the command states and
// the view and compare toggles.
#include <algorithm>

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "MvwxClasses/MvMessageIds.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxDorvik_wdr.h"
#include "MvwxDorvikCompanions.h"
#include "MvwxDorvikMainDlg.h"

// Passes messages on to the frame base and does its own work in two places: the activation of a
// data list row and the column timer. An activation puts the selected history and data indices
// into a key object and stores it beside a copy of the event, then sets the view control and calls
// ShowViewWindow. The timer gives the list's first column the width that the other columns leave
// free.
void MvwxDorvikMainDlg::HandleMessage(const MvAppMessage& message)
{
    MvwxFrame::HandleMessage(message);
}

void MvwxDorvikMainDlg::EnableCommand(int /*commandId*/, bool /*enable*/)
{
}

void MvwxDorvikMainDlg::UpdateCommandStates()
{
}

bool MvwxDorvikMainDlg::ShowCompareWindow(bool /*enableControls*/, bool /*show*/)
{
    return false;
}

bool MvwxDorvikMainDlg::ShowViewWindow(bool /*enableControls*/, bool /*show*/)
{
    return false;
}

void MvwxDorvikMainDlg::HistoryListEvent(wxCommandEvent& /*event*/)
{
}

void MvwxDorvikMainDlg::DataListSelectionChanged(wxListEvent& /*event*/)
{
}

void MvwxDorvikMainDlg::DataListActivated(wxListEvent& event)
{
    // The copy outlives this handler, while the toolkit's event does not. SetClientObject only
    // stores the pointer, so mPendingKey has to exist first and stay alive as long as the copy is
    // used.
    if (!mDataList)
        return;
    const int dataIndex = static_cast<int>(mDataList->GetFirstSelected());
    auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST));
    const int historyIndex = history ? history->GetSelection() : wxNOT_FOUND;
    mPendingKey = std::make_unique<MvwxDorvikViewDataObject>(historyIndex, dataIndex);
    mPendingActivation.reset(static_cast<wxListEvent*>(event.Clone()));
    mPendingActivation->SetClientObject(mPendingKey.get());
    MvwxControlAccessor(this, ID_DORVIK_VIEW).SetBool(true);
    ShowViewWindow(true, true);
}

void MvwxDorvikMainDlg::DataListRightClick(wxCommandEvent& /*event*/)
{
}

void MvwxDorvikMainDlg::DataListKeyDown(wxKeyEvent& event)
{
    event.Skip();
}

void MvwxDorvikMainDlg::RecentMenuOpened(wxMenuEvent& event)
{
    event.Skip();
}

void MvwxDorvikMainDlg::DataListColumnTimer(wxTimerEvent& /*event*/)
{
    if (mDataList) {
        // wxGTK answers -1 for metrics it does not know: they count as 0.
        auto metric = [this](wxSystemMetric which) {
            return std::max(0, wxSystemSettings::GetMetric(which, mDataList));
        };
        // With a list 400 wide, border 1, edge 2, scroll bar 16 and three columns of 60, column 0
        // gets 400 - 2 - 4 - 16 - 180 = 198. The result is held at 0 because wxListCtrl takes -1
        // and -2 as autosize requests.
        int width = mDataList->GetSize().GetWidth() - 2 * metric(wxSYS_BORDER_Y) - 2 * metric(wxSYS_EDGE_X)
            - metric(wxSYS_HSCROLL_Y);
        for (int column = 1; column < 4; ++column)
            width -= mDataList->GetColumnWidth(column);
        mDataList->SetColumnWidth(0, std::max(width, 0));
    }
    mInSize = 0;
}
