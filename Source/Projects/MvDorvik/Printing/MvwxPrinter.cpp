/*
 * Prints, previews and sets up pages for a Drawer with the wxWidgets print classes. Settings exist
 * twice: as members of each MvwxPrinter and as one process-wide pair shared by all printer
 * objects. ApplyPrintSettings copies the members out before a window opens, and ReadPrintSettings
 * copies the shared values back. MvwxPrintout then scales the drawer's content into the page
 * margins. A window hook, when set, replaces the toolkit windows and supplies their outcome.
 */
#include "Projects/MvDorvik/Printing/MvwxPrinter.h"

#include <cmath>

#include <wx/cmndata.h>
#include <wx/printdlg.h>

#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {

// Process-wide print settings: made by the first printer object that needs them and kept
// until the process ends (never freed, so no toolkit object outlives the toolkit).
wxPrintData* gPrintData = nullptr;
wxPageSetupDialogData* gPageSetupData = nullptr;
MvwxPrinter::WindowHook gWindowHook;

void EnsureSettings()
{
    if (!gPrintData)
        gPrintData = new wxPrintData();
    if (!gPageSetupData) {
        gPageSetupData = new wxPageSetupDialogData();
        gPageSetupData->EnableMargins(true);
        gPageSetupData->EnableOrientation(true);
        gPageSetupData->EnablePaper(true);
        gPageSetupData->EnablePrinter(true);
        gPageSetupData->EnableHelp(false);
        gPageSetupData->SetDefaultMinMargins(false);
    }
}

// Tenths of a millimetre to whole millimetres, halves up.
int Millimetres(int tenths)
{
    return static_cast<int>(std::lround(tenths / 10.0));
}

MvLabelLayout LabelStock(const char* name, int width, int height, int left, int top, int right, int bottom,
    int orientation)
{
    MvLabelLayout layout;
    layout.name = name;
    layout.labelWidth = width;
    layout.labelHeight = height;
    // The paper size loses the tenths: a label of 357 by 885 becomes 36 by 89 mm, since 35.7 goes
    // to 36 and 88.5 is rounded up.
    layout.paperWidth = Millimetres(width);
    layout.paperHeight = Millimetres(height);
    layout.leftMargin = left;
    layout.topMargin = top;
    layout.rightMargin = right;
    layout.bottomMargin = bottom;
    layout.orientation = orientation;
    return layout;
}

} // namespace

// Both pointers are kept without ownership, so the drawer and the page set-up data must outlive
// the printout. A null drawer gives one blank page; null page set-up data leaves the content
// unscaled.
MvwxPrintout::MvwxPrintout(Drawer* drawer, const wxString& title, wxPageSetupDialogData* pageSetup) :
    wxPrintout(title), mDrawer(drawer), mPageSetup(pageSetup)
{
}

bool MvwxPrintout::OnBeginDocument(int startPage, int endPage)
{
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

void MvwxPrintout::OnBeginPrinting()
{
    mPageCount = mDrawer ? mDrawer->GetPageCount() : 1;
}

// The toolkit calls this before it asks for page information, so GetPageInfo and HasPage already
// answer with the drawer's count instead of the initial 1.
void MvwxPrintout::OnPreparePrinting()
{
    mPageCount = mDrawer ? mDrawer->GetPageCount() : 1;
}

bool MvwxPrintout::HasPage(int page)
{
    return page >= 1 && page <= mPageCount;
}

bool MvwxPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    int width = 0, height = 0;
    if (mDrawer)
        mDrawer->GetDrawSize(&width, &height);
    // A drawer that reports no size is treated as being as large as the device, so the scaling
    // below has a positive size to work with.
    if (width <= 0 || height <= 0)
        dc->GetSize(&width, &height);
    // Sets the scale and origin of the device context, so it must come before Draw, which can then
    // use the drawer's own units.
    if (mPageSetup)
        FitThisSizeToPageMargins(wxSize(width, height), *mPageSetup);
    if (mDrawer)
        mDrawer->Draw(*dc, page);
    return true;
}

void MvwxPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = 1;
    *maxPage = mPageCount;
    *pageFrom = 1;
    *pageTo = mPageCount;
}

MvwxPrinter::MvwxPrinter(Drawer* drawer, const wxString& title, wxWindow* parent, bool labelStock) :
    wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE & ~wxCLOSE_BOX,
        "frame"),
    mDrawer(drawer), mTitle(title)
{
    // Without content there are no layouts to build, and the process-wide settings are left
    // untouched.
    if (!drawer)
        return;
    if (!labelStock) {
        EnsureSettings();
        ReadPrintSettings();
        return;
    }
    // The label stocks; sizes in tenths of a millimetre, margins in millimetres.
    mLabelLayouts.Append(LabelStock("DYMO 99012", 357, 885, 6, 2, 2, 1, wxLANDSCAPE));
    mLabelLayouts.Append(LabelStock("DYMO 99014", 540, 1008, 5, 2, 2, 1, wxLANDSCAPE));
    mLabelLayouts.Append(LabelStock("DYMO 11354", 572, 318, 1, 2, 2, 1, wxPORTRAIT));
    mSelectedLayout = 0;
    TakeLayout(mLabelLayouts[0]);
    ApplyPrintSettings();
}

// Changes the members only; callers follow it with ApplyPrintSettings to pass the values on.
void MvwxPrinter::TakeLayout(const MvLabelLayout& layout)
{
    mOrientation = layout.orientation;
    mPaperSize = wxSize(layout.paperWidth, layout.paperHeight);
    mMarginTopLeft = wxPoint(layout.leftMargin, layout.topMargin);
    mMarginBottomRight = wxPoint(layout.rightMargin, layout.bottomMargin);
}

void MvwxPrinter::SelectLabelLayout(int index)
{
    mSelectedLayout = index;
    if (index >= 0 && index < mLabelLayouts.GetSize())
        TakeLayout(mLabelLayouts[index]);
    ApplyPrintSettings();
}

void MvwxPrinter::ApplyPrintSettings()
{
    EnsureSettings();
    gPrintData->SetPrinterName(mPrinterName);
    gPrintData->SetOrientation(static_cast<wxPrintOrientation>(mOrientation));
    // The page set-up data holds its own copy of the print data, so the printer name and
    // orientation must be set before this line to reach it.
    gPageSetupData->SetPrintData(*gPrintData);
    gPageSetupData->SetPaperSize(mPaperSize);
    gPageSetupData->SetMarginTopLeft(mMarginTopLeft);
    gPageSetupData->SetMarginBottomRight(mMarginBottomRight);
}

// The reverse of ApplyPrintSettings. It overwrites the members, so a member changed but not yet
// applied loses its new value.
void MvwxPrinter::ReadPrintSettings()
{
    EnsureSettings();
    mPrinterName = gPrintData->GetPrinterName();
    mOrientation = gPrintData->GetOrientation();
    mPaperSize = gPageSetupData->GetPaperSize();
    mMarginTopLeft = gPageSetupData->GetMarginTopLeft();
    mMarginBottomRight = gPageSetupData->GetMarginBottomRight();
}

bool MvwxPrinter::PageSetup()
{
    if (!gPageSetupData)
        return false;
    // Another printer object may have applied its own values since, so this object's are put back
    // before the dialog shows them.
    ApplyPrintSettings();
    bool confirmed = false;
    if (gWindowHook) {
        confirmed = gWindowHook(*this, Step::PageSetup, nullptr) == 1;
        if (confirmed)
            ReadPrintSettings();
        return confirmed;
    }
    wxPageSetupDialog dialog(this, gPageSetupData);
    confirmed = dialog.ShowModal() == wxID_OK;
    if (confirmed) {
        *gPrintData = dialog.GetPageSetupDialogData().GetPrintData();
        *gPageSetupData = dialog.GetPageSetupDialogData();
        ReadPrintSettings();
    }
    return confirmed;
}

// Shows the print dialog when prompt is true. Accepted choices go to the process-wide print data
// but not to this object's members; a caller that wants to keep them must call ReadPrintSettings,
// or the next ApplyPrintSettings overwrites them.
void MvwxPrinter::Print(bool prompt)
{
    ApplyPrintSettings();
    // The dialog works on a copy, so a cancelled or failed print leaves the shared print data as
    // it was applied.
    wxPrintDialogData dialogData(*gPrintData);
    wxPrinter printer(&dialogData);
    MvwxPrintout printout(mDrawer, mTitle, gPageSetupData);
    int outcome = 0;
    if (gWindowHook)
        outcome = gWindowHook(*this, Step::Print, &printer.GetPrintDialogData());
    else if (printer.Print(this, &printout, prompt))
        outcome = 1;
    else
        outcome = wxPrinter::GetLastError() == wxPRINTER_ERROR ? -1 : 0;
    if (outcome == 1) {
        // The user's choices in the print dialog carry over to the next print.
        *gPrintData = printer.GetPrintDialogData().GetPrintData();
    } else if (outcome < 0) {
        MvwxMessageBox(nullptr,
            MvwxToMvString(MvDorvikText("There was a problem printing.\nPerhaps your current printer is not set "
                                        "correctly?")),
            MvwxToMvString(MvDorvikText("Printing")), wxOK);
    }
}

bool MvwxPrinter::Preview()
{
    ApplyPrintSettings();
    wxPrintDialogData dialogData(*gPrintData);
    // 1 shown, -1 a preview that is not valid; a hook stands in for the toolkit's preview.
    int outcome = -1;
    if (gWindowHook) {
        outcome = gWindowHook(*this, Step::Preview, nullptr);
    } else {
        // The toolkit needs two printouts, one to draw the preview and one to print from the
        // preview window. The preview object takes ownership of both.
        auto* preview = new wxPrintPreview(new MvwxPrintout(mDrawer, "Preview", gPageSetupData),
            new MvwxPrintout(mDrawer, mTitle, gPageSetupData), &dialogData);
        if (preview->IsOk()) {
            // The frame owns the preview and its printouts; the user closes it.
            auto* frame = new wxPreviewFrame(preview, this, wxString(), wxDefaultPosition, wxSize(800, 600),
                wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
            frame->Centre(wxBOTH);
            frame->Initialize();
            frame->Show(true);
            outcome = 1;
        } else {
            // No frame has taken the preview over, so it is deleted here, and its two printouts go
            // with it.
            delete preview;
        }
    }
    if (outcome < 0)
        MvwxMessageBox(nullptr,
            MvwxToMvString(
                MvDorvikText("There was a problem previewing.\nPerhaps your current printer is not "
                             "set correctly?")),
            MvwxToMvString(MvDorvikText("Previewing")), wxOK);
    return outcome == 1;
}

wxPrintData* MvwxPrinter::GetPrintData()
{
    return gPrintData;
}

wxPageSetupDialogData* MvwxPrinter::GetPageSetupData()
{
    return gPageSetupData;
}

// Pointers taken earlier from GetPrintData or GetPageSetupData dangle after this, and so does the
// one held by a printout that is still alive.
void MvwxPrinter::FreeSettings()
{
    delete gPageSetupData;
    gPageSetupData = nullptr;
    delete gPrintData;
    gPrintData = nullptr;
}

// An empty function brings the toolkit's own windows back.
void MvwxPrinter::SetWindowHook(WindowHook hook)
{
    gWindowHook = std::move(hook);
}
