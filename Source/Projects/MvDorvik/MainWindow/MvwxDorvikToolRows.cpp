/*
 * Lists the tool dialogs in a constant table and hands them, with the report factory, to the
 * registry. A row pairs a command and an optional panel button with a title key and a function
 * that creates the dialog. Nothing is found through the registry until MvwxRegisterDorvikTools has
 * run.
 */
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRows.h"

#include <iterator>

#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEmbedCxFX4Dlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportCxFX4Dlg.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Proof/MvwxProofDlg.h"
#include "Projects/MvDorvik/Proof/MvwxReportDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAutoDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAverageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBrightenerDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCombineDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCorrectDlg.h"
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"
#include "Projects/MvDorvik/Tools/MvwxLayoutDlg.h"
#include "Projects/MvDorvik/Tools/MvwxMergeDlg.h"
#include "Projects/MvDorvik/Tools/MvwxPatchesFromImageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRemoveDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRescaleDlg.h"
#include "Projects/MvDorvik/Tools/MvwxSmoothDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"

namespace {

// One instance per dialog class gives each row a plain function pointer, as MvwxDorvikToolFactory
// asks. A class can stand in kRows only if its constructor takes these three arguments in this
// order.
template <class Dialog> wxDialog* Make(uint64_t ownerId, wxWindow* parent, const wxString& title)
{
    return new Dialog(ownerId, parent, title);
}

// A 0 as button id means menu command only; the lookup skips it, so several rows may carry it.
// Command and button ids are searched in one pass, so a button id equal to another row's command
// id would open whichever row comes first.
constexpr MvwxDorvikToolRow kRows[] = {
    {MvDkAuto, MvDkAutoButton, MvwxAutoDlg::kTitleKey, Make<MvwxAutoDlg>},
    {MvDkAveraging, MvDkAveragingButton, MvwxAverageDlg::kTitleKey, Make<MvwxAverageDlg>},
    {MvDkBlackCorrection, 0, MvwxMergeDlg::kTitleKey, Make<MvwxMergeDlg>},
    {MvDkWhiteCorrection, MvDkWhiteCorrectionButton, MvwxBlackWhiteDlg::kTitleKey, Make<MvwxBlackWhiteDlg>},
    {MvDkBrightener, MvDkBrightenerButton, MvwxBrightenerDlg::kTitleKey, Make<MvwxBrightenerDlg>},
    {MvDkCIEConv, MvDkCIEConvButton, MvwxCIEConversionDlg::kTitleKey, Make<MvwxCIEConversionDlg>},
    {MvDkICCTrans, MvDkICCTransButton, MvwxICCDlg::kTitleKey, Make<MvwxICCDlg>},
    {MvDkToneValue, MvDkToneValueButton, MvwxToneValueDlg::kTitleKey, Make<MvwxToneValueDlg>},
    {MvDkExportChart, MvDkExportChartButton, MvwxExportChartDlg::kTitleKey, Make<MvwxExportChartDlg>},
    {MvDkProofEval, ID_DORVIK_EVALUATE, MvwxProofDlg::kTitleKey, Make<MvwxProofDlg>},
    {MvDkLink, MvDkLinkButton, MvwxCombineDlg::kTitleKey, Make<MvwxCombineDlg>},
    {MvDkLayout, 0, MvwxLayoutDlg::kTitleKey, Make<MvwxLayoutDlg>},
    {MvDkPatchesFromImage, 0, MvwxPatchesFromImageDlg::kTitleKey, Make<MvwxPatchesFromImageDlg>},
    {MvDkRedundancies, MvDkRedundanciesButton, MvwxRemoveDlg::kTitleKey, Make<MvwxRemoveDlg>},
    {MvDkCorrection, MvDkCorrectionButton, MvwxCorrectDlg::kTitleKey, Make<MvwxCorrectDlg>},
    {MvDkSmoothing, MvDkSmoothingButton, MvwxSmoothDlg::kTitleKey, Make<MvwxSmoothDlg>},
    {MvDkRescale, MvDkRescaleButton, MvwxRescaleDlg::kTitleKey, Make<MvwxRescaleDlg>},
    {MvDkColorEditor, MvDkEditColorsButton, MvwxColorEditorDlg::kTitleKey, Make<MvwxColorEditorDlg>},
    {MvDkCustomChart, MvDkCustomChartButton, MvwxCustomChartDlg::kTitleKey, Make<MvwxCustomChartDlg>},
    {MvDkExportCxFX4, 0, MvwxExportCxFX4Dlg::kTitleKey, Make<MvwxExportCxFX4Dlg>},
    {MvDkEmbedCxFX4, MvDkEmbedCxFButton, MvwxEmbedCxFX4Dlg::kTitleKey, Make<MvwxEmbedCxFX4Dlg>},
    // Made by the main window when the library answers the launcher's question (3).
    {MvDkEditPrimaries, MvDkEditPrimariesButton, MvwxEditPrimariesDlg::kTitleKey, Make<MvwxEditPrimariesDlg>},
};

// Stands apart from Make because the report constructor also takes a file name and a data set
// index, which do not fit the signature of a table row.
wxDialog* MakeReport(uint64_t ownerId, wxWindow* parent, const wxString& title, const wxString& reportFile,
    int dataSetIndex)
{
    return new MvwxReportDlg(ownerId, parent, title, reportFile, dataSetIndex);
}

} // namespace

// The pointer leads to the constant table itself, so it stays valid for the whole run; count must
// not be null.
const MvwxDorvikToolRow* MvwxDorvikToolRows(int* count)
{
    *count = static_cast<int>(std::size(kRows));
    return kRows;
}

// Calling it again leaves the same rows, since the registry replaces a row with the same command
// id.
void MvwxRegisterDorvikTools()
{
    for (const MvwxDorvikToolRow& row : kRows)
        MvwxRegisterDorvikTool(row);
    MvwxRegisterDorvikReport(MakeReport);
}
