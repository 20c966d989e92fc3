/*
 * Ties each tool's command number to its button, its title key and a function that makes its
 * dialog. The rows are constant data: one function hands out the table, and another registers each
 * row and then the report's maker. The report has no row because its dialog also needs a report
 * file and a data set index, which the common maker signature cannot carry.
 */
#include "MvwxDorvikToolRows.h"

#include <iterator>

#include "MvDorvikMessageIds.h"
#include "MvwxAutoDlg.h"
#include "MvwxAverageDlg.h"
#include "MvwxBlackWhiteDlg.h"
#include "MvwxBrightenerDlg.h"
#include "MvwxCIEConversionDlg.h"
#include "MvwxClasses/MvwxDorvik_wdr.h"
#include "MvwxColorEditorDlg.h"
#include "MvwxCombineDlg.h"
#include "MvwxCorrectDlg.h"
#include "MvwxCustomChartDlg.h"
#include "MvwxEditPrimariesDlg.h"
#include "MvwxEmbedCxFX4Dlg.h"
#include "MvwxExportChartDlg.h"
#include "MvwxExportCxFX4Dlg.h"
#include "MvwxICCDlg.h"
#include "MvwxLayoutDlg.h"
#include "MvwxMergeDlg.h"
#include "MvwxPatchesFromImageDlg.h"
#include "MvwxProofDlg.h"
#include "MvwxRemoveDlg.h"
#include "MvwxReportDlg.h"
#include "MvwxRescaleDlg.h"
#include "MvwxSmoothDlg.h"
#include "MvwxToneValueDlg.h"

namespace {

// Gives the dialog constructors one common function type, so that their addresses fit the same
// table field. A dialog used here must have a constructor taking the owner id, the parent and the
// title, in that order.
template <class Dialog> wxDialog* Make(uint64_t ownerId, wxWindow* parent, const wxString& title)
{
    return new Dialog(ownerId, parent, title);
}

// A button of 0 marks a tool that has no button id in this table. A new tool needs its row here to
// be registered, and its kTitleKey must be a compile-time constant because the table is constexpr.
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

wxDialog* MakeReport(uint64_t ownerId, wxWindow* parent, const wxString& title, const wxString& reportFile,
    int dataSetIndex)
{
    return new MvwxReportDlg(ownerId, parent, title, reportFile, dataSetIndex);
}

} // namespace

// The count is written without a test, so the pointer must not be null. The rows are static: the
// caller may keep the returned pointer but must not free it.
const MvwxDorvikToolRow* MvwxDorvikToolRows(int* count)
{
    *count = static_cast<int>(std::size(kRows));
    return kRows;
}

void MvwxRegisterDorvikTools()
{
    // Hands over references to the static rows, not to temporaries, so they remain valid for the
    // rest of the program.
    for (const MvwxDorvikToolRow& row : kRows)
        MvwxRegisterDorvikTool(row);
    MvwxRegisterDorvikReport(MakeReport);
}
