// The default mode for the data editor: opening, listing and showing data sets.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <vector>

#include "MvColor/MvColorCharts.h"
#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexCore.h"

namespace {

struct DataSet {
    std::string name; // file name without the folder
    MvColorChart chart;
    int patches = 0;
    std::string deviceSpace;
    std::string cieSpace;
    MvMatrix spectra; // 36 x patches, 380 to 730 nm; empty without spectral data
};

constexpr int kSpectrumBands = 36;
constexpr int kViewChannelBoxes = 15;  // the data view's channel check boxes

// The first spectral data set of 36 bands, or an empty matrix.
MvMatrix ChartSpectra(const MvColorChart& chart)
{
    for (const MvMatrix& set : chart.GetDataSets())
        if (MvColors::IsSpectralColorType(set.GetColorType()) && set.GetRows() == kSpectrumBands &&
            set.GetCols() > 0)
            return set;
    return MvMatrix();
}

// A number in the C form whatever the process locale; a value that is not finite as 0.
void AppendNumber(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    const auto result = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                     : std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

// A file name as HTML text.
std::string HtmlText(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '&')
            out += "&amp;";
        else if (ch == '<')
            out += "&lt;";
        else if (ch == '>')
            out += "&gt;";
        else
            out += ch;
    }
    return out;
}

std::string TypeName(const MvMatrix& set)
{
    return set.GetCols() > 0 ? std::string(MvColors::GetColorTypeName(set.GetColorType()).c_str())
                             : std::string();
}

class Editor : public QvProgram {
public:
    uint64_t MainId() const override { return mMain; }

    void Handle(const QvMessage& m, QvContext& c) override
    {
        if (HandleDialogs(m, c))
            return;
        switch (m.id) {
        case QvId::ShowSplash:
            c.Send({QvId::ShowSplash, 0, c.NewId(), 0, {}});
            break;
        case QvId::ShowMainWindow:
            mMain = c.NewId();
            c.Send({QvId::ShowMainWindow, 0, mMain, 0, {}});
            break;
        case QvId::SupportsCommand: {
            if (m.param == QvId::ProofEvaluate && m.param2 != 0) {
                // Every proof method is offered.
                c.Send({QvId::SupportsCommand, m.target, m.param, m.param2, "true"});
                break;
            }
            const bool supported = Supported(static_cast<int32_t>(m.param));
            c.Send({QvId::SupportsCommand, m.target, m.param, 0, supported ? "1" : "0"});
            break;
        }
        case QvId::ToolMenu: {
            // The pop-up's states, each as its state query answers it.
            MvDataBase states;
            for (int32_t id : {2008, 5540})
                states.SetString(MvString::Format("%d", id), Supported(id) ? "1" : "0");
            for (int32_t id = 5500; id <= 5566; ++id)
                states.SetString(MvString::Format("%d", id), Supported(id) ? "1" : "0");
            c.Send({QvId::ToolMenu, m.target, 0, 0, states.ToString().c_str()});
            break;
        }
        case QvId::ReferenceList:
            if (m.param != QvId::ProofEvaluate && m.param != QvId::Report)
                break;
            // No profiles or print standards: the empty list.
            c.Send({QvId::ReferenceList, m.target, m.param, 0, {}});
            if (m.param == QvId::ProofEvaluate)
                c.Send({QvId::ReferenceListDone, m.target, m.param, 0, {}});
            break;
        case QvId::ProofEvaluate:
            // No evaluation: an empty result record.
            c.Send({QvId::ProofEvaluate, m.target, 0, 0, {}});
            break;
        case QvId::Open:
            OpenFile(m, c);
            break;
        case QvId::Wildcards: {
            const std::string wildcard = Wildcard(m.text);
            if (!wildcard.empty())
                c.Send({QvId::Wildcards, m.target, 0, 0, wildcard});
            break;
        }
        case QvId::SaveAs:
            Save(m, c);
            break;
        case QvId::DeleteSets:
            Delete(m, c);
            break;
        case QvId::OpenFiles:
            RefillDataList(c);
            break;
        case QvId::CreateViewPanels:
            CreateView(c);
            break;
        case QvId::ChooseDataSet: {
            const int64_t index = static_cast<int32_t>(m.param2);
            mChosen = -1;
            if (index >= 0 && index < static_cast<int64_t>(mSets.size()))
                mChosen = static_cast<int>(index);
            for (size_t i = 0; mChosen < 0 && i < mSets.size(); ++i)
                if (mSets[i].name == m.text)
                    mChosen = static_cast<int>(i);
            TellSpectralData(c);
            SendChannels(c);
            SendPatches(c);
            break;
        }
        case QvId::View3DPage:
            SendPatches(c);
            break;
        case QvId::PatchCommand:
            PatchCommand(m, c);
            break;
        case QvId::Quit:
            if (m.target == 0)
                c.Send({QvId::Quit, 0, 0, 0, {}});
            break;
        case QvId::About:
            c.Send({QvId::ShowAbout, 0, c.NewId(), 0, {}});
            break;
        case QvId::FetchText:
            // No server behind the stand-in: nothing fetched.
            c.Send({QvId::FetchText, m.target, 0, 0, {}});
            break;
        case QvId::CloseWindow:
            if (m.target != 0)
                c.Send({QvId::CloseWindow, m.target, 0, 0, {}});
            if (m.target == mView && mView != 0)
                mView = mPanels = 0;
            break;
        default:
            break;
        }
    }

private:
    static constexpr int32_t kSaveAsCommand = 5510;

    // Open, and Save As and Delete while a data set is loaded; the edit-primaries dialog
    // (5530) in particular never opens, it would block every later tool of the session.
    bool Supported(int32_t command) const
    {
        if (command == kSaveAsCommand || command == QvId::DeleteSets)
            return !mSets.empty();
        return command == QvId::OpenFiles;
    }

    // The file types of the save dialogs by their tags.
    static std::string Wildcard(const std::string& tag)
    {
        if (tag == "sdwc")
            return "CGATS text (*.txt;*.it8)|*.txt;*.it8|CxF3 (*.cxf)|*.cxf";
        if (tag == "celd" || tag == "cexd" || tag == "cedd")
            return "CGATS text (*.txt)|*.txt";
        return std::string();
    }

    // 8 {Param = data set, "Name = <quoted path>"}: the data set written by the path's
    // extension; a failure is an error report to the window.
    void Save(const QvMessage& m, QvContext& c)
    {
        const int64_t index = static_cast<int32_t>(m.param);
        MvDataBase record;
        try {
            record.Parse(MvString(m.text.c_str()));
            const MvString path = record.GetString("Name", MvString());
            if (index < 0 || index >= static_cast<int64_t>(mSets.size()) || path.IsEmpty())
                MV_RAISE(ArgErr, "no such data set or no file name");
            MvFileSpec file;
            file.SetPath(path);
            mSets[index].chart.WriteFile(file);
        } catch (const MvError& e) {
            c.Send({QvId::ShowError, m.target, 0, 0, e.GetMessage() ? e.GetMessage() : "the data set was not saved"});
        }
    }

    // 5520 {"DeleteFileNames = " the indexes, each after a blank}: those data sets leave.
    void Delete(const QvMessage& m, QvContext& c)
    {
        MvDataBase record;
        try {
            record.Parse(MvString(m.text.c_str()));
        } catch (const MvError&) {
            return;
        }
        MvArray<MvString> words;
        record.GetString("DeleteFileNames", MvString()).Tokenize(words, " ");
        std::vector<int> indexes;
        for (int i = 0; i < words.GetSize(); ++i)
            indexes.push_back(words[i].ToInt());
        std::sort(indexes.rbegin(), indexes.rend());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        for (int index : indexes)
            if (index >= 0 && index < static_cast<int>(mSets.size()))
                mSets.erase(mSets.begin() + index);
        mChosen = mSets.empty() ? -1 : static_cast<int>(mSets.size()) - 1;
        RefillDataList(c);
    }

    // The preferences, the diagnostic dialog and the history log window; false for every
    // other message. Each message handled here or below is kept for the message log.
    bool HandleDialogs(const QvMessage& m, QvContext& c)
    {
        const bool handled = m.id == QvId::Diagnostic || m.id == QvId::ReportTitle || m.id == QvId::ReportLogo ||
            m.id == QvId::HistoryLog;
        if (m.id != QvId::Diagnostic)
            Remember(m);
        switch (m.id) {
        case QvId::Diagnostic:
            Diagnose(m, c);
            break;
        case QvId::ReportTitle:
            ReportSetting(m, c, "ReportTitle");
            break;
        case QvId::ReportLogo:
            ReportSetting(m, c, "ReportLogoPath");
            break;
        case QvId::HistoryLog:
            c.Send({QvId::HistoryLog, m.target, m.param, 0, HistoryPage(static_cast<int32_t>(m.param))});
            break;
        default:
            break;
        }
        return handled;
    }

    void Remember(const QvMessage& m)
    {
        mMessageLog.push_back(std::to_string(m.id) + " " + std::to_string(m.target) + " " +
            std::to_string(static_cast<int64_t>(m.param)) + " " + std::to_string(m.param2) + " " + m.text);
        while (mMessageLog.size() > kMessageLogSize)
            mMessageLog.pop_front();
    }

    // Param2 2 lists the one report, "Message log" (item data 1); 0 queries it, one reply
    // per kept message; 1 empties it.
    void Diagnose(const QvMessage& m, QvContext& c)
    {
        switch (m.param2) {
        case 2:
            c.Send({QvId::Diagnostic, m.target, QvSigned(-1), 2, {}});
            c.Send({QvId::Diagnostic, m.target, kMessageLogReport, 2, "Message log"});
            break;
        case 0:
            if (m.param == kMessageLogReport)
                for (const std::string& line : mMessageLog)
                    c.Send({QvId::Diagnostic, m.target, kMessageLogReport, 0, line});
            break;
        case 1:
            mMessageLog.clear();
            break;
        default:
            break;
        }
    }

    // Param 0 stores the text; 1 resets it and answers with the empty value; a refusal
    // of the front end (-1) changes nothing.
    void ReportSetting(const QvMessage& m, QvContext& c, const char* key)
    {
        if (m.param == 0) {
            c.SetStore(QvId::PrefsValue, key, m.text);
        } else if (m.param == 1) {
            c.SetStore(QvId::PrefsValue, key, {});
            c.Send({m.id, m.target, 0, 0, {}});
        }
    }

    // The log page of history entry index; entry 0 is the opening of the last file.
    std::string HistoryPage(int32_t index) const
    {
        std::string body;
        if (index == 0 && !mSets.empty())
            body = "<h3>History entry 0</h3><p>Open " + HtmlText(mSets.back().name) + "</p>";
        return "<html><body>" + body + "</body></html>";
    }

    void OpenFile(const QvMessage& m, QvContext& c)
    {
        if (m.text.empty())
            return;
        DataSet set;
        std::string error;
        if (!QvReadChart(m.text, set.chart, error)) {
            c.Send({QvId::ShowError, 0, 0, 0, error});
            return;
        }
        const size_t slash = m.text.find_last_of('/');
        set.name = slash == std::string::npos ? m.text : m.text.substr(slash + 1);
        set.patches = QvPatchCount(set.chart);
        set.deviceSpace = TypeName(set.chart.GetDataSetByType(MvColorType::DeviceClass));
        set.cieSpace = TypeName(set.chart.GetDataSetByType(MvColorType::CIEClass));
        set.spectra = ChartSpectra(set.chart);
        mSets.push_back(std::move(set));
        mChosen = static_cast<int>(mSets.size()) - 1;
    }

    void RefillDataList(QvContext& c)
    {
        c.Send({QvId::DataList, mMain, QvSigned(-1), 0, {}});
        for (size_t i = 0; i < mSets.size(); ++i) {
            const DataSet& set = mSets[i];
            MvDataBase row;
            row.SetInt("Index", static_cast<int>(i));
            row.SetString("File", set.name.c_str());
            row.SetInt("Patches", set.patches);
            row.SetString("DCS", set.deviceSpace.c_str());
            row.SetString("CIE", set.cieSpace.c_str());
            const bool last = i + 1 == mSets.size();
            c.Send({QvId::DataList, mMain, i, last ? 1u : 0u, row.ToString().c_str()});
        }
        c.Send({QvId::DataList, mMain, 0, 0, {}});
        c.Send({QvId::HistoryList, mMain, QvSigned(-1), 0, {}});
        if (!mSets.empty()) {
            c.Send({QvId::HistoryList, mMain, 0, 0, "Open " + mSets.back().name});
            c.Send({QvId::HistorySelect, mMain, 0, 0, {}});
        }
        // An open view follows the list and shows the chosen set.
        if (mView != 0 && mPanels != 0) {
            SendViewLists(c);
            ShowChosen(c);
        }
    }

    // The view's data-set choice and comparison list: every set, keyed (0, its index).
    void SendViewLists(QvContext& c)
    {
        for (const int32_t list : {QvId::DataSetList, QvId::CompareList}) {
            c.Send({list, mView, QvSigned(-1), 0, {}});
            for (size_t i = 0; i < mSets.size(); ++i)
                c.Send({list, mView, 0, i, mSets[i].name});
            c.Send({list, mView, QvSigned(-2), 0, {}});
        }
    }

    void CreateView(QvContext& c)
    {
        mView = c.NewId();
        c.Send({QvId::CreateView, mMain, mView, 0, {}});
        SendViewLists(c);
        mPanels = c.NewId();
        c.Send({QvId::CreateViewPanels, mView, mPanels, 0, {}});
        mToldSpectral = false;
        ShowChosen(c);
    }

    // The view shows the chosen set: it learns it by name (Param 0: no spectral data) and
    // its summary, and its panels get the patches.
    void ShowChosen(QvContext& c)
    {
        if (mChosen < 0 || mChosen >= static_cast<int>(mSets.size()))
            return;
        const DataSet& set = mSets[mChosen];
        c.Send({QvId::ChooseDataSet, mView, 0, 0, set.name});
        // The 2D page's info line: the set's summary.
        c.Send({QvId::ColorSetInfo, mView, 0, 0,
            set.name + ": " + std::to_string(set.patches) + " patches, " + set.deviceSpace + ", "
                + set.cieSpace});
        TellSpectralData(c);
        SendChannels(c);
        SendPatches(c);
    }

    void SendPatches(QvContext& c)
    {
        if (mChosen < 0 || mChosen >= static_cast<int>(mSets.size()) || mPanels == 0)
            return;
        DataSet& set = mSets[mChosen];
        const MvMatrix lab = QvChartLab(set.chart);
        const int64_t layout = QvLayoutParam(set.chart, lab.GetCols());
        c.Send({QvId::ColorSetData, mPanels, QvSigned(layout), 0, QvPatchHex(lab)});
    }

    const DataSet* Chosen() const
    {
        return mChosen >= 0 && mChosen < static_cast<int>(mSets.size()) ? &mSets[mChosen] : nullptr;
    }

    // The view's spectrum entries and the panels' spectrum follow the chosen set; a set
    // without spectra says so only after one with them.
    // 5569 to the view: the chosen set's device channels by name, every one ticked.
    void SendChannels(QvContext& c)
    {
        const DataSet* set = Chosen();
        if (mView == 0 || !set)
            return;
        const MvArray<MvString> names = MvColorChart::GetChannelNames(set->chart, kMvChannelNamesInvent);
        std::string text;
        const int count = std::min(names.GetSize(), kViewChannelBoxes);
        for (int i = 0; i < count; ++i)
            text += (i ? "\t" : "") + std::string(names[i].c_str());
        c.Send({QvId::ViewOptions, mView, 0, (uint64_t(1) << count) - 1, text});
    }

    void TellSpectralData(QvContext& c)
    {
        const DataSet* set = Chosen();
        const bool spectral = set && set->spectra.GetCols() > 0;
        if (mView == 0 || (!spectral && !mToldSpectral))
            return;
        const char* flag = spectral ? "true" : "false";
        c.Send({QvId::SupportsCommand, mView, QvId::SpectrumData, 0, flag});
        if (mPanels != 0)
            c.Send({QvId::SupportsCommand, mPanels, QvId::SpectrumWindow, 0, flag});
        mToldSpectral = spectral;
    }

    // Param2 9 asks for the spectrum window and the patch's spectrum; Param2 3 with an
    // empty text for the patch's colour values to edit (a non-empty text is the edited
    // result and gets no answer, which would open the dialog again).
    void PatchCommand(const QvMessage& m, QvContext& c)
    {
        const DataSet* set = Chosen();
        const int32_t patch = static_cast<int32_t>(m.param);
        if (!set || patch < 0)
            return;
        if (m.param2 == 9 && patch < set->spectra.GetCols()) {
            if (mSpectrum == 0)
                mSpectrum = c.NewId();
            const int cols = set->spectra.GetCols();
            const double* values = set->spectra.GetData();
            std::string spectrum;
            for (int band = 0; band < kSpectrumBands; ++band) {
                if (band > 0)
                    spectrum += ' ';
                AppendNumber(spectrum, values[int64_t(band) * cols + patch], -1);
            }
            MvDataBase record;
            record.SetString("Spectrum", spectrum.c_str());
            record.SetString("PatchId",
                set->chart.GetPatchField(MvPatchField::SampleId, patch, MvString::Format("%d", patch + 1)));
            c.Send({QvId::SpectrumWindow, m.target, mSpectrum, 0, {}});
            c.Send({QvId::SpectrumData, mSpectrum, m.param, 0, record.ToString().c_str()});
        } else if (m.param2 == 3 && m.text.empty()) {
            const MvMatrix lab = QvChartLab(set->chart);
            if (patch >= lab.GetCols() || lab.GetRows() < 3)
                return;
            std::string text;
            for (int k = 0; k < 3; ++k) {
                if (k > 0)
                    text += ' ';
                AppendNumber(text, lab.GetData()[int64_t(k) * lab.GetCols() + patch], 2);
            }
            c.Send({QvId::PatchCommand, m.target, m.param, 3, text});
        }
    }

    static constexpr size_t kMessageLogSize = 100;
    static constexpr uint64_t kMessageLogReport = 1;

    std::vector<DataSet> mSets;
    std::deque<std::string> mMessageLog; // the last messages handled, oldest first
    int mChosen = -1;
    uint64_t mMain = 0;
    uint64_t mView = 0;
    uint64_t mPanels = 0;
    uint64_t mSpectrum = 0; // the spectrum window's comm id once asked for
    bool mToldSpectral = false; // the view was last told the set has spectra
};

} // namespace

std::unique_ptr<QvProgram> QvMakeEditor()
{
    return std::make_unique<Editor>();
}
