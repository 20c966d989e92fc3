/*
 * Bridges the program's MvString texts, tab- or bar-separated request strings and language keys to
 * wxWidgets dialogs, fonts, sizers and controls. Free functions build message boxes and choosers,
 * measure and wrap labels, and place windows; several walk a sizer tree through one shared helper.
 * The control accessor classifies a window once, when it is constructed, and its getters and
 * setters then switch on that kind, so callers can read and write unlike controls through the same
 * few methods. Text setters that take a key resolve it through MvLanguage before touching the
 * control. Two file-level variables hold shared state: the yield flag and the picture table, which
 * has to be installed before built-in pictures can be had.
 */
#include "MvwxClasses/Foundation/MvwxBase.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/control.h>
#include <wx/ctrlsub.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/srchctrl.h>
#include <wx/statbox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/tooltip.h>
#include <wx/validate.h>
#include <wx/wupdlock.h>
#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxControls.h"

namespace {

// MvString takes an int length, so a longer buffer raises OutOfRange instead of being narrowed to
// a wrong or negative length.
MvString FromUtf8Buffer(const wxScopedCharBuffer& utf8)
{
    if (utf8.length() > static_cast<size_t>(INT32_MAX))
        MV_RAISE(OutOfRange, "text too long for a string");
    return MvString(utf8.data(), static_cast<int>(utf8.length()));
}

// The field of a split text; empty when it is missing.
MvString Field(const MvArray<MvString>& fields, int index)
{
    // Only the upper bound is tested; index must not be negative. Request parsers rely on this to
    // accept requests with trailing fields left out.
    return index < fields.GetSize() ? fields[index] : MvString();
}

// An empty folder stays empty, because adding "/" would turn "no folder given" into the root.
// Otherwise "/home/a" becomes "/home/a/", while a text already ending in either slash is returned
// as it is.
MvString WithTrailingSeparator(const MvString& folder)
{
    if (folder.IsEmpty())
        return folder;
    const char last = folder.c_str()[folder.GetLength() - 1];
    return last == '/' || last == '\\' ? folder : folder + "/";
}

// The native box of GTK is a window the toolkit does not track: its place is read and
// set through the GTK that the toolkit has loaded.
struct NativeWindowCalls {
    using GetPosition = void (*)(void* window, int* x, int* y);
    using Move = void (*)(void* window, int x, int y);
    // Null when the loaded GTK has no such symbol; BoxPlacer tests each pointer separately before
    // calling it.
    GetPosition getPosition = nullptr;
    Move move = nullptr;
};

// RTLD_DEFAULT searches the libraries already in the process, so nothing is linked or loaded for
// this. The function-local static makes the lookup happen once, on first use.
const NativeWindowCalls& NativeCalls()
{
    static const NativeWindowCalls calls = [] {
        NativeWindowCalls c;
        c.getPosition = reinterpret_cast<NativeWindowCalls::GetPosition>(dlsym(RTLD_DEFAULT, "gtk_window_get_position"));
        c.move = reinterpret_cast<NativeWindowCalls::Move>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
        return c;
    }();
    return calls;
}

// Moves a message box to the requested point as soon as it exists. The native box is
// made inside its modal loop, so a timer of that loop places it.
class BoxPlacer : public wxTimer {
public:
    // Holds the box by reference, so the box must outlive the timer. A coordinate of -1 means that
    // axis keeps its present value.
    BoxPlacer(wxWindow& box, const wxPoint& position) : mBox(box), mPosition(position) { }

    // Runs inside the box's modal loop. While the box has no native handle the one-shot timer is
    // started again, up to kMaxTries runs at 1 ms intervals; after that the box simply stays where
    // the platform put it.
    void Notify() override
    {
        void* handle = mBox.GetHandle();
        if (!handle) {
            if (++mTries < kMaxTries)
                StartOnce(kIntervalMs);
            return;
        }
        const NativeWindowCalls& native = NativeCalls();
        // The toolkit's idea of the position is only the fallback; where GTK can be asked, its
        // answer overwrites both coordinates.
        wxPoint now = mBox.GetPosition();
        if (native.getPosition)
            native.getPosition(handle, &now.x, &now.y);
        // With a requested point of (-1, 40) the box keeps its x and moves to y = 40.
        const int x = mPosition.x == -1 ? now.x : mPosition.x;
        const int y = mPosition.y == -1 ? now.y : mPosition.y;
        if (native.move)
            native.move(handle, x, y);
        else
            mBox.Move(x, y);
    }

private:
    static constexpr int kIntervalMs = 1;
    static constexpr int kMaxTries = 500;
    wxWindow& mBox;
    wxPoint mPosition;
    int mTries = 0;
};

}  // namespace

// Passes the length explicitly, so the conversion covers the whole MvString and does not depend on
// finding a terminator.
wxString MvwxToWxString(const MvString& text)
{
    return wxString::FromUTF8(text.c_str(), static_cast<size_t>(text.GetLength()));
}

MvString MvwxToMvString(const wxString& text) { return FromUtf8Buffer(text.utf8_str()); }

MvFileSpec MvwxToFileSpec(const wxString& path) { return MvFileSpec(MvwxToMvString(path)); }

// Blocks until the box is answered and returns the button id from ShowModal. The optional labels
// are one text split at "|", in the order yes, no, cancel, or OK, cancel.
int MvwxMessageBox(wxWindow* parent, const MvString& message, const MvString& caption, long style,
    const wxPoint& position, const MvString& labels)
{
    MvString title = caption;
    if (title.IsEmpty()) {
        // Without a caption the application's name from the language table is the title. Getting
        // the key itself back counts as having no name, and the title is then left empty.
        title = MvLanguage::Get()->GetString("Application", MvString(), false);
        if (title == "Application")
            title = MvString();
    }
    wxMessageDialog box(parent, MvwxToWxString(message), MvwxToWxString(title), style);
    if (!labels.IsEmpty()) {
        MvArray<MvString> parts;
        labels.Split(parts, '|');
        const wxString l0 = MvwxToWxString(Field(parts, 0));
        const wxString l1 = MvwxToWxString(Field(parts, 1));
        const wxString l2 = MvwxToWxString(Field(parts, 2));
        const long yesNo = wxYES | wxNO;
        // The fullest button set is tested first, since a yes/no/cancel style also satisfies the
        // yes/no test. Labels are used only when the style has those buttons and the texts are not
        // empty: "Save|Discard" on a yes/no/cancel box falls to the second branch and renames yes
        // and no, leaving cancel with its standard text.
        if ((style & (yesNo | wxCANCEL)) == (yesNo | wxCANCEL) && !l0.empty() && !l1.empty() && !l2.empty())
            box.SetYesNoCancelLabels(l0, l1, l2);
        else if ((style & yesNo) == yesNo && !l0.empty() && !l1.empty())
            box.SetYesNoLabels(l0, l1);
        else if ((style & (wxOK | wxCANCEL)) == (wxOK | wxCANCEL) && !l0.empty() && !l1.empty())
            box.SetOKCancelLabels(l0, l1);
    }
    // Both coordinates at -1 ask for no particular place, so no timer is needed.
    if (position.x == -1 && position.y == -1)
        return box.ShowModal();
    // The timer has to be started before ShowModal, which does not return until the box closes.
    // Stopping it afterwards drops a retry still pending; being declared after the box, the placer
    // is also destroyed before the box it refers to.
    BoxPlacer placer(box, position);
    placer.StartOnce(1);
    const int result = box.ShowModal();
    placer.Stop();
    return result;
}

// TitleFor and FolderFor run while the base class's arguments are being built, before any part of
// this object exists, so they must work from their parameters alone.
MvwxFileDialog::MvwxFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
    const wxString& defaultFile, const wxString& wildcard, long style, const wxPoint& position,
    const wxSize& size, const wxString& name) :
    wxFileDialog(parent, TitleFor(message, style), FolderFor(defaultDir, defaultFile), defaultFile, wildcard, style,
        position, size, name)
{
    SetName(name); // the GTK chooser keeps a name of its own otherwise
}

// A given message wins. Otherwise the save flag in the style picks between the two translated
// standard titles.
wxString MvwxFileDialog::TitleFor(const wxString& message, long style)
{
    if (!message.empty())
        return message;
    const bool save = (style & wxFD_SAVE) != 0;
    return MvwxToWxString(MvLanguage::Get()->GetString(
        save ? "SaveFileTitle" : "OpenFileTitle", save ? "Save File" : "Open File", false));
}

// Tries the default folder, then the folder of the default file, then the user's documents folder.
// The first two are taken only if they exist on disk, so a stale path falls through to the next
// choice.
wxString MvwxFileDialog::FolderFor(const wxString& defaultDir, const wxString& defaultFile)
{
    // The programs work in their own folder: a chooser left to the current folder would
    // open there.
    if (!defaultDir.empty() && wxDirExists(defaultDir))
        return defaultDir;
    // The "/" test keeps a bare name such as "a.txt" from deciding the folder; only a file given
    // with a path may do so.
    const MvString fileFolder = MvwxToFileSpec(defaultFile).GetFolder();
    if (defaultFile.find('/') != wxString::npos && !fileFolder.IsEmpty() && wxDirExists(MvwxToWxString(fileFolder)))
        return MvwxToWxString(fileFolder);
    return MvwxToWxString(MvFileSpec(MvString(), MvFolder::Documents).GetFolder());
}

// Splits a request "message TAB file TAB wildcard TAB folder"; missing fields become empty. When
// the wildcard offers several filters and the file has an extension, it also finds the filter to
// preselect.
MvwxFileRequest MvwxParseFileRequest(const MvString& request)
{
    MvArray<MvString> fields;
    request.Split(fields, '\t');
    MvwxFileRequest out;
    out.message = Field(fields, 0);
    out.file = Field(fields, 1);
    out.wildcard = Field(fields, 2);
    out.folder = Field(fields, 3);

    MvArray<MvString> parts;
    out.wildcard.Split(parts, '|');
    // Up to two parts means at most one description and pattern pair, and without a file name
    // there is no extension to match. In both cases there is no filter to choose and filterIndex
    // keeps its default.
    if (parts.GetSize() <= 2 || out.file.IsEmpty())
        return out;
    // Example: file "chart.txt" with wildcard "Images|*.png|Text|*.txt" gives four parts. Part 1
    // does not hold "txt", part 3 does, so filterIndex becomes 3 / 2 = 1 and the file is cut to
    // "chart".
    const int dot = out.file.ReverseFind('.');
    const MvString extension = dot < 0 ? MvString() : out.file.Mid(dot + 1);
    if (!extension.IsEmpty()) {
        // Patterns are the odd parts; the first holding the extension wins.
        for (int i = 1; i < parts.GetSize(); i += 2) {
            // A substring search, so a part that lists several patterns, such as "*.jpg;*.jpeg",
            // matches on either extension. The extension is removed from the file name only when a
            // filter was found; otherwise the name stays whole.
            if (parts[i].Find(extension.c_str()) >= 0) {
                out.filterIndex = i / 2;
                out.file = out.file.Mid(0, dot);
                break;
            }
        }
    }
    out.folder = WithTrailingSeparator(out.folder);
    return out;
}

// Builds the chooser from a request text but does not show it. The dialog is created with new and
// handed to the caller, who shows it and destroys it.
MvwxFileDialog* MvwxCreateFileDialog(wxWindow* parent, const MvString& request, long style)
{
    const MvwxFileRequest r = MvwxParseFileRequest(request);
    auto* dialog = new MvwxFileDialog(parent, MvwxToWxString(r.message), MvwxToWxString(r.folder), MvwxToWxString(r.file),
        MvwxToWxString(r.wildcard), style, wxDefaultPosition, wxDefaultSize, "filedlg");
    // A negative index means no filter matched the file's extension; the chooser then starts with
    // its own default filter.
    if (r.filterIndex >= 0)
        dialog->SetFilterIndex(r.filterIndex);
    return dialog;
}

MvwxFileDialog* MvwxCreateOpenSaveDialog(bool save, const MvString& request, wxWindow* parent)
{
    return MvwxCreateFileDialog(parent, request, save ? kMvwxSaveDialogStyle : kMvwxOpenDialogStyle);
}

// The request is "message TAB folder", and the folder may be missing. Unlike the file chooser, the
// folder is passed on without checking that it exists. The caller gets a dialog made with new and
// not yet shown.
wxDirDialog* MvwxCreateDirDialog(const MvString& request, wxWindow* parent)
{
    MvArray<MvString> fields;
    request.Split(fields, '\t');
    const MvString message = Field(fields, 0);
    const MvString folder = WithTrailingSeparator(fields.GetSize() >= 2 ? fields[1] : MvString());
    auto* dialog = new wxDirDialog(parent, MvwxToWxString(message), MvwxToWxString(folder), kMvwxDirDialogStyle,
        wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    dialog->SetName("wxDirCtrl");
    return dialog;
}

// Derives a font from base. A size, family, style or weight of 0 or less, or a negative underline,
// means "as in base", or the normal value when base is not valid. The face is not inherited: an
// empty one leaves the choice of typeface to the family.
wxFont MvwxMakeFont(const wxFont& base, int scalePercent, int size, int family, int style, int weight,
    int underline, const wxString& face)
{
    const bool valid = base.IsOk();
    if (size <= 0)
        size = valid ? base.GetPointSize() : 10;
    if (family <= 0)
        family = valid ? static_cast<int>(base.GetFamily()) : wxFONTFAMILY_DEFAULT;
    if (style <= 0)
        style = valid ? static_cast<int>(base.GetStyle()) : wxFONTSTYLE_NORMAL;
    if (weight <= 0)
        weight = valid ? static_cast<int>(base.GetWeight()) : wxFONTWEIGHT_NORMAL;
    if (underline < 0)
        underline = valid && base.GetUnderlined() ? 1 : 0;
    // Scaling comes after the size default, so a given size and an inherited one are both scaled.
    // Adding 50 rounds to the nearest point: 10 points at 125 percent give (1250 + 50) / 100 = 13.
    if (scalePercent > 0 && scalePercent != 100)
        size = (size * scalePercent + 50) / 100;
    return wxFont(size, static_cast<wxFontFamily>(family), static_cast<wxFontStyle>(style),
        static_cast<wxFontWeight>(weight), underline != 0, face, wxFONTENCODING_DEFAULT);
}

void MvwxSetWindowFont(wxWindow* window, int scalePercent, int size, int family, int style, int weight,
    int underline, const wxString& face)
{
    if (window)
        window->SetFont(MvwxMakeFont(window->GetFont(), scalePercent, size, family, style, weight, underline, face));
}

// A pointSize of 0 or less keeps the window's present size; style, weight and underline are kept
// as well.
void MvwxSetFixedFont(wxWindow* window, int pointSize)
{
    MvwxSetWindowFont(window, 100, pointSize, wxFONTFAMILY_TELETYPE, -1, -1, -1, wxString());
}

// The width is never less than the window's present width, but the height is that of the label
// text alone. (-1, -1) without a window.
wxSize MvwxGetLabelExtent(wxWindow* window)
{
    if (!window)
        return wxSize(-1, -1);
    const wxSize text = window->GetTextExtent(window->GetLabel());
    return wxSize(std::max(window->GetSize().x, text.x), text.y);
}

namespace {
// Calls f for each window in the sizer and, recursively, in nested sizers. Spacers are passed
// over, and children of a visited window are not visited unless they are in these sizers
// themselves. A null sizer is an empty walk.
template <class F>
void WalkSizer(wxSizer* sizer, const F& f)
{
    if (!sizer)
        return;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (item->IsWindow())
            f(item->GetWindow());
        else if (item->IsSizer())
            WalkSizer(item->GetSizer(), f);
    }
}
}  // namespace

// With setSizer the parent takes ownership of top, and callFit also fits the parent to the layout
// and makes that its minimum size. Without setSizer nothing is installed, callFit has no effect,
// and the caller must place the returned sizer elsewhere.
wxSizer* MvwxInstallLayout(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer)
{
    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}

void MvwxEnableSizer(wxSizer* sizer, bool enable)
{
    WalkSizer(sizer, [enable](wxWindow* w) { w->Enable(enable); });
}

void MvwxSetSizerBackgroundColour(wxSizer* sizer, const wxColour& colour)
{
    WalkSizer(sizer, [&colour](wxWindow* w) { w->SetBackgroundColour(colour); });
}

void MvwxSetSizerForegroundColour(wxSizer* sizer, const wxColour& colour)
{
    WalkSizer(sizer, [&colour](wxWindow* w) { w->SetForegroundColour(colour); });
}

// Reads "r g b a" or "r g b". The four-number form is tried first on the looked-up text and then
// on the default; only then is the three-number form tried in the same order.
wxColour MvwxColourFromStrings(const MvString& key, const MvString& defaultText)
{
    const MvString text = MvLanguage::Get()->GetString(key, defaultText, false);
    // Alpha starts at 255, so a three-number colour is opaque. If none of the scans succeeds,
    // alpha is set to 0 and the result is fully transparent.
    int r = 255, g = 255, b = 255, a = 255;
    const bool read = ScanFormatted(text.c_str(), "%d %d %d %d", &r, &g, &b, &a) == 4
        || ScanFormatted(defaultText.c_str(), "%d %d %d %d", &r, &g, &b, &a) == 4
        || ScanFormatted(text.c_str(), "%d %d %d", &r, &g, &b) == 3
        || ScanFormatted(defaultText.c_str(), "%d %d %d", &r, &g, &b) == 3;
    if (!read)
        a = 0;
    // Only the low eight bits of each number count: 300 becomes 44.
    return wxColour(static_cast<unsigned char>(r & 0xFF), static_cast<unsigned char>(g & 0xFF),
        static_cast<unsigned char>(b & 0xFF), static_cast<unsigned char>(a & 0xFF));
}

// Makes F1 send the command MvHelpId. SetAcceleratorTable replaces the table the window had, so
// other shortcuts installed that way before this call are lost.
void MvwxSetHelpAccelerator(wxTopLevelWindow* window)
{
    if (!window)
        return;
    wxAcceleratorEntry entry(wxACCEL_NORMAL, WXK_F1, MvHelpId);
    wxAcceleratorTable table(1, &entry);
    if (table.IsOk())
        window->SetAcceleratorTable(table);
}

// Does nothing; drawing is left to the toolkit's own buffering whatever the flag says.
void MvwxSetDoubleBuffered(wxWindow* /*window*/, bool /*on*/) { }

// Leaves the window alone when the index is out of range or there is no monitor manager.
void MvwxCentreOnMonitor(wxTopLevelWindow* window, int monitorIndex)
{
    MvMonitorMgr* monitors = window ? GetMonitorMgr() : nullptr;
    if (!monitors || monitorIndex < 0 || monitorIndex >= monitors->GetCount())
        return;
    // The rectangle is in desktop coordinates, so its edges are added and not just its width
    // halved: a monitor from 1920 to 3840 and a window 800 wide give x = (1920 + 3840 - 800) / 2 =
    // 2480.
    const MvRect rect = monitors->GetMonitorRect(monitorIndex);
    const wxSize size = window->GetSize();
    window->Move((rect.left + rect.right - size.x) / 2, (rect.top + rect.bottom - size.y) / 2);
}

// Applies a geometry only when its top left corner lies in the usable area of a display. A
// position remembered from a monitor that is gone therefore leaves the window where it is, instead
// of putting it out of reach.
void MvwxSetWindowGeometry(wxWindow* window, int x, int y, int width, int height)
{
    if (!window || width <= 0 || height <= 0)
        return;
    // A point on no display falls back to display 0, whose client area cannot contain it either,
    // so the test further down rejects it.
    int index = wxDisplay::GetFromPoint(wxPoint(x, y));
    if (index == wxNOT_FOUND)
        index = 0;
    // Covers a system that reports no display at all, for which even index 0 must not be used to
    // construct a wxDisplay.
    if (index >= static_cast<int>(wxDisplay::GetCount()))
        return;
    const wxDisplay display(static_cast<unsigned>(index));
    if (display.IsOk() && display.GetClientArea().Contains(x, y))
        window->SetSize(x, y, width, height);
}

// -1 both for a null window and for a window that is on no display (wxNOT_FOUND).
int MvwxGetDisplayOfWindow(wxWindow* window)
{
    return window ? wxDisplay::GetFromWindow(window) : -1;
}

namespace {
// True while MvwxSafeYield is dispatching events. It has no lock, so it belongs to the GUI thread.
bool gYielding = false;
}  // namespace

// Dispatches pending events. A handler that runs during the yield may call this again; the flag
// turns that inner call into a no-op, so yields do not nest.
void MvwxSafeYield()
{
    if (gYielding)
        return;
    // A local object resets the flag, so it is cleared even when an exception leaves the yield.
    // Otherwise one throwing handler would disable later yields for good.
    struct Flag {
        Flag() { gYielding = true; }
        ~Flag() { gYielding = false; }
    } flag;
    wxYieldIfNeeded();
}

bool MvwxIsYielding() { return gYielding; }

// Scope guard: freezes the listed children of parent now and thaws them in the destructor. The
// parent must outlive the helper. With active false it does nothing for its whole life.
MvwxFreezeHelper::MvwxFreezeHelper(wxWindow* parent, const MvArray<int32_t>& ids, bool active) :
    mIds(ids), mParent(parent), mActive(active)
{
    if (mActive)
        Freeze(true);
}

// The id list stays empty here, which makes ForEachWindow work on the parent itself.
MvwxFreezeHelper::MvwxFreezeHelper(wxWindow* parent, bool active) : mParent(parent), mActive(active)
{
    mIds.SetGrowBy(kMvMessageGrowStep);
    if (mActive)
        Freeze(true);
}

MvwxFreezeHelper::~MvwxFreezeHelper()
{
    if (mActive && mParent)
        Freeze(false);
}

// Freezes again whatever was thawed since construction, and includes listed controls created in
// the meantime; windows still frozen are left as they are.
void MvwxFreezeHelper::Refreeze()
{
    if (mActive)
        Freeze(true);
}

// An empty id list stands for the parent. Ids are looked up anew on each call, so a control
// destroyed between freezing and thawing is skipped and not reached through an old pointer.
template <class F>
void MvwxFreezeHelper::ForEachWindow(F f)
{
    if (!mParent)
        return;
    if (mIds.GetSize() == 0) {
        f(mParent);
        return;
    }
    for (int i = 0; i < mIds.GetSize(); ++i) {
        wxWindow* window = mParent->FindWindow(mIds[i]);
        if (window)
            f(window);
    }
}

// Top-level windows are passed over. wxWidgets counts freezes and asserts on a Thaw without one,
// hence the IsFrozen tests: a repeated call adds no second level, and the single Thaw at the end
// is enough however often Refreeze ran.
void MvwxFreezeHelper::Freeze(bool flag)
{
    ForEachWindow([flag](wxWindow* window) {
        if (window->IsTopLevel())
            return;
        if (flag && !window->IsFrozen())
            window->Freeze();
        else if (!flag && window->IsFrozen())
            window->Thaw();
    });
}

namespace {
// "\r\n" has to be replaced first; the other way round each pair would become two line feeds and
// the text would seem to have extra empty lines.
wxString WithLineFeeds(const wxString& text)
{
    wxString out = text;
    out.Replace("\r\n", "\n");
    out.Replace("\r", "\n");
    return out;
}

// The extent of the whole block: the width of the widest line and the height of all lines
// together. MeasureLine is for a piece without line feeds.
wxSize Measure(wxWindow* window, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    return dc.GetMultiLineTextExtent(text);
}

wxSize MeasureLine(wxWindow* window, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    return dc.GetTextExtent(text);
}
}  // namespace

// Measures text in the font of the child with this id; an empty text means its current label. Mode
// 0 returns the width and height needed with wrapping, mode 1 the number of lines in x and the
// tallest line in y, and mode 2 the widest word and tallest word. An unknown id gives (-1, -1), a
// null parent raises PtrInvalid.
wxSize MvwxGetTextSize(wxWindow* parent, int id, const wxString& text, int mode)
{
    if (!parent)
        MV_RAISE(PtrInvalid, "MvwxGetTextSize without a parent window");
    wxSize result(-1, -1);
    wxWindow* control = parent->FindWindow(id);
    if (!control)
        return result;
    int width = control->GetSize().x;
    const wxString all = WithLineFeeds(text.empty() ? control->GetLabel() : text);
    const wxSize whole = Measure(control, all);
    // Text wider than the control wraps at the control's maximum width, if one is set and the text
    // reaches it, since the control may still grow that far.
    const int maxWidth = control->GetMaxSize().x;
    if (width < whole.x && maxWidth > 0 && maxWidth <= whole.x)
        width = maxWidth;
    // Starts from the explicit lines: none for an empty text, otherwise one more than the number
    // of line feeds. The loop adds the lines caused by wrapping.
    int lines = (all.empty() ? 0 : 1) + static_cast<int>(all.Freq('\n'));
    // The null escape character switches off wxSplit's default treatment of a backslash, which
    // would otherwise swallow backslashes in paths.
    const wxArrayString pieces = wxSplit(all, mode == 2 ? ' ' : '\n', '\0');
    int lineHeight = whole.y;
    for (const wxString& piece : pieces) {
        const wxSize p = MeasureLine(control, piece);
        result.x = std::max(result.x, p.x);
        result.y = std::max(result.y, p.y);
        // Estimates the extra lines of a piece too wide for the control: 250 pixels in a width of
        // 100 give 250 / 100.5 = 2 extra, three lines in all. The added half pixel keeps a piece
        // of exactly 100 pixels on one line.
        if (width > 0 && p.x >= width)
            lines += static_cast<int>(p.x / (width + 0.5));
        lineHeight = p.y;
    }
    if (mode == 0) {
        if (width > 0)
            result.x = width;
        if (control->GetSize().y > 0)
            result.y = lineHeight * lines;
    } else if (mode == 1) {
        result.x = lines;
    }
    return result;
}

// Sets the label of a child, wrapped to the width that MvwxGetTextSize finds for it, and fixes the
// resulting size as its minimum. An empty text wraps the present label again. keepHeight lets the
// control grow but not become lower than it is.
void MvwxSetWrappedLabel(wxWindow* parent, int id, const wxString& text, wxSizer* sizer, bool keepHeight)
{
    wxWindow* window = parent ? parent->FindWindow(id) : nullptr;
    if (!window)
        return;
    const wxString label = WithLineFeeds(text.empty() ? window->GetLabel() : text);
    const int singleWidth = Measure(window, label).x;
    if (!sizer)
        sizer = window->GetSizer();
    wxSize size = MvwxGetTextSize(parent, id, label, 0);
    if (keepHeight)
        size.y = std::max(size.y, window->GetSize().y);
    if (auto* staticText = dynamic_cast<wxStaticText*>(window)) {
        staticText->SetLabel(label);
        staticText->SetSize(size);
        // The old minimum size is dropped before wrapping, or it would hold the control at its
        // former size.
        staticText->SetMinSize(wxDefaultSize);
        // Wraps only when the unwrapped text is wider than the space; -1 tells wxStaticText not to
        // wrap. Wrap changes the control's size, so size is read back before it becomes the new
        // hint.
        staticText->Wrap(singleWidth > size.x ? size.x : -1);
        size = staticText->GetSize();
        staticText->SetSizeHints(size);
    } else {
        window->SetLabel(label);
        window->SetSize(size);
        window->SetSizeHints(size);
    }
    window->SetInitialSize(size);
    if (sizer)
        sizer->Layout();
}

// Reserves enough height for text in the static text child, then fits the window to its sizer. The
// text is only measured here, not set. Flag 1 adds 5 pixels of height; flag 2 allows for the
// child's sizer border, on both sides in each direction. If the child is missing or is no static
// text, only the fitting is done.
void MvwxFitTextHeight(wxWindow* window, int id, const wxString& text, int flags)
{
    if (!window || !window->GetSizer())
        return;
    wxSizer* sizer = window->GetSizer();
    wxWindow* child = window->FindWindow(id);
    if (auto* staticText = dynamic_cast<wxStaticText*>(child)) {
        int width = sizer->GetSize().x;
        double extra = (flags & 1) ? 5 : 0;
        if (flags & 2) {
            if (wxSizerItem* item = sizer->GetItem(child, true)) {
                width -= 2 * item->GetBorder();
                extra += 2 * item->GetBorder();
            }
        }
        wxString all = text;
        all.Replace("\r\n", "\n");
        for (const wxString& line : wxSplit(all, '\n', '\0')) {
            // An empty line is measured as one blank so that it still has a height. With 200
            // pixels available, a line of 450 pixels and height 16 counts as 3 lines, so 48
            // pixels.
            const wxSize l = MeasureLine(staticText, line.empty() ? wxString(" ") : line);
            // A sizer not laid out yet has no width: each line counts once.
            if (width > 0 && l.x > width)
                extra += std::ceil(static_cast<double>(l.x) / width) * l.y;
            else
                extra += l.y;
        }
        staticText->SetMinSize(wxSize(width, static_cast<int>(extra)));
    }
    const wxSize fit = sizer->ComputeFittingWindowSize(window);
    window->SetMinSize(fit);
    window->SetSize(fit);
}

// Replaces the MvOpenRecent entry, where a menu has one directly in it, by an entry that opens
// submenu. With a null submenu the entry is just removed.
void MvwxSetRecentFilesSubmenu(wxMenuBar* menuBar, wxMenu* submenu)
{
    if (!menuBar)
        return;
    try {
        for (size_t m = 0; m < menuBar->GetMenuCount(); ++m) {
            wxMenu* menu = menuBar->GetMenu(m);
            size_t position = 0;
            wxMenuItem* item = menu ? menu->FindChildItem(MvOpenRecent, &position) : nullptr;
            if (!item)
                continue;
            // Label and position have to be taken before the item is destroyed. Destroy also
            // deletes a submenu attached to the old item, so nobody may keep a pointer to that
            // one; the new submenu belongs to the menu after the insertion.
            const wxString label = item->GetItemLabel();
            menu->Destroy(item);
            if (submenu)
                menu->Insert(
                    position, new wxMenuItem(menu, MvOpenRecent, label, wxString(), wxITEM_NORMAL, submenu));
        }
    } catch (...) {
        // The walk ends; the menus stay as far as they got.
    }
}

// ---- Control accessor ---------------------------------------------------------------

namespace {
// Null until MvwxSetPictureTable is called; until then MvwxGetBuiltInPicture returns an empty
// bitmap.
MvwxPictureTableFn gPictureTable = nullptr;

// Text lengths as the toolkit's UTF-16 builds count them.
int Utf16Length(const wxString& text)
{
    int length = 0;
    // A code point above 0xFFFF takes a surrogate pair in UTF-16: the letter "a" followed by one
    // such character counts 3.
    for (wxUniChar c : text)
        length += c.GetValue() > 0xFFFF ? 2 : 1;
    return length;
}

MvString Lookup(const MvString& key, const MvString& text)
{
    return MvLanguage::Get()->GetString(key, text, true);
}

// The (text, key) resolution: false when the control is to stay as it is.
template <class Current>
bool Resolve(MvString& text, const MvString& key, Current current)
{
    // Without a key the text is taken as given, even when it is empty. With a key, an empty lookup
    // result means "leave the control alone": the key is looked up once more with the control's
    // present text as default, that answer is dropped, and false is returned.
    if (key.IsEmpty())
        return true;
    text = Lookup(key, text);
    if (!text.IsEmpty())
        return true;
    Lookup(key, current());
    return false;
}

// wxWidgets allows object or untyped client data in a container, not both, and asserts when the
// wrong kind is asked for; so the kind is tested before GetClientObject.
bool HasObjectData(wxItemContainer* items)
{
    return items && items->GetClientDataType() == wxClientData_Object;
}
}  // namespace

void MvwxSetPictureTable(MvwxPictureTableFn table) { gPictureTable = table; }

wxBitmap MvwxGetBuiltInPicture(int index) { return gPictureTable ? gPictureTable(index) : wxBitmap(); }

// Maps a colour space name to a picture index; 0 means there is no picture. Comparison is
// case-sensitive, and "RGB" and "Lab" match anywhere in the name, so "sRGB" also gives 3.
int MvwxColorSpacePicture(const MvString& name)
{
    const std::string text(name.c_str());
    if (text == "GRAY")
        return 2;
    if (text.find("RGB") != std::string::npos)
        return 3;
    if (text == "CMYK")
        return 4;
    // "1CLR" to "8CLR" map to 5 to 12; for "3CLR" it is 5 + 2 = 7.
    if (text.size() == 4 && text.compare(1, 3, "CLR") == 0 && text[0] >= '1' && text[0] <= '8')
        return 5 + (text[0] - '1');
    if (text == "9CLR")
        return 21;
    // Ten to fifteen channels may be written in decimal or with a hexadecimal digit: "12CLR" and
    // "CCLR" both stand at position 2 and give 24.
    const char* tens[] = {"10CLR", "11CLR", "12CLR", "13CLR", "14CLR", "15CLR"};
    const char* letters[] = {"ACLR", "BCLR", "CCLR", "DCLR", "ECLR", "FCLR"};
    for (int i = 0; i < 6; ++i)
        if (text == tens[i] || text == letters[i])
            return 22 + i;
    if (text.find("Lab") != std::string::npos)
        return 13;
    if (text == "CMY" || text == "CMY ")
        return 28;
    return 0;
}

// An id that is not found leaves mWindow null. The methods are written to accept that, so callers
// can address a control that a dialog does not have.
MvwxControlAccessor::MvwxControlAccessor(wxWindow* parent, int id)
{
    mWindow = parent ? parent->FindWindow(id) : nullptr;
    Classify();
}

MvwxControlAccessor::MvwxControlAccessor(wxWindow* window) : mWindow(window) { Classify(); }

// An accessor over a sizer has no window and is not classified. For a static box sizer the box
// becomes mControl, which is how SetValue and SetToolTip reach it.
MvwxControlAccessor::MvwxControlAccessor(wxSizer* sizer) : mSizer(sizer)
{
    if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer))
        mControl = box->GetStaticBox();
}

// Finds the kind that the other methods switch on and use as licence for their static casts. A new
// control class therefore needs an entry here and a case in each method that should support it; an
// unlisted class keeps the default kind and is handled by the generic branches.
void MvwxControlAccessor::Classify()
{
    if (!mWindow)
        return;
    mControl = dynamic_cast<wxControl*>(mWindow);
    struct Entry {
        wxClassInfo* info;
        Kind kind;
    };
    // Derived classes before their bases, so that each gets its own kind.
    const Entry order[] = {
        {wxCLASSINFO(wxTextCtrl), kText},
        {wxCLASSINFO(wxStaticText), kStaticText},
        {wxCLASSINFO(wxButton), kButton},
        {wxCLASSINFO(wxToggleButton), kToggleButton},
        {wxCLASSINFO(wxCheckBox), kCheckBox},
        {wxCLASSINFO(wxRadioButton), kRadioButton},
        {wxCLASSINFO(wxRadioBox), kRadioBox},
        {wxCLASSINFO(wxChoice), kChoice},
        {wxCLASSINFO(MvwxChoiceCtrl), kChoiceCtrl},
        {wxCLASSINFO(wxComboBox), kComboBox},
        {wxCLASSINFO(MvwxFilteredComboBox), kFilteredCombo},
        {wxCLASSINFO(MvwxComboBox), kOwnerDrawnCombo},
        {wxCLASSINFO(wxSlider), kSlider},
        {wxCLASSINFO(wxGauge), kGauge},
        {wxCLASSINFO(wxSpinCtrl), kSpin},
        {wxCLASSINFO(wxSpinCtrlDouble), kDoubleSpin},
        {wxCLASSINFO(wxListBox), kListBox},
        {wxCLASSINFO(wxListCtrl), kListCtrl},
        {wxCLASSINFO(MvwxCustomButton), kCustomButton},
        {wxCLASSINFO(wxBookCtrlBase), kBook},
        {wxCLASSINFO(wxSearchCtrl), kSearch},
        {wxCLASSINFO(wxHyperlinkCtrl), kHyperlink},
        {wxCLASSINFO(wxStaticBitmap), kStaticBitmap},
    };
    for (const Entry& entry : order)
        if (mWindow->IsKindOf(entry.info)) {
            mKind = entry.kind;
            return;
        }
}

// The kinds that hold a plain list of strings. List controls and books have a count too, but their
// texts are reached in other ways.
bool MvwxControlAccessor::IsItemKind() const
{
    switch (mKind) {
    case kRadioBox: case kChoice: case kChoiceCtrl: case kComboBox: case kFilteredCombo: case kOwnerDrawnCombo:
    case kListBox:
        return true;
    default:
        return false;
    }
}

// Null for a radio box even though IsItemKind is true: wxRadioBox has only the read-only item
// interface. Code that uses Items() after an IsItemKind test must deal with the radio box first.
wxItemContainer* MvwxControlAccessor::Items() const
{
    switch (mKind) {
    case kChoice: return static_cast<wxChoice*>(mWindow);
    case kComboBox: return static_cast<wxComboBox*>(mWindow);
    case kListBox: return static_cast<wxListBox*>(mWindow);
    case kChoiceCtrl: case kFilteredCombo: case kOwnerDrawnCombo: return static_cast<MvwxComboBox*>(mWindow);
    default: return nullptr;
    }
}

bool MvwxControlAccessor::IsComboClass() const
{
    return mKind == kChoiceCtrl || mKind == kFilteredCombo || mKind == kOwnerDrawnCombo;
}

// For the filtered box the number of items passing the filter, which can be smaller than GetCount.
int MvwxControlAccessor::ShownCount() const
{
    if (mKind == kFilteredCombo)
        return static_cast<MvwxFilteredComboBox*>(mWindow)->GetVisibleCount();
    return GetCount();
}

// The text a user would call the content of the control: the entered text, the selected item or
// the formatted number, and for other controls the label. Empty without a window, also for a sizer
// accessor.
MvString MvwxControlAccessor::GetValue() const
{
    if (!mWindow)
        return MvString();
    switch (mKind) {
    case kText: return MvwxToMvString(static_cast<wxTextCtrl*>(mWindow)->GetValue());
    case kSearch: return MvwxToMvString(static_cast<wxSearchCtrl*>(mWindow)->GetValue());
    case kComboBox: return MvwxToMvString(static_cast<wxComboBox*>(mWindow)->GetValue());
    case kChoiceCtrl: case kFilteredCombo: case kOwnerDrawnCombo:
        return MvwxToMvString(static_cast<MvwxComboBox*>(mWindow)->GetValue());
    // Removing the mnemonics undoes the doubling done by SetValue, so a label stored as "R&&D"
    // reads back as "R&D".
    case kStaticText: return MvwxToMvString(wxControl::RemoveMnemonics(mWindow->GetLabel()));
    case kChoice:
    case kListBox: {
        auto* items = dynamic_cast<wxControlWithItems*>(mWindow);
        const int selection = items->GetSelection();
        // With nothing selected the window's label is returned instead.
        return MvwxToMvString(selection == wxNOT_FOUND ? mWindow->GetLabel() : items->GetString(selection));
    }
    case kSpin: return MvString::Format("%d", static_cast<wxSpinCtrl*>(mWindow)->GetValue());
    case kDoubleSpin: {
        auto* spin = static_cast<wxSpinCtrlDouble*>(mWindow);
        // The number is written with as many decimals as the control shows, nine at most.
        const int digits = std::min(9, static_cast<int>(spin->GetDigits()));
        return MvString::Format("%.*f", digits, spin->GetValue());
    }
    default:
        return mControl ? MvwxToMvString(mControl->GetLabel()) : MvString();
    }
}

// The control's state as a number: 0 or 1 for switches, the selected index for lists and books,
// the value for ranges, and the parsed text for text kinds. Kinds without a case give -1, the same
// answer as no selection.
int MvwxControlAccessor::GetInt() const
{
    switch (mKind) {
    case kCheckBox: return static_cast<wxCheckBox*>(mWindow)->GetValue() ? 1 : 0;
    case kRadioButton: return static_cast<wxRadioButton*>(mWindow)->GetValue() ? 1 : 0;
    case kToggleButton: return static_cast<wxToggleButton*>(mWindow)->GetValue() ? 1 : 0;
    case kRadioBox: return static_cast<wxRadioBox*>(mWindow)->GetSelection();
    case kChoice: case kListBox: case kComboBox:
        // wxComboBox also has a GetSelection for the marked text range; going through the item
        // interface picks the one that returns the item index.
        return dynamic_cast<wxItemContainerImmutable*>(mWindow)->GetSelection();
    case kChoiceCtrl: case kOwnerDrawnCombo: return static_cast<MvwxComboBox*>(mWindow)->GetSelection();
    // The index counts in the full list, so it does not depend on the filter in force; SetInt
    // takes the same kind of index back.
    case kFilteredCombo: return static_cast<MvwxFilteredComboBox*>(mWindow)->GetFullListSelection();
    case kCustomButton: return static_cast<MvwxCustomButton*>(mWindow)->GetValue();
    case kListCtrl:
        // The first selected row, or -1 if there is none.
        return static_cast<int>(static_cast<wxListCtrl*>(mWindow)->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    case kSlider: return static_cast<wxSlider*>(mWindow)->GetValue();
    case kGauge: return static_cast<wxGauge*>(mWindow)->GetValue();
    case kSpin: return static_cast<wxSpinCtrl*>(mWindow)->GetValue();
    // Truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
    case kDoubleSpin: return static_cast<int>(std::trunc(static_cast<wxSpinCtrlDouble*>(mWindow)->GetValue()));
    case kText: return MvwxToMvString(static_cast<wxTextCtrl*>(mWindow)->GetValue()).ToInt();
    case kStaticText: return MvwxToMvString(mWindow->GetLabel()).ToInt();
    case kBook: return static_cast<wxBookCtrlBase*>(mWindow)->GetSelection();
    default: return -1;
    }
}

// Items, rows or pages; for text kinds the length of the text. A kind without a count gives -1,
// which makes the range checks elsewhere reject every index.
int MvwxControlAccessor::GetCount() const
{
    if (mKind == kRadioBox)
        return static_cast<int>(static_cast<wxRadioBox*>(mWindow)->GetCount());
    if (wxItemContainer* items = Items())
        return static_cast<int>(items->GetCount());
    switch (mKind) {
    case kListCtrl: return static_cast<int>(static_cast<wxListCtrl*>(mWindow)->GetItemCount());
    case kBook: return static_cast<int>(static_cast<wxBookCtrlBase*>(mWindow)->GetPageCount());
    case kText: return Utf16Length(static_cast<wxTextCtrl*>(mWindow)->GetValue());
    case kStaticText: return Utf16Length(mWindow->GetLabel());
    default: return -1;
    }
}

// For lists this is the last valid index: 2 with three items, -1 when empty. A kind without a
// range gives 1, the upper end of an on/off value.
int MvwxControlAccessor::GetMax() const
{
    if (IsItemKind() || mKind == kListCtrl || mKind == kBook)
        return GetCount() - 1;
    switch (mKind) {
    case kSlider: return static_cast<wxSlider*>(mWindow)->GetMax();
    case kSpin: return static_cast<wxSpinCtrl*>(mWindow)->GetMax();
    case kGauge: return static_cast<wxGauge*>(mWindow)->GetRange();
    case kDoubleSpin: return static_cast<int>(std::trunc(static_cast<wxSpinCtrlDouble*>(mWindow)->GetMax()));
    default: return 1;
    }
}

// Index -1 means the current selection, and gives an empty text when there is none. Other indices
// out of range also give an empty text; kinds without items or rows ignore the index and return
// GetValue.
MvString MvwxControlAccessor::GetItemString(int index) const
{
    if (index == -1) {
        index = GetInt();
        if (index == -1)
            return MvString();
    }
    if (IsItemKind()) {
        if (index < 0 || index >= GetCount())
            return MvString();
        if (mKind == kRadioBox)
            return MvwxToMvString(static_cast<wxRadioBox*>(mWindow)->GetString(static_cast<unsigned>(index)));
        // The filtered box counts and names the items of its full list.
        if (IsComboClass())
            return static_cast<MvwxComboBox*>(mWindow)->GetItemString(index);
        return MvwxToMvString(Items()->GetString(static_cast<unsigned>(index)));
    }
    if (mKind == kListCtrl) {
        if (index < 0 || index >= GetCount())
            return MvString();
        return MvwxToMvString(static_cast<wxListCtrl*>(mWindow)->GetItemText(index, 0));
    }
    return GetValue();
}

// Returns 0 whenever there is no number to return: an index out of range, a kind without item
// data, a container without client objects, or an object that is not MvwxClientData.
int MvwxControlAccessor::GetItemData(int index) const
{
    if (index < 0 || index >= GetCount())
        return 0;
    if (mKind == kListCtrl)
        return static_cast<int>(static_cast<wxListCtrl*>(mWindow)->GetItemData(index));
    if (mKind == kComboBox || mKind == kRadioBox)
        return 0;
    if (IsComboClass()) {
        auto* box = static_cast<MvwxComboBox*>(mWindow);
        // An index at or beyond the number of shown items gives 0, even if the full list is
        // longer.
        if (!HasObjectData(box) || index >= ShownCount())
            return 0;
        auto* data = dynamic_cast<MvwxClientData*>(box->GetClientObject(static_cast<unsigned>(index)));
        return data ? data->GetValue() : 0;
    }
    auto* items = dynamic_cast<wxControlWithItems*>(mWindow);
    if (!HasObjectData(items))
        return 0;
    auto* data = dynamic_cast<MvwxClientData*>(items->GetClientObject(static_cast<unsigned>(index)));
    return data ? data->GetValue() : 0;
}

int MvwxControlAccessor::FindString(const MvString& text, bool caseSensitive) const
{
    if (!IsItemKind())
        return -1;
    if (mKind == kRadioBox)
        return static_cast<wxRadioBox*>(mWindow)->FindString(MvwxToWxString(text), caseSensitive);
    return Items()->FindString(MvwxToWxString(text), caseSensitive);
}

long MvwxControlAccessor::GetInsertionPoint() const
{
    return mKind == kText ? static_cast<wxTextCtrl*>(mWindow)->GetInsertionPoint() : -1;
}

// Kinds without a count report -1 and so are empty as well.
bool MvwxControlAccessor::IsEmpty() const
{
    if (mKind == kText)
        return static_cast<wxTextCtrl*>(mWindow)->IsEmpty();
    return GetCount() < 1;
}

wxSize MvwxControlAccessor::GetSize() const
{
    if (mWindow)
        return mWindow->GetSize();
    if (mSizer)
        return mSizer->GetSize();
    return wxSize(-1, -1);
}

// IsThisEnabled reports only a window's own flag, so the parents are walked too: a control on a
// disabled panel is not enabled. The walk includes the top-level window and stops there, so the
// state of a dialog's owner does not matter.
bool MvwxControlAccessor::IsEnabled() const
{
    for (wxWindow* at = mWindow; at; at = at->GetParent()) {
        if (!at->IsThisEnabled())
            return false;
        if (at->IsTopLevel())
            break;
    }
    return mWindow != nullptr;
}

// A window answers with its own flag, whether or not its parents are visible. A sizer counts as
// shown when at least one window directly in it is; nested sizers are not searched.
bool MvwxControlAccessor::IsShown() const
{
    if (mWindow)
        return mWindow->IsShown();
    if (mSizer)
        for (wxSizerItem* item : mSizer->GetChildren())
            if (item->IsWindow() && item->GetWindow()->IsShown())
                return true;
    return false;
}

// Writes text in the way that suits the kind. If one of the three low bits of shortenFlags is set,
// the text is first abbreviated to the control's width; the flags are passed on to MvAbbreviate.
void MvwxControlAccessor::SetValue(const MvString& textIn, int shortenFlags)
{
    // An accessor over a static box sizer sets the box's caption.
    if (!mWindow) {
        if (mSizer && mControl)
            mControl->SetLabel(MvwxToWxString(textIn));
        return;
    }
    MvString text = textIn;
    if ((shortenFlags & 7) != 0) {
        const int limit = mWindow->GetClientSize().x - 8;
        auto width = [this](const MvString& t) { return mWindow->GetTextExtent(MvwxToWxString(t)).x; };
        if (width(text) > limit) {
            // Binary search for the longest abbreviation that fits, where hi is known to be too
            // long. With 10 characters of which 5 fit: 6 is too wide, 4 fits, 5 fits, then lo = 5
            // and hi = 6 end the loop. Each probe abbreviates the original text, not an earlier
            // result. Texts of up to three characters go straight to 2.
            int lo = 2, hi = text.GetLength();
            if (hi > 3) {
                do {
                    const int mid = (lo + hi) / 2;
                    if (width(MvAbbreviate(textIn, mid, shortenFlags)) > limit)
                        hi = mid;
                    else
                        lo = mid;
                } while (lo + 1 < hi);
            }
            text = MvAbbreviate(textIn, lo, shortenFlags);
        }
    }
    const wxString wide = MvwxToWxString(text);
    switch (mKind) {
    case kText: static_cast<wxTextCtrl*>(mWindow)->SetValue(wide); break;
    case kSearch: static_cast<wxSearchCtrl*>(mWindow)->SetValue(wide); break;
    case kStaticText: case kButton: case kToggleButton:
        // In these labels a single ampersand marks the shortcut letter, so it is doubled to be
        // shown as a character.
        mWindow->SetLabel(MvwxToWxString(MvwxEscapeAmpersands(text)));
        break;
    case kChoice: case kListBox: case kComboBox: case kChoiceCtrl: case kOwnerDrawnCombo: {
        // Renames the selected item and does not select another; with no selection nothing
        // changes.
        wxItemContainer* items = Items();
        const int selection = items->GetSelection();
        if (selection != wxNOT_FOUND)
            items->SetString(static_cast<unsigned>(selection), wide);
        break;
    }
    case kFilteredCombo: {
        auto* box = static_cast<MvwxFilteredComboBox*>(mWindow);
        const int selection = box->GetFullListSelection();
        if (selection >= 0)
            box->SetString(static_cast<unsigned>(selection), wide);
        break;
    }
    case kSpin: static_cast<wxSpinCtrl*>(mWindow)->SetValue(wide); break;
    case kDoubleSpin: static_cast<wxSpinCtrlDouble*>(mWindow)->SetValue(wide); break;
    case kHyperlink:
        mWindow->SetLabel(wide);
        mWindow->Refresh(true);
        break;
    case kStaticBitmap: {
        // Here the text is a colour space name that picks the picture; an unknown name clears the
        // bitmap.
        const int picture = MvwxColorSpacePicture(text);
        static_cast<wxStaticBitmap*>(mWindow)->SetBitmap(picture ? MvwxGetBuiltInPicture(picture) : wxBitmap());
        break;
    }
    default:
        if (mControl)
            mControl->SetLabel(wide);
        else
            mWindow->SetLabel(wide);
    }
}

void MvwxControlAccessor::SetText(const MvString& textIn, const MvString& key)
{
    MvString text = textIn;
    if (Resolve(text, key, [this] { return GetValue(); }))
        SetValue(text, 0);
}

// Like SetText, but the three text entry kinds are changed without sending a text event, so
// handlers do not mistake the change for typing. The other kinds go through SetText.
void MvwxControlAccessor::ChangeValue(const MvString& textIn, const MvString& key)
{
    if (mKind != kText && mKind != kSearch && mKind != kComboBox) {
        SetText(textIn, key);
        return;
    }
    MvString text = textIn;
    if (!Resolve(text, key, [this] { return GetValue(); }))
        return;
    dynamic_cast<wxTextEntry*>(mWindow)->ChangeValue(MvwxToWxString(text));
}

// From index 0 on, this sets the text of one item; negative indices are commands, carried out by
// ItemTextRule and ListItemRule. A key is resolved only for a real item: if the lookup is empty,
// an item that has a text keeps it, and one without gets the key itself as text.
void MvwxControlAccessor::SetItemString(int index, const MvString& textIn, const MvString& key)
{
    MvString text = textIn;
    if (index >= 0 && !key.IsEmpty()) {
        text = Lookup(key, text);
        if (text.IsEmpty()) {
            const MvString current = GetItemString(index);
            if (!current.IsEmpty()) {
                Lookup(key, current);
                return;
            }
            text = key;
        }
    }
    switch (mKind) {
    case kRadioBox:
        if (index >= 0 && index < GetCount())
            static_cast<wxRadioBox*>(mWindow)->SetString(static_cast<unsigned>(index), MvwxToWxString(text));
        break;
    case kChoice: case kListBox: case kComboBox: case kChoiceCtrl: case kOwnerDrawnCombo:
        ItemTextRule(index, text);
        break;
    case kFilteredCombo:
        // While a filter is active the call is ignored, commands included.
        if (!static_cast<MvwxFilteredComboBox*>(mWindow)->IsFiltering())
            ItemTextRule(index, text);
        break;
    case kListCtrl:
        ListItemRule(index, text);
        break;
    case kBook:
        if (index >= 0 && index < GetCount())
            static_cast<wxBookCtrlBase*>(mWindow)->SetPageText(static_cast<size_t>(index), MvwxToWxString(text));
        break;
    default:
        SetText(text, MvString());
    }
}

// Index -1 empties the list; -2 keeps the first n items, n being the number in text; -3 selects
// the item equal to text, or the first if there is none; -5 replaces all items by the lines of
// text. From 0 on, text sets or adds an item, and an empty text selects it. Other negative values
// do nothing.
void MvwxControlAccessor::ItemTextRule(int index, const MvString& text)
{
    wxItemContainer* items = Items();
    const int count = static_cast<int>(items->GetCount());
    if (index == -1) {
        items->Clear();
    } else if (index == -2) {
        const int keep = std::max(0, text.ToInt());
        // Deletes from the end so that the remaining indices stay valid: with 5 items and "3",
        // items 4 and 3 go.
        for (int i = count - 1; i >= keep; --i)
            DeleteItem(i);
    } else if (index == -3) {
        const int found = items->FindString(MvwxToWxString(text), true);
        items->SetSelection(found == wxNOT_FOUND ? 0 : found);
    } else if (index == -5) {
        MvArray<MvString> lines;
        text.Split(lines, '\n');
        wxWindowUpdateLocker freeze(mWindow);
        items->Clear();
        for (int i = 0; i < lines.GetSize(); ++i) {
            MvString line = lines[i];
            // A line beginning with "$" is a language key and also its own default; other lines
            // are used as they are.
            if (!line.IsEmpty() && line[0] == '$')
                line = Lookup(line, line);
            items->Append(MvwxToWxString(line));
        }
    } else if (index >= 0) {
        // Fills up with blank items so that index can be reached: setting item 5 in a list of 2
        // first adds items 2, 3 and 4. The later comparison uses the count from before the
        // padding, so the new text is then inserted at 5.
        while (static_cast<int>(items->GetCount()) < index)
            items->Insert(" ", items->GetCount());
        const wxString wide = MvwxToWxString(text);
        if (text.IsEmpty()) {
            if (index < static_cast<int>(items->GetCount()))
                items->SetSelection(index);
        } else if (index < count) {
            // An unchanged text is not written again. If the selected item did change, it is
            // selected anew and the control repainted, so that the displayed text follows.
            if (items->GetString(static_cast<unsigned>(index)) != wide) {
                const bool wasSelected = items->GetSelection() == index;
                items->SetString(static_cast<unsigned>(index), wide);
                if (wasSelected) {
                    items->SetSelection(index);
                    mWindow->Refresh(true);
                }
            }
        } else {
            items->Insert(wide, static_cast<unsigned>(index));
        }
        // A list that was empty before the call gets its first item selected, whichever index was
        // set.
        if (count == 0 && !items->IsEmpty())
            items->SetSelection(0);
    }
}

// The list control's version of ItemTextRule, for column 0: -1 empties it, -2 keeps the first n
// rows, an empty text selects a row, and other negative values do nothing.
void MvwxControlAccessor::ListItemRule(int index, const MvString& text)
{
    auto* list = static_cast<wxListCtrl*>(mWindow);
    const int count = list->GetItemCount();
    if (index == -1) {
        list->DeleteAllItems();
    } else if (index == -2) {
        const int keep = std::max(0, text.ToInt());
        for (int i = count - 1; i >= keep; --i)
            list->DeleteItem(i);
    } else if (index >= 0) {
        if (text.IsEmpty())
            MvwxSelectListItem(list, index);
        else if (index < count)
            list->SetItem(index, 0, MvwxToWxString(text));
        else {
            // A row inserted past the end lands at the end, so the returned position is used to
            // address it, while its item data keeps the index that was asked for.
            const long at = list->InsertItem(index, MvwxToWxString(text));
            list->SetItemData(at, index);
        }
    }
}

// The counterpart of GetInt. An equal value is not set again, which avoids needless updates. The
// spin controls are exempt: GetInt truncates, so a control at 2.5 would seem to hold 2 already and
// SetInt(2) would be lost.
void MvwxControlAccessor::SetInt(int value)
{
    if (!mWindow)
        return;
    if (mKind != kSpin && mKind != kDoubleSpin && value == GetInt())
        return;
    switch (mKind) {
    // Check boxes and radio buttons are set only by values above 0, toggle buttons by any value
    // other than 0: -1 clears the former and presses the latter.
    case kCheckBox: static_cast<wxCheckBox*>(mWindow)->SetValue(value > 0); break;
    case kRadioButton: static_cast<wxRadioButton*>(mWindow)->SetValue(value > 0); break;
    case kToggleButton: static_cast<wxToggleButton*>(mWindow)->SetValue(value != 0); break;
    case kRadioBox: static_cast<wxRadioBox*>(mWindow)->SetSelection(value); break;
    case kChoice: case kListBox: case kComboBox: case kChoiceCtrl: case kOwnerDrawnCombo:
        Items()->SetSelection(value < 0 ? wxNOT_FOUND : value);
        break;
    case kFilteredCombo: {
        auto* box = static_cast<MvwxFilteredComboBox*>(mWindow);
        // value counts in the full list, but the box selects among its shown items, so the index
        // is translated first.
        box->SetSelection(box->ShownIndexOf(value));
        break;
    }
    case kCustomButton: static_cast<MvwxCustomButton*>(mWindow)->SetValue(value); break;
    case kListCtrl: MvwxSelectListItem(static_cast<wxListCtrl*>(mWindow), value); break;
    case kSlider: static_cast<wxSlider*>(mWindow)->SetValue(value); break;
    case kGauge: static_cast<wxGauge*>(mWindow)->SetValue(value); break;
    case kSpin: static_cast<wxSpinCtrl*>(mWindow)->SetValue(value); break;
    case kDoubleSpin: static_cast<wxSpinCtrlDouble*>(mWindow)->SetValue(value); break;
    case kText: static_cast<wxTextCtrl*>(mWindow)->SetValue(wxString::Format("%d", value)); break;
    case kSearch: static_cast<wxSearchCtrl*>(mWindow)->ChangeValue(wxString::Format("%d", value)); break;
    case kStaticText: mWindow->SetLabel(wxString::Format("%d", value)); break;
    case kHyperlink: static_cast<wxHyperlinkCtrl*>(mWindow)->SetURL(wxString::Format("%d", value)); break;
    case kBook: static_cast<wxBookCtrlBase*>(mWindow)->SetSelection(static_cast<size_t>(value)); break;
    default: break;
    }
}

// Changes the upper limit and keeps the lower one. For a text control the limit is the number of
// characters that can be entered; negative values are raised to 0, which wxWidgets takes as no
// limit.
void MvwxControlAccessor::SetMax(int max)
{
    switch (mKind) {
    case kSlider: { auto* s = static_cast<wxSlider*>(mWindow); s->SetRange(s->GetMin(), max); break; }
    case kSpin: { auto* s = static_cast<wxSpinCtrl*>(mWindow); s->SetRange(s->GetMin(), max); break; }
    case kGauge: static_cast<wxGauge*>(mWindow)->SetRange(max); break;
    case kDoubleSpin: { auto* s = static_cast<wxSpinCtrlDouble*>(mWindow); s->SetRange(s->GetMin(), max); break; }
    case kText: static_cast<wxTextCtrl*>(mWindow)->SetMaxLength(static_cast<unsigned long>(std::max(0, max))); break;
    default: break;
    }
}

void MvwxControlAccessor::SetMin(int min)
{
    switch (mKind) {
    case kSlider: { auto* s = static_cast<wxSlider*>(mWindow); s->SetRange(min, s->GetMax()); break; }
    case kSpin: { auto* s = static_cast<wxSpinCtrl*>(mWindow); s->SetRange(min, s->GetMax()); break; }
    case kDoubleSpin: { auto* s = static_cast<wxSpinCtrlDouble*>(mWindow); s->SetRange(min, s->GetMax()); break; }
    default: break;
    }
}

void MvwxControlAccessor::InsertItem(int index, const MvString& text)
{
    if (mKind == kFilteredCombo) {
        // The selection stays on its item.
        auto* box = static_cast<MvwxFilteredComboBox*>(mWindow);
        const int selection = box->GetFullListSelection();
        box->Insert(MvwxToWxString(text), static_cast<unsigned>(index));
        // An item inserted at or before the selected one pushes it down by one: with item 3
        // selected, an insertion at 1 makes it item 4. Without a selection (-1) nothing is
        // selected.
        if (selection >= index && selection >= 0)
            box->SetSelection(box->ShownIndexOf(selection + 1));
    } else if (wxItemContainer* items = Items()) {
        items->Insert(MvwxToWxString(text), static_cast<unsigned>(index));
    } else if (mKind == kListCtrl) {
        static_cast<wxListCtrl*>(mWindow)->InsertItem(index, MvwxToWxString(text));
    }
}

void MvwxControlAccessor::DeleteItem(int index)
{
    // The combo classes must be tested first, because Items() is not null for them either and
    // would bypass their own DeleteItem.
    if (IsComboClass())
        static_cast<MvwxComboBox*>(mWindow)->DeleteItem(index);
    else if (wxItemContainer* items = Items())
        items->Delete(static_cast<unsigned>(index));
    else if (mKind == kListCtrl)
        static_cast<wxListCtrl*>(mWindow)->DeleteItem(index);
}

// Empties the content where the kind has one: text, items or rows. For other controls the label is
// blanked, so a radio box loses its caption and keeps its buttons.
void MvwxControlAccessor::Clear()
{
    if (!mWindow)
        return;
    if (mKind == kText)
        static_cast<wxTextCtrl*>(mWindow)->Clear();
    else if (wxItemContainer* items = Items())
        items->Clear();
    else if (mKind == kListCtrl)
        static_cast<wxListCtrl*>(mWindow)->DeleteAllItems();
    else if (mControl)
        mControl->SetLabel(wxString());
}

// Returns false and leaves the selection as it was when no item matches. The radio box has its own
// branch because Items() does not cover it.
bool MvwxControlAccessor::SelectString(const MvString& text, bool caseSensitive)
{
    const int index = FindString(text, caseSensitive);
    if (index == -1)
        return false;
    if (mKind == kRadioBox)
        static_cast<wxRadioBox*>(mWindow)->SetSelection(index);
    else if (wxItemContainer* items = Items())
        items->SetSelection(index);
    return true;
}

// position is the caret position in a text control and an item index in the choice and combo
// kinds; other kinds ignore the call.
void MvwxControlAccessor::Select(int position)
{
    if (mKind == kText)
        static_cast<wxTextCtrl*>(mWindow)->SetInsertionPoint(position);
    else if (mKind == kChoice || mKind == kComboBox)
        Items()->SetSelection(position);
    else if (IsComboClass())
        static_cast<MvwxComboBox*>(mWindow)->Select(position);
}

// The container takes ownership of the new MvwxClientData and deletes it. The index is checked
// before the object is created, since a rejected one would have no owner.
void MvwxControlAccessor::SetItemData(int index, int value)
{
    if (index < 0 || index >= GetCount() || mKind == kComboBox || mKind == kRadioBox)
        return;
    if (mKind == kListCtrl) {
        static_cast<wxListCtrl*>(mWindow)->SetItemData(index, value);
        return;
    }
    if (IsComboClass()) {
        if (index < ShownCount())
            static_cast<MvwxComboBox*>(mWindow)->SetClientObject(static_cast<unsigned>(index), new MvwxClientData(value));
        return;
    }
    if (auto* items = dynamic_cast<wxControlWithItems*>(mWindow))
        items->SetClientObject(static_cast<unsigned>(index), new MvwxClientData(value));
}

// Needs a wxControl, or the box of a static box sizer. If the key's lookup is empty, the present
// tool tip stays, and is offered as the default in a second lookup if it is not empty.
void MvwxControlAccessor::SetToolTip(const MvString& textIn, const MvString& key)
{
    if (!mControl)
        return;
    MvString text = textIn;
    if (!key.IsEmpty()) {
        text = Lookup(key, text);
        if (text.IsEmpty()) {
            const wxString current = mControl->GetToolTipText();
            if (!current.empty())
                Lookup(key, MvwxToMvString(current));
            return;
        }
    }
    mControl->SetToolTip(MvwxToWxString(text));
}

void MvwxControlAccessor::SetURL(const MvString& urlIn, const MvString& key)
{
    if (mKind != kHyperlink)
        return;
    auto* link = static_cast<wxHyperlinkCtrl*>(mWindow);
    MvString url = urlIn;
    if (Resolve(url, key, [link] { return MvwxToMvString(link->GetURL()); }))
        link->SetURL(MvwxToWxString(url));
}

void MvwxControlAccessor::Enable(bool flag)
{
    if (mWindow)
        mWindow->Enable(flag);
    else if (mSizer)
        MvwxEnableSizer(mSizer, flag);
}

void MvwxControlAccessor::Show(bool flag)
{
    if (mWindow)
        mWindow->Show(flag);
    else if (mSizer)
        mSizer->ShowItems(flag);
}

// Mode 0 lays out the accessor's own sizer, or the one that contains the window. Mode 1 lays out
// the top sizer of the owning window, needed when a change of size affects more than the nearest
// sizer. Other modes do nothing.
void MvwxControlAccessor::Layout(int mode)
{
    wxSizer* sizer = mSizer ? mSizer : (mWindow ? mWindow->GetContainingSizer() : nullptr);
    if (mode == 0) {
        if (sizer)
            sizer->Layout();
    } else if (mode == 1) {
        // The owner is the window's parent, else the parent of the static box, else the window in
        // which the sizer is installed.
        wxWindow* owner = mWindow ? mWindow->GetParent() : (mControl ? mControl->GetParent() : nullptr);
        if (!owner && mSizer && mSizer->GetContainingWindow())
            owner = mSizer->GetContainingWindow();
        wxSizer* top = owner ? owner->GetSizer() : nullptr;
        if (top)
            MvwxControlAccessor(top).Layout(0);
    }
}

void MvwxControlAccessor::SetBackgroundColour(const wxColour& colour)
{
    if (mWindow)
        mWindow->SetBackgroundColour(colour);
    else if (mSizer)
        MvwxSetSizerBackgroundColour(mSizer, colour);
}

// The font is rebuilt only if a size, style or weight is given; values of 0 or less keep the
// present ones. On a sizer only the colour is applied and the font arguments are ignored.
void MvwxControlAccessor::SetForegroundColour(const wxColour& colour, int pointSize, int style, int weight)
{
    if (mWindow) {
        mWindow->SetForegroundColour(colour);
        if (pointSize > 0 || style > 0 || weight > 0)
            mWindow->SetFont(MvwxMakeFont(mWindow->GetFont(), -1, pointSize, -1, style, weight, -1, wxString()));
    } else if (mSizer) {
        MvwxSetSizerForegroundColour(mSizer, colour);
    }
}

void MvwxControlAccessor::SetMinSize(const wxSize& size)
{
    if (mWindow)
        mWindow->SetMinSize(size);
}

// wxWindow stores a clone of the validator, so the caller may pass a temporary.
void MvwxControlAccessor::SetValidator(const wxValidator& validator)
{
    if (mWindow)
        mWindow->SetValidator(validator);
}

void MvwxControlAccessor::SetFocus()
{
    if (mWindow)
        mWindow->SetFocus();
}

// Makes index the only selected row and scrolls it into view. Rows already in the right state are
// not touched, which keeps down the number of selection events. An index that matches no row, such
// as -1, clears the selection.
void MvwxSelectListItem(wxListCtrl* list, int index)
{
    if (!list || list->GetItemCount() == 0)
        return;
    for (long i = 0; i < list->GetItemCount(); ++i) {
        const bool selected = (list->GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0;
        if (selected == (i == index))
            continue;
        if (i == index) {
            list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            list->EnsureVisible(i);
        } else {
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
    }
}

// Turns "R&D" into "R&&D", which a label displays as "R&D" without making D a shortcut letter.
MvString MvwxEscapeAmpersands(const MvString& text)
{
    MvString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        out += text[i];
        if (text[i] == '&')
            out += '&';
    }
    return out;
}
