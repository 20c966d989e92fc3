/*
 * Runs the colour comparison window on top of a base class that does the comparing. Messages from
 * the application fill the two data-set choices and name the mark boxes, while the user's choices
 * and marks go back as messages; menu commands are passed to the main window. mSelection holds the
 * last accepted entry of each choice, so that a picked separator can be undone, and
 * mExtraGroupMask holds the mark boxes as bits. The main window can go away first, so it is
 * reached through GetMainWindow, which checks that it still exists.
 */
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCmpDlg.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {
constexpr int kHelpButtonSize = 24;
constexpr int kChoiceMinWidth = 200;
// Parameter values of the data-set messages that are commands to the list: -1 empties it, -2 shows
// the texts collected so far.
constexpr int kClearList = -1, kCommitList = -2;
constexpr const char* kPosKey = "GUI/CmpPos";
constexpr const char* kSizeKey = "GUI/CmpSize";
constexpr const char* kScaleKey = "GUI/ScaleCmp";

MvString Text(const char* key, const char* defaultText, bool addMissing)
{
    return MvLanguage::Get()->GetString(key, defaultText, addMissing);
}

// Two blank-separated integers; a missing one reads as 0.
void ReadPair(const MvString& text, int* a, int* b)
{
    // NextToken moves pos on, so the second call continues behind the first token. "-1200 40"
    // gives -1200 and 40, "300" gives 300 and 0.
    int pos = 0;
    const MvString first = text.NextToken(pos);
    const MvString second = text.NextToken(pos);
    *a = first.IsEmpty() ? 0 : first.ToInt();
    *b = second.IsEmpty() ? 0 : second.ToInt();
}

wxBitmap PictureFile(const char* name)
{
    if (!wxFileExists(name))
        return wxBitmap();
    // Keeps wxWidgets from reporting an unreadable image while this object lives. The caller gets
    // an empty bitmap then, as it does for a file that does not exist.
    wxLogNull quiet;
    wxImage image(name, wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxDorvikCmpDlg, MvwxColorCmpWinBase)
    EVT_ACTIVATE(MvwxDorvikCmpDlg::OnActivate)
    EVT_MENU(MvIconizeFrameId, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvMaximizeFrameId, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvExitId, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvAboutId, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvWhatsNewId, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvPreferencesId, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvDkReadMe, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvOpenFiles, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvOnlineHelpId, MvwxDorvikCmpDlg::OnHelpCommand)
    EVT_MENU_RANGE(MvDkCmpForwardFirst, MvDkCmpForwardLast, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU_RANGE(MvDkRecentFirst, MvDkRecentLast, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvDkEditPrimaries, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvDkCIEConv, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvDkExportChart, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_MENU(MvDkCustomChart, MvwxDorvikCmpDlg::OnMenuCommand)
    EVT_BUTTON(MvHelpId, MvwxDorvikCmpDlg::OnHelpCommand)
    EVT_BUTTON(MvDkCmpOptionButton1, MvwxDorvikCmpDlg::OnControlCommand)
    EVT_BUTTON(MvDkCmpOptionButton2, MvwxDorvikCmpDlg::OnControlCommand)
    EVT_BUTTON(MvDkCmpOptionButton3, MvwxDorvikCmpDlg::OnControlCommand)
    EVT_CHOICE(ID_CMP_REF_CHOICE, MvwxDorvikCmpDlg::OnDataSetChoice)
    EVT_CHOICE(ID_CMP_SAMPLE_CHOICE, MvwxDorvikCmpDlg::OnDataSetChoice)
    EVT_CHECKBOX(wxID_ANY, MvwxDorvikCmpDlg::OnControlCommand)
wxEND_EVENT_TABLE()
// clang-format on

MvwxDorvikCmpDlg::MvwxDorvikCmpDlg(wxWindow* mainWindow, uint64_t commId, long style) :
    MvwxColorCmpWinBase(nullptr, commId, style), mMainWindow(mainWindow),
    mMainEndpoint(dynamic_cast<MvCommObject*>(mainWindow))
{
    MvwxSetDoubleBuffered(this, true);
    SetIcon(MvwxGetIcon16());

    // Key events do not travel from a child window to its parent, so each window that can hold the
    // focus needs its own binding. Bound windows are recorded in mKeyWindows for the destructor,
    // and null ones are skipped.
    auto bindKeys = [this](wxWindow* window) {
        if (!window)
            return;
        window->Bind(wxEVT_KEY_DOWN, &MvwxDorvikCmpDlg::OnCmpKey, this);
        mKeyWindows.push_back(window);
    };
    bindKeys(GetComparePane());
    if (auto* book = dynamic_cast<wxNotebook*>(FindWindow(ID_CMP_NOTEBOOK))) {
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            LocalisePage(book->GetPage(i));
        const char* const captions[] = {"Colors", "Graph", "Statistic"};
        // Stops at the shorter of the two counts: a notebook with two pages gets the first two
        // captions, and a fourth page would keep its own.
        for (size_t i = 0; i < book->GetPageCount() && i < std::size(captions); ++i)
            book->SetPageText(i, MvwxToWxString(Text(captions[i], captions[i], true)));
        bindKeys(FindWindow(ID_CMP_STATISTIC));
        bindKeys(book);
        if (book->GetPageCount() > 0)
            bindKeys(book->GetPage(0));
    }

    if (wxWindow* holder = FindWindow(ID_CMP_SAMPLE_PANEL)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        const wxBitmap help = PictureFile("HelpBtn.png");
        sizer->Add(new MvwxBitmapButton(holder, MvHelpId, wxSize(kHelpButtonSize, kHelpButtonSize), help,
                       wxNullBitmap, wxNullBitmap, wxNullBitmap),
            0, wxALIGN_CENTER | wxALL, 0);
        holder->SetSizer(sizer);
        MvDorvikDisableDeadHelp(holder);
    }

    // The answer comes back under the same message id and reaches ApplyMarkNames through
    // HandleMessage.
    SendToApp(MvAppMessage(MvDkCmpMarkNames, CommId, 0, MvString(), 0));
    SetUniqueName("MvwxDorvikCmpWin");
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    SetTitle(MvwxToWxString(Text("ColorComparisonWindowTitle", "ColorComparisonWindowTitle", true)));
    for (int id : {ID_CMP_REF_CHOICE, ID_CMP_SAMPLE_CHOICE})
        if (wxWindow* choice = FindWindow(id))
            choice->SetMinSize(wxSize(kChoiceMinWidth, -1));
    // Although the method is virtual, a call from the constructor runs this class's version even
    // when a derived window is being built.
    RestoreCmpGeometry();
}

MvwxDorvikCmpDlg::~MvwxDorvikCmpDlg()
{
    // This body runs before the wxWidgets base destructor deletes the child windows, so no key
    // event can reach OnCmpKey once this part of the object is gone.
    for (wxWindow* window : mKeyWindows)
        window->Unbind(wxEVT_KEY_DOWN, &MvwxDorvikCmpDlg::OnCmpKey, this);
}

void* MvwxDorvikCmpDlg::Cast(const char* className)
{
    // The name is compared as text, not by address. A null or different name is left to the base
    // class.
    if (className && std::strcmp(className, kClassName) == 0)
        return this;
    return MvwxColorCmpWinBase::Cast(className);
}

const char* MvwxDorvikCmpDlg::GetClassName() const { return kClassName; }

wxWindow* MvwxDorvikCmpDlg::GetMainWindow()
{
    // The registration test comes before the call on mMainWindow, because a window that has left
    // the bus may already be deleted and its pointer must not be followed. A main window that is
    // no comm object counts as gone too. Once cleared, both pointers stay null.
    if (mMainWindow && (!mMainEndpoint || !IsCommObjectRegistered(mMainEndpoint) || mMainWindow->IsBeingDeleted())) {
        mMainWindow = nullptr;
        mMainEndpoint = nullptr;
    }
    return mMainWindow;
}

bool MvwxDorvikCmpDlg::IsSeparator(const MvString& text)
{
    // Either mark is enough, at any position: "--[ Charts" and "Charts ]--------" are both
    // separators.
    return text.Find("--[", 0, false) >= 0 || text.Find("]--------", 0, false) >= 0;
}

wxChoice* MvwxDorvikCmpDlg::DataSetChoice(int which)
{
    return dynamic_cast<wxChoice*>(FindWindow(which == 0 ? ID_CMP_REF_CHOICE : ID_CMP_SAMPLE_CHOICE));
}

void MvwxDorvikCmpDlg::LocalisePage(wxWindow* page)
{
    auto localised = [](const wxString& text) {
        const MvString key = MvwxToMvString(text);
        // The control's present text is both the key and the default, so a text without a
        // translation stays as it is.
        return key.IsEmpty() ? text : MvwxToWxString(MvLanguage::Get()->GetString(key, key, false));
    };
    // Goes through the page's direct children only; controls inside a nested panel are not
    // reached.
    for (wxWindow* child : page->GetChildren()) {
        if (auto* radio = dynamic_cast<wxRadioBox*>(child)) {
            for (unsigned i = 0; i < radio->GetCount(); ++i)
                radio->SetString(i, localised(radio->GetString(i)));
        } else if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            text->ChangeValue(localised(text->GetValue()));
        } else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                   dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxStaticBox*>(child)) {
            child->SetLabel(localised(child->GetLabel()));
        }
    }
    // Translated texts can be longer or shorter than those the page was laid out with.
    page->Fit();
}

void MvwxDorvikCmpDlg::HandleDataSetList(int which, const MvAppMessage& message)
{
    wxChoice* choice = DataSetChoice(which);
    MvArray<MvString>& pending = mPending[which];
    const int param = message.GetParamInt();
    // A list arrives in steps: -1 empties the control, texts with other parameters are collected
    // in mPending, and -2 appends them together. So -1, "A", "B", -2 shows A and B in one go. A
    // message with neither command nor text is not collected but goes to SetItemString at once.
    if (param == kClearList) {
        if (choice)
            choice->Clear();
    } else if (param == kCommitList) {
        if (choice && pending.GetSize() > 0) {
            // The lock lives to the end of this block and so covers the whole loop. It is made
            // only if the control is not frozen already.
            std::unique_ptr<wxWindowUpdateLocker> freeze;
            if (!choice->IsFrozen())
                freeze = std::make_unique<wxWindowUpdateLocker>(choice);
            for (int i = 0; i < pending.GetSize(); ++i)
                choice->Append(MvwxToWxString(pending[i]));
        }
        // Emptied even when the control is missing, so that these texts do not turn up in the next
        // batch.
        pending.RemoveAll();
    } else if (message.Text.IsEmpty()) {
        MvwxControlAccessor(this, which == 0 ? ID_CMP_REF_CHOICE : ID_CMP_SAMPLE_CHOICE).SetItemString(param, MvString());
    } else {
        pending.Append(message.Text);
    }
}

void MvwxDorvikCmpDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvColorCmpSetRefData:
        HandleDataSetList(0, message);
        return;
    case MvColorCmpSetCmpData:
        HandleDataSetList(1, message);
        return;
    case MvClearRecentMenu: // menu-bar messages; the window has no menu bar
    case MvAddRecentFileToMenu:
    case MvDorvikPredefinedList:
        return;
    case MvDkCmpMarkNames:
        ApplyMarkNames(message.Text);
        return;
    default:
        MvwxColorCmpWinBase::HandleMessage(message);
        break;
    }
    // Only messages handed to the base class get this far. The base may have moved a selection,
    // and OnDataSetChoice needs the current one to return to when a separator is picked.
    for (int which : {0, 1}) {
        wxChoice* choice = DataSetChoice(which);
        mSelection[which] = choice ? choice->GetSelection() : -1;
    }
}

void MvwxDorvikCmpDlg::ApplyMarkNames(const MvString& text)
{
    MvDataBase record;
    try {
        record.Parse(text);
    } catch (const MvError&) {
        return;  // a record that does not read leaves the boxes as they are
    }
    const int count = record.GetCount();
    for (int i = 0; i <= ID_CMP_EXTRA_LAST - ID_CMP_EXTRA_FIRST; ++i) {
        auto* box = dynamic_cast<wxCheckBox*>(FindWindow(ID_CMP_EXTRA_FIRST + i));
        if (!box)
            continue;
        // With three names in the record, boxes 0 to 2 are shown and the rest hidden and
        // unchecked. The mask is not changed here, so a box hidden now gets its old mark back when
        // a later record names it. Names beyond the last box are ignored.
        if (i < count) {
            box->SetLabel(MvwxToWxString(record.GetString(MvString::Format("%d/Name", i), MvString())));
            // Bit i belongs to box i: a mask of 5 checks boxes 0 and 2.
            box->SetValue((mExtraGroupMask >> i) & 1);
            box->Show();
        } else {
            box->Hide();
            box->SetValue(false);
        }
    }
    // Hiding and showing boxes does not move their neighbours; the page has to be laid out again.
    if (auto* book = dynamic_cast<wxNotebook*>(FindWindow(ID_CMP_NOTEBOOK)); book && book->GetPageCount() > 0)
        book->GetPage(0)->Layout();
}

void MvwxDorvikCmpDlg::OnDataSetChoice(wxCommandEvent& event)
{
    const int which = event.GetId() == ID_CMP_REF_CHOICE ? 0 : 1;
    wxChoice* choice = DataSetChoice(which);
    if (!choice)
        return;
    const int picked = event.GetSelection();
    // An index outside the list gives an empty text, which is no separator and therefore passes on
    // as a selection.
    const MvString text = picked >= 0 && unsigned(picked) < choice->GetCount()
        ? MvwxToMvString(choice->GetString(unsigned(picked)))
        : MvString();
    if (IsSeparator(text)) {
        // SetSelection sends no choice event, so putting the old entry back does not call this
        // handler again, and the application hears nothing of the refused pick.
        choice->SetSelection(mSelection[which]);
        return;
    }
    mSelection[which] = choice->GetSelection();
    SendToApp(MvAppMessage(which == 0 ? MvColorCmpSetRefData : MvColorCmpSetCmpData, CommId,
        uint64_t(int64_t(mSelection[which])), MvString(), 0));
}

void MvwxDorvikCmpDlg::OnControlCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The event table sends every check box and the three option buttons here. Ids outside the
    // mark box range belong to the base class.
    if (id < ID_CMP_EXTRA_FIRST || id > ID_CMP_EXTRA_LAST) {
        MvwxColorCmpWinBase::OnCommand(event);
        return;
    }
    // The fourth mark box has bit 8: checking it turns a mask of 5 into 13, and unchecking it
    // gives 5 again.
    const uint32_t bit = 1u << (id - ID_CMP_EXTRA_FIRST);
    mExtraGroupMask = event.GetInt() != 0 ? (mExtraGroupMask | bit) : (mExtraGroupMask & ~bit);
    SendToApp(MvAppMessage(MvColorCmpGroupFlags, CommId, mGroupFlags, MvString(), mExtraGroupMask));
}

void MvwxDorvikCmpDlg::OnCmpKey(wxKeyEvent& event)
{
    // The pane's handler goes first. An event it leaves skipped was not used up, and only then is
    // Ctrl+R taken as the report command; Skip(false) ends its processing here.
    OnPaneKey(event);
    if (event.GetSkipped() && event.ControlDown() && event.GetKeyCode() == 'R') {
        event.Skip(false);
        SendToApp(MvAppMessage(MvDkReport, CommId, 0, MvString(), 0));
    }
}

void MvwxDorvikCmpDlg::OnActivate(wxActivateEvent& event)
{
    // Only on activation: taking the focus while another window becomes active would pull
    // it back here.
    auto* book = dynamic_cast<wxNotebook*>(FindWindow(ID_CMP_NOTEBOOK));
    if (!book || !event.GetActive())
        return;
    // Page 0 gives the focus to the compare pane and page 2 to the statistic text; on page 1 the
    // focus is left alone.
    wxWindow* focus = nullptr;
    if (book->GetSelection() == 0)
        focus = GetComparePane();
    else if (book->GetSelection() == 2)
        focus = FindWindow(ID_CMP_STATISTIC);
    if (focus)
        focus->SetFocus();
}

void MvwxDorvikCmpDlg::OnMenuCommand(wxCommandEvent& event)
{
    // When the main window is gone or does not implement the owner interface, the cast gives null
    // and the command is dropped.
    if (auto* owner = dynamic_cast<MvwxDorvikCmpOwner*>(GetMainWindow()))
        owner->DispatchCommand(event);
}

void MvwxDorvikCmpDlg::OnHelpCommand(wxCommandEvent& /*event*/) { ShowHelp(MvString()); }

void MvwxDorvikCmpDlg::ShowHelp(const MvString& /*topic*/)
{
    try {
        const MvString address =
            Text("HelpPrefix", "", true) + Text("CmpHelp", "", true) + Text("HelpPostfix", "", true);
        // Nothing is opened if all three texts are empty. Exceptions from the lookup or the shell
        // end here and do not leave the event handler.
        if (!address.IsEmpty())
            MvSystem::ShellOpen(address);
    } catch (const MvError&) {
    } catch (const std::exception&) {
    }
}

void MvwxDorvikCmpDlg::RestoreCmpGeometry()
{
    MvwxPrefs prefs;
    int x = 0, y = 0, width = 0, height = 0;
    ReadPair(prefs.GetString(kPosKey, MvString()), &x, &y);
    ReadPair(prefs.GetString(kSizeKey, MvString()), &width, &height);
    // 0 is no stored coordinate: the default position, not the screen's corner.
    if (x == 0)
        x = -1;
    if (y == 0)
        y = -1;
    // Missing entries read as 0 and become the minimum size, 720 by 660, with both coordinates at
    // -1.
    width = std::max(width, kMinWidth);
    height = std::max(height, kMinHeight);
    // Skipped when the window would lie wholly left of or above the origin: x -1000 with width 800
    // ends at -200.
    if (x + width > 0 && y + height > 0)
        SetSize(x, y, width, height, wxSIZE_AUTO);
    // A corner that is on no display, for instance because a monitor was unplugged, centres the
    // window. The -1 for a missing position leads here too, unless a display covers that point.
    if (wxDisplay::GetFromPoint(wxPoint(x, y)) == wxNOT_FOUND)
        MvwxCentreOnMonitor(this, 0);
}

void MvwxDorvikCmpDlg::SaveCmpGeometry()
{
    MvwxPrefs prefs;
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    // Written as two blank-separated numbers, the form ReadPair takes apart. A coordinate of
    // exactly 0 is read back as not stored.
    prefs.SetString(kPosKey, MvString::Format("%d %d", position.x, position.y));
    prefs.SetString(kSizeKey, MvString::Format("%d %d", size.x, size.y));
    prefs.SetBool(kScaleKey, MvwxControlAccessor(this, ID_CMP_FIT_WIDTH).GetBool());
}

void MvwxDorvikCmpDlg::RequestClose(wxCloseEvent& event)
{
    // Done first, while the window and its controls still exist to be read; the base class handles
    // the close last. In between, the compare toggle of a main window that still exists is set to
    // 0.
    SaveCmpGeometry();
    if (wxWindow* main = GetMainWindow())
        MvwxControlAccessor(main, ID_DORVIK_COMPARE).SetInt(0);
    MvwxColorCmpWinBase::RequestClose(event);
}
