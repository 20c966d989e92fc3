#pragma once

// Printing of the data editor: a never-shown frame that owns one printable content's page
// settings and drives the toolkit's print, preview and page set-up windows; the printout
// that scales the content into the page margins; the label stocks of the proof label.
#include <functional>

#include <wx/frame.h>
#include <wx/print.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvwxClasses/Views/Drawer.h"

class wxPageSetupDialogData;
class wxPrintData;

// One label stock. The label size is in tenths of a millimetre as the stock names it; the
// paper size is that size in whole millimetres, which the page set-up data takes.
struct MvLabelLayout {
    MvString name;
    int labelWidth = 0;
    int labelHeight = 0;
    int paperWidth = 0;
    int paperHeight = 0;
    int leftMargin = 0; // millimetres
    int topMargin = 0;
    int rightMargin = 0;
    int bottomMargin = 0;
    int orientation = wxPORTRAIT;
};

// Scales a drawer onto the page: aspect kept, filling the area inside the page set-up
// margins from its top left.
class MvwxPrintout : public wxPrintout {
public:
    MvwxPrintout(Drawer* drawer, const wxString& title, wxPageSetupDialogData* pageSetup);

    bool OnBeginDocument(int startPage, int endPage) override;
    void OnBeginPrinting() override;
    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    Drawer* mDrawer;                    // not owned
    wxPageSetupDialogData* mPageSetup;  // the process-wide data, not owned
    int mPageCount = 1;
};

class MvwxPrinter : public wxFrame {
public:
    // The steps that open a toolkit window; tests replace them (SetWindowHook).
    enum class Step { Print, Preview, PageSetup };
    // Returns 1 for OK, printed or shown, 0 for cancelled, -1 for a printer error (for
    // Preview: a preview that is not valid). For Print,
    // dialogData is what the print dialog would edit; null for the other steps.
    using WindowHook = std::function<int(MvwxPrinter& printer, Step step, wxPrintDialogData* dialogData)>;

    // With a drawer the three label layouts are built and layout 0 is applied. Content
    // that is no label (labelStock false) takes the process-wide settings as they are, so
    // printing a window keeps the user's paper.
    MvwxPrinter(Drawer* drawer, const wxString& title, wxWindow* parent, bool labelStock = true);

    void Print(bool prompt);
    bool Preview();
    bool PageSetup();
    // An index outside the layouts keeps the current settings; either way they are
    // applied to the process-wide settings again.
    void SelectLabelLayout(int index);
    void ApplyPrintSettings();
    void ReadPrintSettings();

    Drawer* GetDrawer() const { return mDrawer; }
    void SetPrinterName(const wxString& name) { mPrinterName = name; }
    const wxString& GetPrinterName() const { return mPrinterName; }
    int GetOrientation() const { return mOrientation; }
    wxSize GetPaperSize() const { return mPaperSize; }
    wxPoint GetMarginTopLeft() const { return mMarginTopLeft; }
    wxPoint GetMarginBottomRight() const { return mMarginBottomRight; }
    const MvArray<MvLabelLayout>& GetLabelLayouts() const { return mLabelLayouts; }
    int GetSelectedLayout() const { return mSelectedLayout; }

    // The settings every printer object shares; null until the first one needs them.
    static wxPrintData* GetPrintData();
    static wxPageSetupDialogData* GetPageSetupData();
    // Frees them; the next printer object with content, or the next settings call, makes
    // them anew.
    static void FreeSettings();
    static void SetWindowHook(WindowHook hook);

private:
    void TakeLayout(const MvLabelLayout& layout);

    Drawer* mDrawer; // not owned
    wxString mTitle;
    int mOrientation = wxPORTRAIT;
    wxSize mPaperSize{0, 0};
    wxPoint mMarginTopLeft{0, 0};
    wxPoint mMarginBottomRight{0, 0};
    wxString mPrinterName;
    MvArray<MvLabelLayout> mLabelLayouts;
    int mSelectedLayout = 0;
};
