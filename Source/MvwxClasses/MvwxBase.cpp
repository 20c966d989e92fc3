/*
 * Carries text between the two string types as UTF-8 and gives the window classes their shared
 * helpers. The message box and the file and folder dialogs take settings as texts split at '|' or
 * tabs, with missing fields read as empty. Further helpers set fonts, colours, the help key and
 * window places, and measure text so that a label can be wrapped and its window fitted.
 * MvwxFreezeHelper freezes windows for the length of a scope, and a flag keeps MvwxSafeYield from
 * running inside itself. The placing helpers pass over a null window, while MvwxGetTextSize raises
 * an error.
 */
#include "MvwxClasses/MvwxBase.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <wx/accel.h>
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

#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvwxClasses/MvCommObject.h"

namespace {

MvString FromUtf8Buffer(const wxScopedCharBuffer& utf8)
{
    // The cast to int below would wrap for a longer text, so such a text is refused with an error.
    if (utf8.length() > static_cast<size_t>(INT32_MAX))
        MV_RAISE(OutOfRange, "text too long for a string");
    return MvString(utf8.data(), static_cast<int>(utf8.length()));
}

// The field of a split text; empty when it is missing.
MvString Field(const MvArray<MvString>& fields, int index)
{
    return index < fields.GetSize() ? fields[index] : MvString();
}

MvString WithTrailingSeparator(const MvString& folder)
{
    // An empty folder must stay empty, as a separator alone would name the root; "/data" becomes
    // "/data/".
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
    // Either pointer stays null when the process has no such symbol, and BoxPlacer then goes
    // through the wxWindow.
    GetPosition getPosition = nullptr;
    Move move = nullptr;
};

const NativeWindowCalls& NativeCalls()
{
    // Looked up once, on first use, and kept, nulls included; the toolkit must have loaded GTK by
    // then.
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
    BoxPlacer(wxWindow& box, const wxPoint& position) : mBox(box), mPosition(position) { }

    void Notify() override
    {
        void* handle = mBox.GetHandle();
        // The box has no native handle until the modal loop has made it. The timer tries again
        // after 1 ms and gives up at the 500th try, leaving the box where the toolkit puts it.
        if (!handle) {
            if (++mTries < kMaxTries)
                StartOnce(kIntervalMs);
            return;
        }
        const NativeWindowCalls& native = NativeCalls();
        wxPoint now = mBox.GetPosition();
        if (native.getPosition)
            native.getPosition(handle, &now.x, &now.y);
        // A coordinate of -1 means keep: for (-1, 40) just y changes.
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

wxString MvwxToWxString(const MvString& text)
{
    // Bytes that are not valid UTF-8 give an empty wxString, so text in another encoding is lost
    // here.
    return wxString::FromUTF8(text.c_str(), static_cast<size_t>(text.GetLength()));
}

MvString MvwxToMvString(const wxString& text) { return FromUtf8Buffer(text.utf8_str()); }

MvFileSpec MvwxToFileSpec(const wxString& path) { return MvFileSpec(MvwxToMvString(path)); }

int MvwxMessageBox(wxWindow* parent, const MvString& message, const MvString& caption, long style,
    const wxPoint& position, const MvString& labels)
{
    MvString title = caption;
    if (title.IsEmpty()) {
        title = MvLanguage::Get()->GetString("Application", MvString(), false);
        // A lookup that hands back the key itself found nothing, so the box gets an empty title.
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
        // The test for three buttons comes first, because a Yes/No/Cancel style passes the Yes/No
        // test as well. "Save|Discard|Back" renames all three; "Save|Discard" leaves the third
        // label empty, so with the same style just Yes and No are renamed.
        if ((style & (yesNo | wxCANCEL)) == (yesNo | wxCANCEL) && !l0.empty() && !l1.empty() && !l2.empty())
            box.SetYesNoCancelLabels(l0, l1, l2);
        else if ((style & yesNo) == yesNo && !l0.empty() && !l1.empty())
            box.SetYesNoLabels(l0, l1);
        else if ((style & (wxOK | wxCANCEL)) == (wxOK | wxCANCEL) && !l0.empty() && !l1.empty())
            box.SetOKCancelLabels(l0, l1);
    }
    if (position.x == -1 && position.y == -1)
        return box.ShowModal();
    BoxPlacer placer(box, position);
    placer.StartOnce(1);
    const int result = box.ShowModal();
    // The placer refers to the box on this stack frame, so its timer must not fire any more.
    placer.Stop();
    return result;
}

MvwxFileDialog::MvwxFileDialog(wxWindow* parent, const wxString& /*message*/, const wxString& defaultDir,
    const wxString& defaultFile, const wxString& wildcard, long style, const wxPoint& position,
    const wxSize& size, const wxString& name) :
    wxFileDialog(parent, wxString(), defaultDir, defaultFile, wildcard, style, position, size, name)
{
    SetName(name); // the GTK chooser keeps a name of its own otherwise
}

// From field 1 on, the tab-separated fields are file, wildcard and folder; field 0 is not used.
// For the file "a.gro" and the wildcard "PDB|*.pdb|GRO|*.gro" the parts 1 and 3 are patterns and
// part 3 holds "gro", so filterIndex becomes 3 / 2 = 1 and the file becomes "a".
MvwxFileRequest MvwxParseFileRequest(const MvString& request)
{
    MvArray<MvString> fields;
    request.Split(fields, '\t');
    MvwxFileRequest out;
    out.file = Field(fields, 1);
    out.wildcard = Field(fields, 2);
    out.folder = Field(fields, 3);

    MvArray<MvString> parts;
    out.wildcard.Split(parts, '|');
    if (parts.GetSize() <= 2 || out.file.IsEmpty())
        return out;
    const int dot = out.file.ReverseFind('.');
    const MvString extension = dot < 0 ? MvString() : out.file.Mid(dot + 1);
    if (!extension.IsEmpty()) {
        // Patterns are the odd parts; the first holding the extension wins.
        for (int i = 1; i < parts.GetSize(); i += 2) {
            // Searches for the extension anywhere in the pattern, so one entry may list several,
            // as in "*.pdb;*.ent".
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

MvwxFileDialog* MvwxCreateFileDialog(wxWindow* parent, const MvString& request, long style)
{
    const MvwxFileRequest r = MvwxParseFileRequest(request);
    auto* dialog = new MvwxFileDialog(parent, wxString(), MvwxToWxString(r.folder), MvwxToWxString(r.file),
        MvwxToWxString(r.wildcard), style, wxDefaultPosition, wxDefaultSize, "filedlg");
    // A negative index leaves the choice of filter to the toolkit. The dialog is on the heap and
    // belongs to the caller, who ends it with Destroy.
    if (r.filterIndex >= 0)
        dialog->SetFilterIndex(r.filterIndex);
    return dialog;
}

MvwxFileDialog* MvwxCreateOpenSaveDialog(bool save, const MvString& request, wxWindow* parent)
{
    return MvwxCreateFileDialog(parent, request, save ? kMvwxSaveDialogStyle : kMvwxOpenDialogStyle);
}

wxDirDialog* MvwxCreateDirDialog(const MvString& request, wxWindow* parent)
{
    MvArray<MvString> fields;
    request.Split(fields, '\t');
    // Here field 0 is the prompt and field 1 the folder, unlike in the file requests.
    const MvString message = Field(fields, 0);
    const MvString folder = WithTrailingSeparator(fields.GetSize() >= 2 ? fields[1] : MvString());
    auto* dialog = new wxDirDialog(parent, MvwxToWxString(message), MvwxToWxString(folder), kMvwxDirDialogStyle,
        wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    dialog->SetName("wxDirCtrl");
    return dialog;
}

// Zero or less means: take the value from base, or a plain default when base is not valid. For
// underline 0 is a real choice, so there a negative value asks for that of base. The face is not
// taken from base.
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
    // Adding 50 rounds to the nearest point: 11 at 90 percent is (990 + 50) / 100 = 10, where
    // plain division would give 9.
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

void MvwxSetFixedFont(wxWindow* window, int pointSize)
{
    MvwxSetWindowFont(window, 100, pointSize, wxFONTFAMILY_TELETYPE, -1, -1, -1, wxString());
}

wxSize MvwxGetLabelExtent(wxWindow* window)
{
    if (!window)
        return wxSize(-1, -1);
    const wxSize text = window->GetTextExtent(window->GetLabel());
    return wxSize(std::max(window->GetSize().x, text.x), text.y);
}

namespace {
template <class F>
void WalkSizer(wxSizer* sizer, const F& f)
{
    if (!sizer)
        return;
    // Goes down into nested sizers; spacers are neither window nor sizer and are passed over.
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (item->IsWindow())
            f(item->GetWindow());
        else if (item->IsSizer())
            WalkSizer(item->GetSizer(), f);
    }
}
}  // namespace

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

wxColour MvwxColourFromStrings(const MvString& key, const MvString& defaultText)
{
    const MvString text = MvLanguage::Get()->GetString(key, defaultText, false);
    int r = 255, g = 255, b = 255, a = 255;
    // Tried in order: four numbers from the looked-up text, four from the default, then three from
    // each. A failed scan may have overwritten some values, but the successful one sets r, g and b
    // again; with three numbers alpha stays 255.
    const bool read = ScanFormatted(text.c_str(), "%d %d %d %d", &r, &g, &b, &a) == 4
        || ScanFormatted(defaultText.c_str(), "%d %d %d %d", &r, &g, &b, &a) == 4
        || ScanFormatted(text.c_str(), "%d %d %d", &r, &g, &b) == 3
        || ScanFormatted(defaultText.c_str(), "%d %d %d", &r, &g, &b) == 3;
    // Nothing readable gives a fully transparent colour, which a caller can tell by its alpha of
    // 0.
    if (!read)
        a = 0;
    return wxColour(static_cast<unsigned char>(r & 0xFF), static_cast<unsigned char>(g & 0xFF),
        static_cast<unsigned char>(b & 0xFF), static_cast<unsigned char>(a & 0xFF));
}

void MvwxSetHelpAccelerator(wxTopLevelWindow* window)
{
    if (!window)
        return;
    // F1 arrives as the menu command kMvwxHelpCommand. The call below replaces the window's whole
    // accelerator table, so keys set before are lost.
    wxAcceleratorEntry entry(wxACCEL_NORMAL, WXK_F1, kMvwxHelpCommand);
    wxAcceleratorTable table(1, &entry);
    if (table.IsOk())
        window->SetAcceleratorTable(table);
}

void MvwxSetDoubleBuffered(wxWindow* /*window*/, bool /*on*/) { }

void MvwxCentreOnMonitor(wxTopLevelWindow* window, int monitorIndex)
{
    MvMonitorMgr* monitors = window ? GetMonitorMgr() : nullptr;
    if (!monitors || monitorIndex < 0 || monitorIndex >= monitors->GetCount())
        return;
    const MvRect rect = monitors->GetMonitorRect(monitorIndex);
    const wxSize size = window->GetSize();
    // Halving the sum of the edges keeps the monitor's offset: between 1920 and 3840 a window 800
    // wide goes to (5760 - 800) / 2 = 2480.
    window->Move((rect.left + rect.right - size.x) / 2, (rect.top + rect.bottom - size.y) / 2);
}

void MvwxSetWindowGeometry(wxWindow* window, int x, int y, int width, int height)
{
    if (!window || width <= 0 || height <= 0)
        return;
    int index = wxDisplay::GetFromPoint(wxPoint(x, y));
    // A point on no display is tried against display 0, whose client area does not hold it either,
    // so the window stays as it is.
    if (index == wxNOT_FOUND)
        index = 0;
    if (index >= static_cast<int>(wxDisplay::GetCount()))
        return;
    const wxDisplay display(static_cast<unsigned>(index));
    // The top left corner must lie in the client area: under a 30 pixel panel at the top, y = 10
    // is refused, and then the size is not applied either.
    if (display.IsOk() && display.GetClientArea().Contains(x, y))
        window->SetSize(x, y, width, height);
}

int MvwxGetDisplayOfWindow(wxWindow* window)
{
    return window ? wxDisplay::GetFromWindow(window) : -1;
}

namespace {
bool gYielding = false;
}  // namespace

void MvwxSafeYield()
{
    // An event handled during a yield can call this again; the inner call returns at once instead
    // of nesting event handling.
    if (gYielding)
        return;
    // The flag is reset by a destructor, so an exception out of a handler cannot leave it set and
    // block all later yields.
    struct Flag {
        Flag() { gYielding = true; }
        ~Flag() { gYielding = false; }
    } flag;
    wxYieldIfNeeded();
}

bool MvwxIsYielding() { return gYielding; }

MvwxFreezeHelper::MvwxFreezeHelper(wxWindow* parent, const MvArray<int32_t>& ids, bool active) :
    mIds(ids), mParent(parent), mActive(active)
{
    if (mActive)
        Freeze(true);
}

MvwxFreezeHelper::MvwxFreezeHelper(wxWindow* parent, bool active) : mParent(parent), mActive(active)
{
    mIds.SetGrowBy(kMvMessageGrowStep);
    if (mActive)
        Freeze(true);
}

MvwxFreezeHelper::~MvwxFreezeHelper()
{
    // The thaw looks the windows up again through the parent, so the parent must outlive the
    // helper.
    if (mActive && mParent)
        Freeze(false);
}

void MvwxFreezeHelper::Refreeze()
{
    if (mActive)
        Freeze(true);
}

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
        // Looked up anew on each call: a window destroyed in the meantime is not found and is
        // skipped.
        wxWindow* window = mParent->FindWindow(mIds[i]);
        if (window)
            f(window);
    }
}

void MvwxFreezeHelper::Freeze(bool flag)
{
    ForEachWindow([flag](wxWindow* window) {
        // Top-level windows are left out. The IsFrozen checks below keep to one freeze per window,
        // as the toolkit counts them and wants one Thaw for each.
        if (window->IsTopLevel())
            return;
        if (flag && !window->IsFrozen())
            window->Freeze();
        else if (!flag && window->IsFrozen())
            window->Thaw();
    });
}

namespace {
wxString WithLineFeeds(const wxString& text)
{
    wxString out = text;
    // The pairs go first; replacing "\r" before them would turn each "\r\n" into two line feeds.
    out.Replace("\r\n", "\n");
    out.Replace("\r", "\n");
    return out;
}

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

// The mode picks the result: 0 gives the size of the wrapped text at the control's width, 1 the
// number of lines in x, 2 the widest word in x, and any other value the widest line in x. A
// missing control gives (-1, -1).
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
    const int maxWidth = control->GetMaxSize().x;
    if (width < whole.x && maxWidth > 0 && maxWidth <= whole.x)
        width = maxWidth;
    int lines = (all.empty() ? 0 : 1) + static_cast<int>(all.Freq('\n'));
    // The '\0' switches escaping off, so a backslash in front of a separator stays text.
    const wxArrayString pieces = wxSplit(all, mode == 2 ? ' ' : '\n', '\0');
    int lineHeight = whole.y;
    for (const wxString& piece : pieces) {
        const wxSize p = MeasureLine(control, piece);
        result.x = std::max(result.x, p.x);
        result.y = std::max(result.y, p.y);
        // Counts the extra lines of a long piece: 250 pixels in a width of 100 give 250 / 100.5 =
        // 2.48, so 2 more. The half pixel keeps a piece of exactly 100 from adding one.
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

void MvwxSetWrappedLabel(wxWindow* parent, int id, const wxString& text, wxSizer* sizer, bool keepHeight)
{
    wxWindow* window = parent ? parent->FindWindow(id) : nullptr;
    if (!window)
        return;
    const wxString label = WithLineFeeds(text.empty() ? window->GetLabel() : text);
    const int singleWidth = Measure(window, label).x;
    // This falls back to the sizer inside the control itself; for the neighbours to move, the
    // caller has to pass the one around it.
    if (!sizer)
        sizer = window->GetSizer();
    wxSize size = MvwxGetTextSize(parent, id, label, 0);
    if (keepHeight)
        size.y = std::max(size.y, window->GetSize().y);
    if (auto* staticText = dynamic_cast<wxStaticText*>(window)) {
        staticText->SetLabel(label);
        staticText->SetSize(size);
        staticText->SetMinSize(wxDefaultSize);
        // Wraps when the text is wider than its allotted width; -1 leaves the lines as they are.
        // The wrapped size is read back afterwards and becomes the new minimum.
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

// In flags, 1 adds 5 pixels of height, and 2 takes the child's borders off the width and adds them
// to the height. The text is just measured here; the label is not changed.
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
            // An empty line is measured as a blank, since an empty string can have no height.
            const wxSize l = MeasureLine(staticText, line.empty() ? wxString(" ") : line);
            // A sizer not laid out yet has no width: each line counts once.
            if (width > 0 && l.x > width)
                extra += std::ceil(static_cast<double>(l.x) / width) * l.y;
            else
                extra += l.y;
        }
        staticText->SetMinSize(wxSize(width, static_cast<int>(extra)));
    }
    // Computed after the child has its new minimum size, which the fit has to include.
    const wxSize fit = sizer->ComputeFittingWindowSize(window);
    window->SetMinSize(fit);
    window->SetSize(fit);
}

void MvwxSetRecentFilesSubmenu(wxMenuBar* menuBar, wxMenu* submenu)
{
    if (!menuBar)
        return;
    try {
        for (size_t m = 0; m < menuBar->GetMenuCount(); ++m) {
            wxMenu* menu = menuBar->GetMenu(m);
            size_t position = 0;
            wxMenuItem* item = menu ? menu->FindChildItem(kMvwxRecentFilesId, &position) : nullptr;
            if (!item)
                continue;
            // Read before Destroy, which deletes the item together with its old submenu.
            const wxString label = item->GetItemLabel();
            menu->Destroy(item);
            // The new item goes to the old position and takes over the submenu; with a null
            // submenu the entry is just removed.
            if (submenu)
                menu->Insert(position, new wxMenuItem(menu, kMvwxRecentFilesId, label, wxString(), wxITEM_NORMAL, submenu));
        }
    } catch (...) {
        // The walk ends; the menus stay as far as they got.
    }
}
