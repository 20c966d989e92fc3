// The main window's remembered layout (position, size, sash, column widths, the View
// toggle, the save filter) and the drop target of its lists and of the data view.
#include <wx/listctrl.h>
#include <wx/splitter.h>

#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCompanions.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"

namespace {

// RestoreLayout reads the GUI keys and applies them to the finished window, and SaveLayout writes
// the same keys back, so a key or text format changed in one must change in the other. Both walk
// the column tables here, whose order is the column order of the list. The drop handler turns
// dropped files into messages to the application, but a single image dropped on the main window
// goes straight to the patches tool.
constexpr int kColumns = 4;
constexpr const char* kColumnWidthKeys[kColumns]
    = {"GUI/FilesColWidth", "GUI/PatchesColWidth", "GUI/DcsColWidth", "GUI/CieColWidth"};
constexpr int kColumnMinimum[kColumns] = {200, 60, 60, 60};
constexpr int kUnsetColumnWidth = 60;

// Word index (0 or 1) of a text of blank-separated words, read as an integer; a missing
// or non-numeric word reads 0.
int WordAsInt(const MvString& text, int index)
{
    int pos = 0;
    MvString word;
    // Each pass moves pos past one word, so index + 1 passes end on the wanted one: "120 45" with
    // index 1 reads 120, then 45.
    for (int i = 0; i <= index; ++i)
        word = text.NextToken(pos, false, " \t\n\r");
    return word.IsEmpty() ? 0 : word.ToInt();
}

bool IsImageForPatches(const MvString& path)
{
    MvFileSpec file;
    file.SetPath(path);
    const int32_t type = file.GetFileType();
    return type == MvFileType::Jpeg || type == MvFileType::Tiff || type == MvFileType::Jpeg2000;
}

} // namespace

void MvwxDorvikMainDlg::RestoreLayout()
{
    MvwxPrefs prefs;
    const MvString position = prefs.GetString("GUI/MainPos", MvString());
    const MvString size = prefs.GetString("GUI/MainSize", MvString());
    const bool showView = prefs.GetBool("GUI/ShowView", false);
    mSaveFilterIndex = prefs.GetInt("GUI/SaveFilterIndex", 0);

    const wxSize minimum = GetMinSize();
    const int x = WordAsInt(position, 0);
    const int y = WordAsInt(position, 1);
    // A stored 0 counts the same as no stored value and leaves that coordinate to the toolkit.
    const int X = x == 0 ? wxDefaultCoord : x;
    const int Y = y == 0 ? wxDefaultCoord : y;
    // A missing size reads 0 and becomes the minimum. With x = -1500 and a width of 900 the sum
    // below is -600, so the stored place is not used.
    const int W = std::max(WordAsInt(size, 0), minimum.GetWidth());
    const int H = std::max(WordAsInt(size, 1), minimum.GetHeight());
    // A window that would lie wholly left of or above the screen origin stays as built.
    if (X + W > 0 && Y + H > 0)
        SetSize(X, Y, W, H, wxSIZE_AUTO);

    // This only sets the toggle; the view window follows when UpdateCommandStates next reads it.
    MvwxControlAccessor(this, ID_DORVIK_VIEW).SetBool(showView);
    if (mSplitter) {
        Layout(); // the splitter limits the sash to its current size
        mSplitter->SetSashPosition(prefs.GetInt("GUI/ToolSashPos", minimum.GetWidth() / 2), true);
    }
    if (mDataList) {
        int sum = 0;
        for (int column = kColumns - 1; column >= 0; --column) {
            // A missing or too small width is raised to the column's minimum: 0 gives 200 for the
            // first column, 40 gives 60 for the others.
            const int width = std::max(prefs.GetInt(kColumnWidthKeys[column], 0), kColumnMinimum[column]);
            mDataList->SetColumnWidth(column, width);
            sum += width;
        }
        mDataList->CacheBestSize(wxSize(sum, mDataList->GetSize().GetHeight()));
    }
}

void MvwxDorvikMainDlg::SaveLayout()
{
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    MvwxPrefs prefs;
    prefs.SetString("GUI/MainPos", MvString::Format("%d %d", position.x, position.y));
    prefs.SetString("GUI/MainSize", MvString::Format("%d %d", size.x, size.y));
    prefs.SetBool("GUI/ShowView", MvwxControlAccessor(this, ID_DORVIK_VIEW).GetBool());
    if (mSplitter)
        prefs.SetInt("GUI/ToolSashPos", mSplitter->GetSashPosition());
    prefs.SetInt("GUI/SaveFilterIndex", mSaveFilterIndex);
    if (mDataList) {
        for (int column = 0; column < kColumns; ++column) {
            const int width = mDataList->GetColumnWidth(column);
            // A width of 0 or less is stored as 60, which RestoreLayout raises to 200 for the
            // first column.
            prefs.SetInt(kColumnWidthKeys[column], width > 0 ? width : kUnsetColumnWidth);
        }
    }
}

bool MvwxDorvikMainDlg::FileDropTarget::OnDropFiles(wxCoord /*x*/, wxCoord /*y*/, const wxArrayString& files)
{
    if (!mOwner)
        return false;
    // Null here means that the list belongs to another window, such as the view.
    auto* main
        = mOwner->Cast(MvwxDorvikMainDlg::kClassName) ? dynamic_cast<MvwxDorvikMainDlg*>(mOwner) : nullptr;
    if (main && main->IsToolDialogOpen())
        return false;
    if (!main && mOwner->Cast(MvwxDorvikViewLink::kClassName)) {
        auto* view = dynamic_cast<MvwxDorvikViewLink*>(mOwner);
        if (view && view->IsToolDialogOpen())
            return false;
    }
    // The tool's result is the drop's result: an image that fails there is not opened as a data
    // file afterwards.
    if (main && files.size() == 1) {
        const MvString path = MvwxToMvString(files[0]);
        if (IsImageForPatches(path))
            return main->RunPatchesFromImage(path) == 5100;
    }
    // The selection message with index -1 goes first, then one MvOpen for each file, then a single
    // MvOpenFiles that closes the series.
    const uint64_t target = mOwner->CommId;
    mOwner->SendToApp(MvAppMessage(MvDorvikDataSelection, target, static_cast<uint64_t>(-1), MvString(), 0));
    for (const wxString& file : files)
        mOwner->SendToApp(MvAppMessage(MvOpen, target, 0, MvwxToMvString(file), 0));
    mOwner->SendToApp(MvAppMessage(MvOpenFiles, target, 0, MvString(), 0));
    return true;
}
