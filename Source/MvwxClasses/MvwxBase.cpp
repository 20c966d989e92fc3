#include "MvwxClasses/MvwxBase.h"

#include <dlfcn.h>

#include <cstdint>

#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvLanguage/MvLanguage.h"

namespace {

MvString FromUtf8Buffer(const wxScopedCharBuffer& utf8)
{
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
    GetPosition getPosition = nullptr;
    Move move = nullptr;
};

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
    BoxPlacer(wxWindow& box, const wxPoint& position) : mBox(box), mPosition(position) { }

    void Notify() override
    {
        void* handle = mBox.GetHandle();
        if (!handle) {
            if (++mTries < kMaxTries)
                StartOnce(kIntervalMs);
            return;
        }
        const NativeWindowCalls& native = NativeCalls();
        wxPoint now = mBox.GetPosition();
        if (native.getPosition)
            native.getPosition(handle, &now.x, &now.y);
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
    const MvString message = Field(fields, 0);
    const MvString folder = WithTrailingSeparator(fields.GetSize() >= 2 ? fields[1] : MvString());
    auto* dialog = new wxDirDialog(parent, MvwxToWxString(message), MvwxToWxString(folder), kMvwxDirDialogStyle,
        wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    dialog->SetName("wxDirCtrl");
    return dialog;
}
