#pragma once

// The widget framework's free functions: conversions between the toolkit's strings and
// the UTF-8 texts of the base library, message boxes and file and folder choosers.
#include <wx/bitmap.h>
#include <wx/clntdata.h>
#include <wx/colour.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"

class wxWindow;

// UTF-8 to the toolkit's text and back. MvErr::OutOfRange for a text whose UTF-8
// length does not fit a signed 32-bit int.
wxString MvwxToWxString(const MvString& text);
MvString MvwxToMvString(const wxString& text);
MvFileSpec MvwxToFileSpec(const wxString& path);

// A modal message box; the id of the button that closed it. Unless position is (-1, -1)
// the box is moved there when it appears, each coordinate on its own (-1 keeps the
// system's choice). An empty caption takes the "Application" text of the string
// database. labels: "yes|no|cancel", "yes|no" or "ok|cancel" as the style allows; an
// empty text or a set that does not fit the style keeps the standard captions.
int MvwxMessageBox(wxWindow* parent, const MvString& message, const MvString& caption, long style,
    const wxPoint& position = wxPoint(-1, -1), const MvString& labels = MvString());

// The file chooser of both programs. It always has a title: the message, or without one
// "Open File" or "Save File" by its style (string keys "OpenFileTitle", "SaveFileTitle").
// It opens in the default folder when that exists, else in the folder of a default file
// given with its path, else in the user's documents folder, never in the program's own.
class MvwxFileDialog : public wxFileDialog {
public:
    MvwxFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
        const wxString& defaultFile, const wxString& wildcard, long style, const wxPoint& position,
        const wxSize& size, const wxString& name);

    static wxString TitleFor(const wxString& message, long style);
    static wxString FolderFor(const wxString& defaultDir, const wxString& defaultFile);
};

// Styles of the choosers built from requests.
constexpr long kMvwxSaveDialogStyle = wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxSTAY_ON_TOP;
constexpr long kMvwxOpenDialogStyle = wxFD_OPEN | wxSTAY_ON_TOP;
constexpr long kMvwxOpenFilesDialogStyle = wxFD_OPEN | wxFD_MULTIPLE | wxSTAY_ON_TOP;
constexpr long kMvwxDirDialogStyle = wxSTAY_ON_TOP | wxDD_CHANGE_DIR;

// A chooser from the tab-separated request (message, default file, wildcard, default
// folder), not yet shown; the caller shows and destroys it. The message is its title.
// With a wildcard of several filters the filter whose pattern holds the default file's
// extension is chosen and the file name loses that extension.
struct MvwxFileRequest {
    MvString message;
    MvString file;
    MvString wildcard;
    MvString folder;
    int filterIndex = -1; // -1: the chooser's own choice
};
MvwxFileRequest MvwxParseFileRequest(const MvString& request);
MvwxFileDialog* MvwxCreateFileDialog(wxWindow* parent, const MvString& request, long style);
MvwxFileDialog* MvwxCreateOpenSaveDialog(bool save, const MvString& request, wxWindow* parent);
// A folder chooser from the request (message, default folder), not yet shown.
wxDirDialog* MvwxCreateDirDialog(const MvString& request, wxWindow* parent);

class wxColour;
class wxFont;
class wxSizer;
class wxTopLevelWindow;

// A font from base (its size, family, style, weight and underline stand in for values
// of 0 or less and an underline below 0; an invalid base gives 10 points, default
// family, normal style and weight), scaled by scalePercent unless that is 0 or less or
// 100. The face is the one given; empty lets the system choose.
wxFont MvwxMakeFont(const wxFont& base, int scalePercent, int size, int family, int style, int weight,
    int underline, const wxString& face);
void MvwxSetWindowFont(wxWindow* window, int scalePercent, int size, int family, int style, int weight,
    int underline, const wxString& face);
void MvwxSetFixedFont(wxWindow* window, int pointSize);

// The size that text needs in the control id under parent, at the control's width.
// Mode 0: (the control's width, line height times the lines with wraps) where the
// control has a width and height; mode 1: x is that number of lines; mode 2: the widest
// and highest word. An empty text measures the control's label. MvErr::PtrInvalid for a null
// parent; (-1, -1) for an unknown id.
wxSize MvwxGetTextSize(wxWindow* parent, int id, const wxString& text, int mode);
// Sets the label of control id, wrapped to the control's width and sized for it; sizer
// (or the control's own) lays out again.
void MvwxSetWrappedLabel(wxWindow* parent, int id, const wxString& text, wxSizer* sizer, bool keepHeight);
// Makes static text id tall enough for text at the width of window's sizer and refits
// the window. flags: 1 adds 5 pixels, 2 allows for the text's sizer border.
void MvwxFitTextHeight(wxWindow* window, int id, const wxString& text, int flags);

// Width: the larger of the window's and its label's; height: the label's. (-1, -1) for
// a null window.
wxSize MvwxGetLabelExtent(wxWindow* window);

// The end of a generated layout: with setSizer the parent gets the top sizer (and owns
// it), with callFit as well its size hints follow from it; returns top.
wxSizer* MvwxInstallLayout(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer);

// Every window of the sizer and of its child sizers; spacers are skipped.
void MvwxEnableSizer(wxSizer* sizer, bool enable);
void MvwxSetSizerBackgroundColour(wxSizer* sizer, const wxColour& colour);
void MvwxSetSizerForegroundColour(wxSizer* sizer, const wxColour& colour);

// "r g b a" or "r g b" (alpha 255) from the string database text of key, else from
// defaultText; the low 8 bits of each number. White with alpha 0 when neither reads.
wxColour MvwxColourFromStrings(const MvString& key, const MvString& defaultText);

// F1 sends the help command MvHelpId.
void MvwxSetHelpAccelerator(wxTopLevelWindow* window);
// GTK 3 always paints double-buffered: nothing to do.
void MvwxSetDoubleBuffered(wxWindow* window, bool on);
// Centres the window on monitor index of the monitor list; nothing for an index outside it.
void MvwxCentreOnMonitor(wxTopLevelWindow* window, int monitorIndex);
// Position and size, only when (x, y) lies in the client area of a display.
void MvwxSetWindowGeometry(wxWindow* window, int x, int y, int width, int height);
// The display that holds the window; -1 when none does.
int MvwxGetDisplayOfWindow(wxWindow* window);

// Processes pending events unless a yield of this function runs already.
void MvwxSafeYield();
// True while MvwxSafeYield runs; the application's tick skips its work then.
bool MvwxIsYielding();

// Freezes the listed children of parent (or parent itself for an empty list) for the
// helper's life when active.
class MvwxFreezeHelper {
public:
    MvwxFreezeHelper(wxWindow* parent, const MvArray<int32_t>& ids, bool active);
    MvwxFreezeHelper(wxWindow* parent, bool active);
    virtual ~MvwxFreezeHelper();
    MvwxFreezeHelper(const MvwxFreezeHelper&) = delete;
    MvwxFreezeHelper& operator=(const MvwxFreezeHelper&) = delete;

    // Freeze (true) when active.
    virtual void Refreeze();
    // Freezes windows not frozen yet, or thaws frozen ones once; top-level windows are
    // left alone.
    virtual void Freeze(bool flag);

private:
    template <class F>
    void ForEachWindow(F f);

    MvArray<int32_t> mIds;
    wxWindow* mParent;
    bool mActive;
};

class wxMenu;
class wxMenuBar;

// The recent-files entry of the menus.
// In every menu of the bar the first recent-files item is removed and, with a submenu,
// replaced at its place by an item of the same id and label that opens submenu.
void MvwxSetRecentFilesSubmenu(wxMenuBar* menuBar, wxMenu* submenu);

// ---- Control accessor ---------------------------------------------------------------

class wxControl;
class wxItemContainer;
class wxListCtrl;
class wxValidator;

// A client object holding one value, attached to list items.
class MvwxClientData : public wxClientData {
public:
    explicit MvwxClientData(int32_t value = 0) : mValue(value) { }
    int32_t GetValue() const { return mValue; }
    void SetValue(int32_t value) { mValue = value; }

private:
    int32_t mValue;
};

// The program's built-in 16 x 16 pictures by index; the program installs its table.
// Without one every picture is empty.
using MvwxPictureTableFn = wxBitmap (*)(int index);
void MvwxSetPictureTable(MvwxPictureTableFn table);
wxBitmap MvwxGetBuiltInPicture(int index);
// The picture index for a colour-space name, 0 for none.
int MvwxColorSpacePicture(const MvString& name);

// Reads and writes one control by kind; built on the stack, used and dropped.
class MvwxControlAccessor {
public:
    enum Kind {
        kNone = 0, kText, kStaticText, kButton, kToggleButton, kCheckBox, kRadioButton, kRadioBox, kChoice,
        kChoiceCtrl, kComboBox, kFilteredCombo, kOwnerDrawnCombo, kSlider, kGauge, kSpin, kDoubleSpin,
        kListBox, kListCtrl, kCustomButton, kBook, kSearch, kHyperlink, kStaticBitmap
    };

    MvwxControlAccessor(wxWindow* parent, int id);
    explicit MvwxControlAccessor(wxWindow* window);
    explicit MvwxControlAccessor(wxSizer* sizer);

    Kind GetKind() const { return mKind; }
    wxWindow* GetWindowPtr() const { return mWindow; }

    MvString GetValue() const;
    int GetInt() const;
    bool GetBool() const { return GetInt() != 0; }
    int GetCount() const;
    int GetMax() const;
    MvString GetItemString(int index) const;
    int GetItemData(int index) const;
    int GetSelectedItemData() const { return GetItemData(GetInt()); }
    int FindString(const MvString& text, bool caseSensitive = false) const;
    long GetInsertionPoint() const;
    bool IsEmpty() const;
    wxSize GetSize() const;
    bool IsEnabled() const;
    bool IsShown() const;

    void SetValue(const MvString& text, int shortenFlags = 0);
    void SetText(const MvString& text, const MvString& key = MvString());
    void ChangeValue(const MvString& text, const MvString& key = MvString());
    void SetItemString(int index, const MvString& text, const MvString& key = MvString());
    void SetInt(int value);
    void SetBool(bool flag) { SetInt(flag ? 1 : 0); }
    void SetMax(int max);
    void SetMin(int min);
    void InsertItem(int index, const MvString& text);
    void DeleteItem(int index);
    void Clear();
    bool SelectString(const MvString& text, bool caseSensitive = false);
    void Select(int position);
    void SetItemData(int index, int value);
    void SetToolTip(const MvString& text, const MvString& key = MvString());
    void SetURL(const MvString& url, const MvString& key = MvString());
    void Enable(bool flag);
    void Show(bool flag);
    void Layout(int mode);
    void SetBackgroundColour(const wxColour& colour);
    void SetForegroundColour(const wxColour& colour, int pointSize = 0, int style = 0, int weight = 0);
    void SetMinSize(const wxSize& size);
    void SetValidator(const wxValidator& validator);
    void SetFocus();

private:
    void Classify();
    bool IsItemKind() const;
    // Choice control, filtered combo and owner-drawn combo.
    bool IsComboClass() const;
    // The items in the popup list of a combo class; else GetCount.
    int ShownCount() const;
    wxItemContainer* Items() const;
    void ItemTextRule(int index, const MvString& text);
    void ListItemRule(int index, const MvString& text);

    wxWindow* mWindow = nullptr;
    wxControl* mControl = nullptr;
    wxSizer* mSizer = nullptr;
    Kind mKind = kNone;
};

// Selects item index alone and scrolls it into view.
void MvwxSelectListItem(wxListCtrl* list, int index);
// Every "&" doubled.
MvString MvwxEscapeAmpersands(const MvString& text);
