#include "MvwxDorvikToolRows.h"

#include <iterator>

#include "MvwxAutoDlg.h"
#include "MvwxAverageDlg.h"
#include "MvwxBlackWhiteDlg.h"
#include "MvwxBrightenerDlg.h"
#include "MvwxCIEConversionDlg.h"
#include "MvwxColorEditorDlg.h"
#include "MvwxCustomChartDlg.h"
#include "MvwxEditPrimariesDlg.h"
#include "MvwxICCDlg.h"
#include "MvwxExportChartDlg.h"
#include "MvwxMergeDlg.h"
#include "MvwxToneValueDlg.h"
#include "MvwxProofDlg.h"
#include "MvwxReportDlg.h"
#include "MvwxCombineDlg.h"
#include "MvwxCorrectDlg.h"
#include "MvwxLayoutDlg.h"
#include "MvwxPatchesFromImageDlg.h"
#include "MvwxRemoveDlg.h"
#include "MvwxRescaleDlg.h"
#include "MvwxSmoothDlg.h"
#include "MvwxEmbedCxFX4Dlg.h"
#include "MvwxExportCxFX4Dlg.h"

namespace {

template <class Dialog> wxDialog* Make(uint64_t ownerId, wxWindow* parent, const wxString& title)
{
    return new Dialog(ownerId, parent, title);
}

constexpr MvwxDorvikToolRow kRows[] = {
    {MvToolMessage::Auto, 10336, MvwxAutoDlg::kTitleKey, Make<MvwxAutoDlg>},
    {MvToolMessage::Average, 10366, MvwxAverageDlg::kTitleKey, Make<MvwxAverageDlg>},
    {MvToolMessage::BlackCorrection, 0, MvwxMergeDlg::kTitleKey, Make<MvwxMergeDlg>},
    {MvBlackWhiteMessage::Start, 10354, MvwxBlackWhiteDlg::kTitleKey, Make<MvwxBlackWhiteDlg>},
    {MvBrightenerMessage::Start, 10356, MvwxBrightenerDlg::kTitleKey, Make<MvwxBrightenerDlg>},
    {MvCIEConversionMessage::Start, 10372, MvwxCIEConversionDlg::kTitleKey, Make<MvwxCIEConversionDlg>},
    {MvToolMessage::ICC, 10370, MvwxICCDlg::kTitleKey, Make<MvwxICCDlg>},
    {MvToolMessage::ToneValue, 10357, MvwxToneValueDlg::kTitleKey, Make<MvwxToneValueDlg>},
    {MvExportChartMessage::Start, 10339, MvwxExportChartDlg::kTitleKey, Make<MvwxExportChartDlg>},
    {MvProofMessage::Evaluate, 10329, MvwxProofDlg::kTitleKey, Make<MvwxProofDlg>},
    {MvToolMessage::Combine, 10368, MvwxCombineDlg::kTitleKey, Make<MvwxCombineDlg>},
    {MvToolMessage::Layout, 0, MvwxLayoutDlg::kTitleKey, Make<MvwxLayoutDlg>},
    {MvToolMessage::PatchesFromImage, 0, MvwxPatchesFromImageDlg::kTitleKey, Make<MvwxPatchesFromImageDlg>},
    {MvToolMessage::Redundancies, 10348, MvwxRemoveDlg::kTitleKey, Make<MvwxRemoveDlg>},
    {MvToolMessage::Correction, 10350, MvwxCorrectDlg::kTitleKey, Make<MvwxCorrectDlg>},
    {MvToolMessage::Smoothing, 10352, MvwxSmoothDlg::kTitleKey, Make<MvwxSmoothDlg>},
    {MvToolMessage::Rescale, 10359, MvwxRescaleDlg::kTitleKey, Make<MvwxRescaleDlg>},
    {MvColorEditorMessage::Accept, 10363, MvwxColorEditorDlg::kTitleKey, Make<MvwxColorEditorDlg>},
    {MvCustomChartMessage::Start, 10201, MvwxCustomChartDlg::kTitleKey, Make<MvwxCustomChartDlg>},
    {MvToolMessage::ExportCxFX4, 0, MvwxExportCxFX4Dlg::kTitleKey, Make<MvwxExportCxFX4Dlg>},
    {MvToolMessage::EmbedCxFX4, 10345, MvwxEmbedCxFX4Dlg::kTitleKey, Make<MvwxEmbedCxFX4Dlg>},
    // Made by the main window when the library answers the launcher's question (3).
    {MvEditPrimariesMessage::Start, 10361, MvwxEditPrimariesDlg::kTitleKey, Make<MvwxEditPrimariesDlg>},
};

wxDialog* MakeReport(uint64_t ownerId, wxWindow* parent, const wxString& title, const wxString& reportFile,
    int dataSetIndex)
{
    return new MvwxReportDlg(ownerId, parent, title, reportFile, dataSetIndex);
}

} // namespace

const MvwxDorvikToolRow* MvwxDorvikToolRows(int* count)
{
    *count = static_cast<int>(std::size(kRows));
    return kRows;
}

void MvwxRegisterDorvikTools()
{
    for (const MvwxDorvikToolRow& row : kRows)
        MvwxRegisterDorvikTool(row);
    MvwxRegisterDorvikReport(MakeReport);
}
