// The default mode for the data editor: opening, listing and showing data sets.
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvTools/MvProgress.h"
#include "MvPDF/MvHostModules.h"
#include "MvPixMap/MvChartLayout.h"
#include "MvPixMap/MvChartPreview.h"
#include "MvPixMap/MvPixMapTools.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexEditing.h"
#include "QuorvexEditor.h"
#include "QuorvexExports.h"
#include "QuorvexFiles.h"
#include "QuorvexProfiles.h"
#include "QuorvexTools.h"

namespace {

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

// Files this large take seconds to read: the main window shows how far the reading is.
constexpr std::uintmax_t kProgressBytes = 4u << 20;
constexpr int kProgressEnd = 1000; // the progress message's range
constexpr int kProgressStep = 10;  // a message each 1 % of the reading

// While it lives, the reading of a large chart file reports its progress to the main
// window (5622 {Param 0 to 1000 of the file read, Text the file name}); its end sends
// 1000, which closes the window's progress, also after an error.
class ReadProgress : public MvProgress {
public:
    ReadProgress(QvContext& c, uint64_t main, const std::string& path, const std::string& name) :
        mContext(c), mMain(main), mName(name)
    {
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(path, error);
        if (main == 0 || error || bytes < kProgressBytes)
            return;
        mScope = std::make_unique<MvCgatsReadProgress>(this);
        Send(0);
    }
    ~ReadProgress() override
    {
        if (mScope)
            Send(kProgressEnd);
    }
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;

    void SetProgress(double fraction) override
    {
        // The end is the destructor's: the rows read are not the whole opening yet.
        const int part = std::clamp(int(fraction * kProgressEnd), 0, kProgressEnd - 1);
        if (part >= mLast + kProgressStep)
            Send(part);
    }

private:
    void Send(int part)
    {
        mLast = part;
        mContext.Send({QvId::ReadProgress, mMain, uint64_t(part), 0, mName});
    }

    QvContext& mContext;
    uint64_t mMain;
    std::string mName;
    int mLast = 0;
    std::unique_ptr<MvCgatsReadProgress> mScope;
};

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

// A tool's result keeps the file's keywords; its COLOR_REP, where it has one, names the
// colour data the result holds ("CMYK_LAB", "LAB"), so that it matches the columns written.
void MatchColorRep(MvColorChart& chart)
{
    static const MvString kColorRep = "COLOR_REP";
    MvColorChartInfo& info = chart.GetInfo();
    if (!info.HasValue(kColorRep))
        return;
    std::string rep;
    for (const int typeClass : {int(MvColorType::DeviceClass), int(MvColorType::CIEClass)}) {
        const MvMatrix data = chart.GetDataSetByType(typeClass);
        if (data.GetCols() == 0)
            continue;
        std::string name = MvColors::GetColorTypeName(data.GetColorType()).c_str();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
        rep += (rep.empty() ? "" : "_") + name;
    }
    if (rep.empty())
        info.RemoveValue(kColorRep);
    else
        info.SetValue(kColorRep, rep.c_str());
}

class Editor : public QvProgram {
public:
    Editor()
    {
        // The image writers (Save As to TIFF, JPEG, PPM) and the PDF chart reader of the
        // stand-in's own copy of the library, once per process.
        static const bool modules = (MvRegisterHostModules(), true);
        (void)modules;
        mState.open = [this](const std::string& path, QvContext& c) {
            const size_t before = mState.sets.size();
            OpenFile(path, c);
            if (mState.sets.size() == before)
                return -1;
            RefillDataList(c);
            return static_cast<int>(before);
        };
        mState.add = [this](QvDataSet set, const std::string& entry, QvContext& c) {
            MatchColorRep(set.chart);
            Describe(set);
            set.madeByTool = true;
            set.unsaved = true;
            mState.sets.push_back(std::move(set));
            mState.chosen = static_cast<int>(mState.sets.size()) - 1;
            mHistory.push_back(entry);
            RefillDataList(c);
        };
        mState.change = [this](int index, const MvColorChart& chart, const std::string& entry, QvContext& c) {
            QvDataSet& set = mState.sets[size_t(index)];
            set.chart = chart;
            MatchColorRep(set.chart);
            set.unsaved = true;
            Describe(set);
            mHistory.push_back(entry);
            RefillDataList(c);
            SendPatches(c);
        };
        mParts.push_back(QvMakeComparison());
        mParts.push_back(QvMakeViewPages());
        mParts.push_back(QvMakeTools());
        mParts.push_back(QvMakeColorTools());
        mParts.push_back(QvMakeCorrectionTools());
        mParts.push_back(QvMakeFileTools());
        mParts.push_back(QvMakePrimaries());
    }

    uint64_t MainId() const override { return mState.main; }

    void Handle(const QvMessage& m, QvContext& c) override
    {
        if (m.id == QvId::PatchesFromImage || m.id == QvId::ToolClosed)
            mImageError.clear(); // the image went to the patches-from-image dialog
        if (HandleDialogs(m, c) || HandleExportChart(m, c) || HandleDataSetTools(m, c)
            || HandleCustomChart(m, c) || AskBeforeQuit(m, c))
            return;
        for (const auto& part : mParts)
            if (part->Handle(m, c, mState))
                return;
        switch (m.id) {
        case QvId::ShowSplash:
            c.Send({QvId::ShowSplash, 0, c.NewId(), 0, {}});
            break;
        case QvId::ShowMainWindow:
            mState.main = c.NewId();
            c.Send({QvId::ShowMainWindow, 0, mState.main, 0, {}});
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
            for (int32_t id : {QvId::Measure, QvId::ClearHistory})
                states.SetString(MvString::Format("%d", id), Supported(id) ? "1" : "0");
            for (int32_t id = QvId::AutomaticProcessing; id <= QvId::ExportLabAndDensity; ++id)
                states.SetString(MvString::Format("%d", id), Supported(id) ? "1" : "0");
            c.Send({QvId::ToolMenu, m.target, 0, 0, states.ToString().c_str()});
            break;
        }
        case QvId::ReferenceList:
            if (m.param == QvId::ToneValueTool || m.param == QvId::IccTransform) {
                // The ICC transformation's lists hold every installed profile; the tone
                // value dialog gets the empty list and opens on its aims.
                c.Send({QvId::ReferenceList, m.target, m.param, m.param2, {}});
                if (m.param == QvId::IccTransform)
                    for (const std::string& path : QvInstalledProfiles(0))
                        c.Send({QvId::ReferenceList, m.target, m.param, m.param2, path});
                c.Send({QvId::ReferenceListDone, m.target, m.param, m.param2, {}});
                break;
            }
            if (m.param == QvId::ProofEvaluate) {
                // The proof's reference profiles are those the data view offers the set.
                c.Send({QvId::ReferenceList, m.target, m.param, m.param2, {}});
                if (const QvDataSet* set = mState.Set(mState.ToolTarget()))
                    for (const std::string& entry : QvReferenceProfiles(QvChartDevice(set->chart), set->deviceSpace))
                        c.Send({QvId::ReferenceList, m.target, m.param, m.param2, entry});
                c.Send({QvId::ReferenceListDone, m.target, m.param, m.param2, {}});
            } else if (m.param == QvId::Report) {
                // No print standards: the empty list.
                c.Send({QvId::ReferenceList, m.target, m.param, 0, {}});
            }
            break;
        case QvId::Open:
            if (!AcceptImage(m, c))
                OpenFile(m.text, c);
            break;
        case QvId::RecentMenuOpened:
            SendRecentFiles(c);
            break;
        case QvId::OpenRecent: {
            const std::vector<std::string> recent = QvRecentFiles(c);
            if (m.param < recent.size())
                OpenFile(recent[m.param], c);
            break;
        }
        case QvId::PredefinedList:
            if (m.param == QvId::ChartAppend)
                SendPredefined(c);
            else if (m.param == QvId::ProofEvaluate)
                SendProofReferences(m, c);
            break;
        case QvId::ChartAppend:
            OpenPredefined(m, c);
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
        case QvId::ExportLab:
        case QvId::ExportXYZ:
        case QvId::ExportDensity:
            Export(m, c);
            break;
        case QvId::DeleteSets:
            Delete(m, c);
            break;
        case QvId::OpenFiles:
            if (!mImageError.empty())
                c.Send({QvId::ShowError, m.target, 0, 0, mImageError});
            mImageError.clear();
            RefillDataList(c);
            break;
        case QvId::CreateViewPanels:
            CreateView(c);
            break;
        case QvId::DataSelection:
            Select(m);
            break;
        case QvId::ChooseDataSet: {
            const int64_t index = static_cast<int32_t>(m.param2);
            mState.chosen = -1;
            if (index >= 0 && index < static_cast<int64_t>(mState.sets.size()))
                mState.chosen = static_cast<int>(index);
            for (size_t i = 0; mState.chosen < 0 && i < mState.sets.size(); ++i)
                if (mState.sets[i].name == m.text)
                    mState.chosen = static_cast<int>(i);
            SendSummary(c);
            TellSpectralData(c);
            SendChannels(c);
            SendPatches(c);
            RefreshParts(c);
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
            if (m.target == mState.view && mState.view != 0)
                mState.view = mState.panels = 0;
            break;
        default:
            break;
        }
    }

private:
    // 6 with an image that no chart reader reads: the patches-from-image launcher hands
    // its image over this way and builds its dialog on the answer 3 "true". A plain Open
    // of the image is followed by the list's refresh (5504), which then shows the chart
    // reader's error.
    bool AcceptImage(const QvMessage& m, QvContext& c)
    {
        MvFileSpec file;
        file.SetPath(MvString(m.text.c_str()));
        MvColorChart chart;
        std::string error;
        if (m.text.empty() || !IsPixMapFileType(file.GetFileType()) || QvReadChart(m.text, chart, error))
            return false;
        c.Send({QvId::SupportsCommand, m.target, 0, 0, "true"});
        mImageError = error;
        return true;
    }

    // The tool dialogs the front end opens for these commands; their Start does the tool's
    // work or says that it is not available.
    static bool IsToolCommand(int32_t command)
    {
        static constexpr int32_t kTools[] = {QvId::AutomaticProcessing, QvId::PatchLayout, QvId::CustomChart,
            QvId::PatchesFromImage, QvId::ExportChart, QvId::ExportCxFX4, QvId::EmbedCxFX4,
            QvId::ProofEvaluate, QvId::Redundancies, QvId::Correction, QvId::Smoothing, QvId::WhiteCorrection,
            QvId::Brightener, QvId::ToneValueTool, QvId::Rescale, QvId::ColorEditor, QvId::Average,
            QvId::Combine, QvId::IccTransform, QvId::CieConversion, QvId::BlackCorrection};
        return std::find(std::begin(kTools), std::end(kTools), command) != std::end(kTools);
    }

    // Open, and Save As, Delete and the tools while a data set is loaded.
    bool Supported(int32_t command) const
    {
        if (command == QvId::SaveAsCommand || command == QvId::DeleteSets || command == QvId::EditPrimaries
            || IsToolCommand(command))
            return !mState.sets.empty();
        if (command == QvId::ExportLab || command == QvId::ExportXYZ || command == QvId::ExportDensity ||
            command == QvId::ExportLabAndDensity)
            return mState.Set(mState.ToolTarget()) && QvCanExport(*mState.Set(mState.ToolTarget()), command);
        return command == QvId::OpenFiles;
    }

    // 5492 {Param = a row of the data list, Param2 4 when it is selected}; a row outside
    // the list (the -1 before dropped files are opened) changes nothing.
    void Select(const QvMessage& m)
    {
        constexpr uint64_t kSelectedBit = 4;
        const int64_t row = static_cast<int64_t>(m.param);
        if (!mState.Set(row))
            return;
        std::vector<int>& selected = mState.selected;
        const auto at = std::lower_bound(selected.begin(), selected.end(), static_cast<int>(row));
        const bool present = at != selected.end() && *at == row;
        if ((m.param2 & kSelectedBit) != 0 && !present)
            selected.insert(at, static_cast<int>(row));
        else if ((m.param2 & kSelectedBit) == 0 && present)
            selected.erase(at);
    }

    // The file types of the save dialogs by their tags.
    static std::string Wildcard(const std::string& tag)
    {
        if (tag == "sdwc")
            return "CGATS text (*.txt;*.it8)|*.txt;*.it8|CxF3 (*.cxf)|*.cxf|TIFF image (*.tif)|*.tif|"
                   "JPEG image (*.jpg)|*.jpg|PPM image (*.ppm)|*.ppm";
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
            if (index < 0 || index >= static_cast<int64_t>(mState.sets.size()) || path.IsEmpty())
                MV_RAISE(ArgErr, "no such data set or no file name");
            MvFileSpec file;
            file.SetPath(path);
            mState.sets[index].chart.WriteFile(file);
            mState.sets[index].unsaved = false;
            mState.sets[index].folder = file.GetFolder().c_str();
        } catch (const MvError& e) {
            c.Send({QvId::ShowError, m.target, 0, 0, e.GetMessage() ? e.GetMessage() : "the data set was not saved"});
        }
    }

    // 5512, 5513 {Param = data set, "Name = <quoted path>"} and 5514 {the same with
    // "AddLab"}: the set's colours written in the export's colour type.
    void Export(const QvMessage& m, QvContext& c)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const QvDataSet* set = mState.Set(static_cast<int32_t>(m.param));
        const std::string path = record.GetString("Name", MvString()).Unquote().c_str();
        const bool addLab = record.GetBool("AddLab", false);
        const int32_t command = m.id == QvId::ExportDensity && addLab ? int32_t(QvId::ExportLabAndDensity) : m.id;
        std::string error = "no such data set or no file name";
        if (!set || path.empty() || !QvExport(*set, command, path, addLab, error))
            c.Send({QvId::ShowError, m.target, 0, 0, error});
    }

    // 5520 {"DeleteFileNames = " the indexes, each after a blank}: those data sets leave.
    void Delete(const QvMessage& m, QvContext& c)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        MvArray<MvString> words;
        record.GetString("DeleteFileNames", MvString()).Tokenize(words, " ");
        std::vector<int> indexes;
        for (int i = 0; i < words.GetSize(); ++i)
            indexes.push_back(words[i].ToInt());
        std::sort(indexes.rbegin(), indexes.rend());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        for (int index : indexes)
            if (index >= 0 && index < static_cast<int>(mState.sets.size()))
                mState.sets.erase(mState.sets.begin() + index);
        mState.chosen = mState.sets.empty() ? -1 : static_cast<int>(mState.sets.size()) - 1;
        RefillDataList(c);
    }

    // The preferences, the diagnostic dialog and the history log window; false for every
    // other message. Each message handled here or below is kept for the message log.
    // The combine dialog's mode request, answered with every mode possible; the patch
    // layout dialog's request, answered with the chosen data set's patch count and a
    // near-square orientation; the CxF/X-4 export's request, with the chosen data set's
    // base name and spot inks. The tools' start messages are logged by HandleDialogs,
    // which runs first; the tools part answers those it carries out.
    bool HandleDataSetTools(const QvMessage& m, QvContext& c)
    {
        constexpr int kCombineModes = 3;
        if (m.id == QvId::SupportsCommand && m.param == QvId::Combine && m.text == "Modes") {
            for (int mode = 0; mode < kCombineModes; ++mode)
                c.Send({QvId::SupportsCommand, m.target, m.param, 1, std::to_string(mode)});
            return true;
        }
        if (m.id == QvId::CxFX4ExportInfo) {
            // Whether the set prints a black ramp, then its base name with the inks the
            // library makes of it.
            if (const QvDataSet* set = mState.Set(mState.ToolTarget())) {
                const MvCxFWriter::SpotInkChart inks = MvCxFWriter::MakeSpotInkChart(set->chart, true);
                MvDataBase record;
                record.SetBool("HasKGradient", inks.hasBlackRamp);
                QvAddSpotInks(
                    inks.chart, *record.OpenSubDataBase(MvFileSpec(set->name.c_str()).GetBaseName(), true));
                c.Send({QvId::CxFX4ExportInfo, m.target, 0, 0, record.ToString().c_str()});
            }
            return true;
        }
        if (m.id != QvId::PatchLayoutSize)
            return false;
        if (const QvDataSet* set = mState.Set(mState.ToolTarget())) {
            MvDataBase record;
            record.SetInt("Count", set->patches);
            record.SetInt("Orientation", 0);
            c.Send({QvId::PatchLayoutSize, m.target, 0, 0, record.ToString().c_str()});
        }
        return true;
    }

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

    // The main window's close (1101) and quit (12) while data sets hold unsaved changes:
    // a question first (No is the default), and the window closes only on Yes. The
    // question's answer may come before or after the quit that follows the close.
    bool AskBeforeQuit(const QvMessage& m, QvContext& c)
    {
        const bool close = m.id == QvId::CloseWindow && m.target == mState.main && mState.main != 0;
        const bool quit = m.id == QvId::Quit && m.target == 0;
        if (quit && mQuit != QuitState::None && mQuit != QuitState::Confirmed) {
            mQuitFollows = mQuit == QuitState::Asked;
            if (mQuit == QuitState::Declined)
                mQuit = QuitState::None;
            return true;
        }
        if (quit)
            mQuit = QuitState::None;
        if (!close || mQuit == QuitState::Confirmed)
            return false;
        std::vector<std::string> unsaved;
        for (const QvDataSet& set : mState.sets)
            if (set.unsaved)
                unsaved.push_back("\"" + set.name + "\"");
        if (unsaved.empty() || mQuit == QuitState::Asked)
            return !unsaved.empty();
        mQuit = QuitState::Asked;
        mQuitFollows = false;
        std::string names;
        for (size_t i = 0; i < unsaved.size(); ++i)
            names += (i == 0 ? "" : i + 1 == unsaved.size() ? " and " : ", ") + unsaved[i];
        const std::string question = unsaved.size() == 1
            ? "The data set " + names + " is changed and not saved. Quit anyway and lose its changes?"
            : "The data sets " + names + " are changed and not saved. Quit anyway and lose their changes?";
        c.Ask({QvId::AskYesNoDefaultNo, 0, 0, 0, question},
            [this](const QvMessage& answer, QvContext& context) {
                if (static_cast<int64_t>(answer.param) != 1) {
                    mQuit = mQuitFollows ? QuitState::None : QuitState::Declined;
                    return;
                }
                mQuit = QuitState::Confirmed;
                context.Send({QvId::CloseWindow, mState.main, 0, 0, {}});
                if (mQuitFollows)
                    context.Send({QvId::Quit, 0, 0, 0, {}});
            });
        return true;
    }

    // The history in the order things happened: each file opened, then every edit.
    const std::vector<std::string>& History() const { return mHistory; }

    std::string HistoryPage(int32_t index) const
    {
        const std::vector<std::string>& entries = History();
        std::string body;
        if (index >= 0 && index < static_cast<int32_t>(entries.size()))
            body = "<h3>History entry " + std::to_string(index) + "</h3><p>" + HtmlText(entries[size_t(index)]) + "</p>";
        return "<html><body>" + body + "</body></html>";
    }

    void OpenFile(const std::string& path, QvContext& c)
    {
        if (path.empty())
            return;
        QvDataSet set;
        std::string error;
        const size_t slash = path.find_last_of('/');
        bool read = false;
        {
            ReadProgress progress(c, mState.main, path, slash == std::string::npos ? path : path.substr(slash + 1));
            read = QvReadChart(path, set.chart, error);
        }
        if (!read) {
            c.Send({QvId::ShowError, 0, 0, 0, error});
            return;
        }
        QvRememberRecent(c, path);
        set.name = slash == std::string::npos ? path : path.substr(slash + 1);
        set.folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        mHistory.push_back("Open " + set.name);
        Describe(set);
        mState.sets.push_back(std::move(set));
        mState.chosen = static_cast<int>(mState.sets.size()) - 1;
    }

    // 4390 clears the "Open Recent" submenus; each 4391 goes to the top, so the oldest first.
    void SendRecentFiles(QvContext& c)
    {
        const std::vector<std::string> recent = QvRecentFiles(c);
        c.Send({QvId::ClearRecentMenu, mState.main, 0, 0, {}});
        for (size_t i = recent.size(); i-- > 0;)
            c.Send({QvId::RecentMenuEntry, mState.main, i, 0, recent[i]});
    }

    // The "Open Predefined" entries by file name; the main window picks by position from
    // the full paths under "DorvikAppend/ChartList".
    void SendPredefined(QvContext& c)
    {
        const std::vector<std::string> charts = QvPredefinedCharts();
        std::string list;
        for (const std::string& path : charts)
            list += (list.empty() ? "" : "\n") + path;
        c.SetStore(QvId::AppDataValue, "DorvikAppend/ChartList", list);
        c.Send({QvId::PredefinedList, mState.main, QvSigned(-1), QvId::ChartAppend, {}});
        for (size_t i = 0; i < charts.size(); ++i)
            c.Send({QvId::PredefinedList, mState.main, i, QvId::ChartAppend,
                charts[i].substr(charts[i].find_last_of('/') + 1)});
    }

    // 5574 {Param 5519}: the proof's reference data sets, as the data view's comparison
    // offers them: every open set but the one the tools work on, keyed by its index.
    void SendProofReferences(const QvMessage& m, QvContext& c)
    {
        const int target = mState.ToolTarget();
        for (size_t i = 0; i < mState.sets.size(); ++i)
            if (static_cast<int>(i) != target)
                c.Send({QvId::PredefinedList, m.target, i, QvId::ProofEvaluate, mState.sets[i].name});
    }

    // 5505 {"ChartName = <quoted path>"}: that chart opened and listed.
    void OpenPredefined(const QvMessage& m, QvContext& c)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const MvString path = record.GetString("ChartName", MvString());
        const std::vector<std::string> charts = QvPredefinedCharts();
        if (std::find(charts.begin(), charts.end(), std::string(path.c_str())) == charts.end()) {
            c.SendText({QvId::ShowError, mState.main, 0, 0, "%1 is not a predefined chart."}, {path.c_str()});
            return;
        }
        OpenFile(path.c_str(), c);
        RefillDataList(c);
    }

    static void Describe(QvDataSet& set)
    {
        set.patches = QvPatchCount(set.chart);
        set.deviceSpace = TypeName(set.chart.GetDataSetByType(MvColorType::DeviceClass));
        set.cieSpace = TypeName(set.chart.GetDataSetByType(MvColorType::CIEClass));
        set.spectra = ChartSpectra(set.chart);
    }

    void RefillDataList(QvContext& c)
    {
        // The window selects the row sent as the last one and reports no selection while
        // it refills.
        mState.selected.clear();
        if (!mState.sets.empty())
            mState.selected.push_back(static_cast<int>(mState.sets.size()) - 1);
        c.Send({QvId::DataList, mState.main, QvSigned(-1), 0, {}});
        for (size_t i = 0; i < mState.sets.size(); ++i) {
            const QvDataSet& set = mState.sets[i];
            MvDataBase row;
            row.SetInt("Index", static_cast<int>(i));
            row.SetString("File", set.name.c_str());
            row.SetInt("Patches", set.patches);
            row.SetString("DCS", set.deviceSpace.c_str());
            row.SetString("CIE", set.cieSpace.c_str());
            if (!set.folder.empty())
                row.SetString("Folder", set.folder.c_str());
            const bool last = i + 1 == mState.sets.size();
            c.Send({QvId::DataList, mState.main, i, last ? 1u : 0u, row.ToString().c_str()});
        }
        c.Send({QvId::DataList, mState.main, 0, 0, {}});
        c.Send({QvId::HistoryList, mState.main, QvSigned(-1), 0, {}});
        const std::vector<std::string>& history = History();
        for (size_t i = 0; i < history.size(); ++i)
            c.Send({QvId::HistoryList, mState.main, i, 0, history[i]});
        if (!history.empty())
            c.Send({QvId::HistorySelect, mState.main, history.size() - 1, 0, {}});
        // An open view follows sets opened, deleted or renamed and shows the chosen set;
        // an edit of a set keeps the view as it is.
        if (mState.view != 0 && mState.panels != 0 && mViewNames != SetNames()) {
            SendViewChoice(c);
            ShowChosen(c);
        }
        RefreshParts(c);
    }

    std::vector<std::string> SetNames() const
    {
        std::vector<std::string> names;
        for (const QvDataSet& set : mState.sets)
            names.push_back(set.name);
        return names;
    }

    void RefreshParts(QvContext& c)
    {
        for (const auto& part : mParts)
            part->Refresh(c, mState);
    }

    // The history entry the main window selects: the last one.
    int64_t HistoryKey() const { return mHistory.empty() ? 0 : static_cast<int64_t>(mHistory.size()) - 1; }

    // The view's data-set choice: every set, keyed (the history entry selected when it is
    // sent, its index), the key the main window's data list activation sends back.
    void SendViewChoice(QvContext& c)
    {
        mViewNames = SetNames();
        c.Send({QvId::DataSetList, mState.view, QvSigned(-1), 0, {}});
        for (size_t i = 0; i < mState.sets.size(); ++i)
            c.Send({QvId::DataSetList, mState.view, QvSigned(HistoryKey()), i, mState.sets[i].name});
        c.Send({QvId::DataSetList, mState.view, QvSigned(-2), 0, {}});
    }

    void CreateView(QvContext& c)
    {
        mState.view = c.NewId();
        c.Send({QvId::CreateView, mState.main, mState.view, 0, {}});
        SendViewChoice(c);
        mState.panels = c.NewId();
        c.Send({QvId::CreateViewPanels, mState.view, mState.panels, 0, {}});
        mToldSpectral = false;
        ShowChosen(c);
        RefreshParts(c);
    }

    // The view shows the chosen set: it learns it by name (Param 0: no spectral data) and
    // its summary, and its panels get the patches.
    void ShowChosen(QvContext& c)
    {
        const QvDataSet* set = mState.Chosen();
        if (set == nullptr)
            return;
        c.Send({QvId::ChooseDataSet, mState.view, 0, 0, set->name});
        SendSummary(c);
        TellSpectralData(c);
        SendChannels(c);
        SendPatches(c);
    }

    // The 2D page's info line: the chosen set's summary.
    void SendSummary(QvContext& c)
    {
        if (const QvDataSet* set = mState.Chosen(); set && mState.view != 0)
            c.Send({QvId::ColorSetInfo, mState.view, 0, 0,
                set->name + ": " + std::to_string(set->patches) + " patches, " + set->deviceSpace + ", "
                    + set->cieSpace});
    }

    void SendPatches(QvContext& c)
    {
        if (mState.chosen < 0 || mState.chosen >= static_cast<int>(mState.sets.size()) || mState.panels == 0)
            return;
        QvDataSet& set = mState.sets[mState.chosen];
        const MvMatrix lab = QvChartLab(set.chart);
        const int64_t layout = QvLayoutParam(set.chart, lab.GetCols());
        c.Send({QvId::ColorSetData, mState.panels, QvSigned(layout), 0, QvPatchHex(lab)});
    }

    // The export chart dialog: its set-up (5542 {Param 5509}) with the chosen data set's
    // base name, the CGATS wildcard beside the dialog's image types and its device colour type; every
    // recalculation (5595) with the sizes the dialog reported last (5596 {Param2 1}) and
    // the pages the library lays the set out on; each preview (5598) the page drawn by
    // the library. The export itself (5509) is the file tools'.
    bool HandleExportChart(const QvMessage& m, QvContext& c)
    {
        static constexpr const char* kSizeKeys[] = {"ChartWidth", "ChartHeight", "PatchWidth", "PatchHeight",
            "LeftMargin", "RightMargin", "TopMargin", "BottomMargin"};
        const QvDataSet* set = mState.Set(mState.ToolTarget());
        switch (m.id) {
        case QvId::ToolSetup: {
            if (m.param != QvId::ExportChart)
                return false;
            MvDataBase record;
            std::string name;
            uint64_t type = 0;
            if (set) {
                name = set->name.substr(0, set->name.find_last_of('.'));
                const MvMatrix device = QvChartDevice(set->chart);
                if (device.GetCols() > 0)
                    type = static_cast<uint32_t>(device.GetColorType());
            }
            record.SetString("Filename", name.c_str());
            record.SetString("Wildcard", "CGATS text (*.txt)|*.txt");
            c.Send({QvId::ToolSetup, m.target, type, 0, record.ToString().c_str()});
            return true;
        }
        case QvId::ChartPresets:
            if (m.param2 == 1) {
                MvDataBase changes;
                try {
                    changes.Parse(MvString(m.text.c_str()));
                } catch (const MvError&) {
                    return true;
                }
                for (int i = 0; i < changes.GetCount(); ++i)
                    mExportLayout.SetString(changes.GetKeyAt(i), changes.GetValueAt(i));
            }
            return true;
        case QvId::ChartSizes: {
            MvDataBase reply;
            for (const char* key : kSizeKeys)
                if (mExportLayout.Exists(key))
                    reply.SetString(key, mExportLayout.GetString(key, MvString()));
            int pages = -1;
            const char* error = kQvNoPatchFits;
            try {
                const MvMatrix device = set ? QvChartDevice(set->chart) : MvMatrix();
                pages = MvChartLayout::FromRecord(mExportLayout, kQvChartResolution).PageCount(device.GetCols());
                if (device.GetCols() == 0)
                    pages = 1; // nothing to lay out: the dialog's own page
                if (pages == 0)
                    pages = -1;
            } catch (const MvError&) {
                error = "The chart layout holds a size that is no length.";
            }
            reply.SetInt("Pages", pages);
            if (pages == -1)
                reply.SetString("ErrStr", error);
            c.Send({QvId::ChartSizes, m.target, 0, 0, reply.ToString().c_str()});
            return true;
        }
        case QvId::ChartPreview:
            Preview(m, c, set);
            return true;
        default:
            return false;
        }
    }

    // 5598 {"Sizes", "Params"}: the page of the layout in Params drawn at the size asked
    // for; the answer names the library's buffer, kept until the next preview.
    void Preview(const QvMessage& m, QvContext& c, const QvDataSet* set)
    {
        MvDataBase request, sizes, layoutRecord;
        if (!QvParseRecord(m.text, request)
            || !QvParseRecord(request.GetString("Sizes", MvString()).c_str(), sizes)
            || !QvParseRecord(request.GetString("Params", MvString()).c_str(), layoutRecord))
            return;
        for (int i = 0; i < layoutRecord.GetCount(); ++i)
            mExportLayout.SetString(layoutRecord.GetKeyAt(i), layoutRecord.GetValueAt(i));
        const int width = static_cast<int>(sizes.GetInt("Width", 0));
        const int height = static_cast<int>(sizes.GetInt("Height", 0));
        const MvMatrix device = set ? QvChartDevice(set->chart) : MvMatrix();
        try {
            if (width < 1 || height < 1 || width > MvChartPreview::kMaxSide || height > MvChartPreview::kMaxSide
                || device.GetCols() == 0)
                MV_RAISE(ArgErr, "no preview of that size or without device values");
            const MvChartLayout layout = MvChartLayout::FromRecord(layoutRecord, kQvChartResolution);
            const int page = static_cast<int>(layoutRecord.GetInt("PageIndex", 0));
            mPreviewPixels = layout.RenderPreview(device, page, width, height);
            c.Send({QvId::ChartPreview, m.target, 1, 0,
                MvChartPreview::MakeAnswer(width, height, mPreviewPixels).c_str()});
        } catch (const MvError&) {
            // The page count of 5595 says why; the animation stops on an empty page.
            mPreviewPixels.clear();
            c.Send({QvId::ChartPreview, m.target, 1, 0, {}});
        }
    }

    // The custom chart dialog: its set-up (5542 {Param 5506}) answered with an empty text,
    // so the user's stored settings apply, and the colour list (5600) with no groups. The
    // chart itself (5506) is the tools' (not available: the library builds no charts).
    bool HandleCustomChart(const QvMessage& m, QvContext& c)
    {
        switch (m.id) {
        case QvId::ToolSetup:
            if (m.param != QvId::CustomChart)
                return false;
            c.Send({QvId::ToolSetup, m.target, 0, 0, {}});
            return true;
        case QvId::ColorGroups:
            c.Send({QvId::ColorGroups, m.target, 0, 0, {}});
            return true;
        default:
            return false;
        }
    }

    // The view's spectrum entries and the panels' spectrum follow the chosen set; a set
    // without spectra says so only after one with them.
    // 5569 to the view: the chosen set's device channels by name, every one ticked.
    void SendChannels(QvContext& c)
    {
        const QvDataSet* set = mState.Chosen();
        if (mState.view == 0 || !set)
            return;
        const MvArray<MvString> names = MvColorChart::GetChannelNames(set->chart, kMvChannelNamesInvent);
        std::string text;
        const int count = std::min(names.GetSize(), kViewChannelBoxes);
        for (int i = 0; i < count; ++i)
            text += (i ? "\t" : "") + std::string(names[i].c_str());
        c.Send({QvId::ViewOptions, mState.view, 0, (uint64_t(1) << count) - 1, text});
    }

    void TellSpectralData(QvContext& c)
    {
        const QvDataSet* set = mState.Chosen();
        const bool spectral = set && set->spectra.GetCols() > 0;
        if (mState.view == 0 || (!spectral && !mToldSpectral))
            return;
        const char* flag = spectral ? "true" : "false";
        c.Send({QvId::SupportsCommand, mState.view, QvId::SpectrumData, 0, flag});
        if (mState.panels != 0)
            c.Send({QvId::SupportsCommand, mState.panels, QvId::SpectrumWindow, 0, flag});
        mToldSpectral = spectral;
    }

    // Param2 9 asks for the spectrum window and the patch's spectrum; Param2 3 with an
    // empty text for the patch's colour values to edit (a non-empty text is the edited
    // result and gets no answer, which would open the dialog again), and so does the
    // view's double click on a patch (Param2 2; the 3D panel's own copy of it, addressed
    // to the panels, would open the dialog twice); 3 to 8 change the chosen set.
    void PatchCommand(const QvMessage& m, QvContext& c)
    {
        const QvDataSet* set = mState.Chosen();
        const int32_t patch = static_cast<int32_t>(m.param);
        if (!set || patch >= set->patches || (patch < 0 && m.param2 != kPaste))
            return;
        if ((m.param2 == 3 && !m.text.empty()) || (m.param2 >= 4 && m.param2 <= kPaste)) {
            EditPatch(m, c);
            return;
        }
        if (m.param2 == 9 && patch < set->spectra.GetCols()) {
            if (mSpectrum == 0)
                mSpectrum = c.NewId();
            const int cols = set->spectra.GetCols();
            const double* values = set->spectra.GetData();
            std::string spectrum;
            for (int band = 0; band < kSpectrumBands; ++band) {
                if (band > 0)
                    spectrum += ' ';
                QvAppendNumber(spectrum, values[int64_t(band) * cols + patch], -1);
            }
            MvDataBase record;
            record.SetString("Spectrum", spectrum.c_str());
            record.SetString("PatchId",
                set->chart.GetPatchField(MvPatchField::SampleId, patch, MvString::Format("%d", patch + 1)));
            c.Send({QvId::SpectrumWindow, m.target, mSpectrum, 0, {}});
            c.Send({QvId::SpectrumData, mSpectrum, m.param, 0, record.ToString().c_str()});
        } else if ((m.param2 == 3 && m.text.empty())
            || (m.param2 == kDoubleClick && m.target == mState.view)) {
            const MvMatrix lab = QvChartLab(set->chart);
            if (lab.GetCols() == 0) {
                c.SendText(
                    {QvId::ShowInfo, mState.main, 0, 0, "%1 holds no colour values to edit."}, {set->name});
                return;
            }
            if (patch >= lab.GetCols() || lab.GetRows() < 3)
                return;
            std::string text;
            for (int k = 0; k < 3; ++k) {
                if (k > 0)
                    text += ' ';
                QvAppendNumber(text, lab.GetData()[int64_t(k) * lab.GetCols() + patch], 2);
            }
            c.Send({QvId::PatchCommand, m.target, m.param, kEdit, text});
        }
    }

    static constexpr uint64_t kDoubleClick = 2;
    static constexpr uint64_t kEdit = 3;
    static constexpr uint64_t kDelete = 4;
    static constexpr uint64_t kAdd = 5;
    static constexpr uint64_t kCut = 6;
    static constexpr uint64_t kCopy = 7;
    static constexpr uint64_t kPaste = 8;

    // An edit of the chosen set: the main window's list and history, the view's patches
    // and the comparison follow.
    void EditPatch(const QvMessage& m, QvContext& c)
    {
        QvDataSet& set = mState.sets[size_t(mState.chosen)];
        const int patch = static_cast<int32_t>(m.param);
        const std::string label = patch >= 0
            ? std::string(set.chart.GetPatchField(MvPatchField::SampleId, patch, MvString::Format("%d", patch + 1)).c_str())
            : std::string();
        std::string entry;
        // The box's text and its arguments when the edit is refused.
        std::string error;
        std::vector<std::string> args;
        switch (m.param2) {
        case 3: {
            std::string reason;
            if (QvSetPatchLab(set, patch, m.text, reason)) {
                entry = "Edit patch " + label + " of " + set.name + ": L*a*b* " + m.text;
            } else {
                error = "The colour values %1 were not taken: %2";
                args = {m.text, reason};
            }
            break;
        }
        case kDelete:
            QvRemovePatch(set, patch);
            entry = "Delete patch " + label + " of " + set.name;
            break;
        case kAdd:
            QvInsertPatch(set, patch + 1, QvCopyPatch(set, patch));
            entry = "Add a copy of patch " + label + " to " + set.name;
            break;
        case kCut:
        case kCopy:
            mClipboard = QvCopyPatch(set, patch);
            mHasClipboard = true;
            if (m.param2 == kCopy)
                return;
            QvRemovePatch(set, patch);
            entry = "Cut patch " + label + " of " + set.name;
            break;
        case kPaste:
            if (!mHasClipboard) {
                error = "Nothing was copied: paste is not available.";
            } else if (!QvInsertPatch(set, patch < 0 ? set.patches : patch + 1, mClipboard)) {
                error = "The copied patch does not fit %1: paste is not available.";
                args = {set.name};
            } else {
                entry = "Paste a patch into " + set.name;
            }
            break;
        default:
            return;
        }
        if (entry.empty()) {
            c.SendText({QvId::ShowError, mState.main, 0, 0, error}, args);
            return;
        }
        Describe(set);
        set.unsaved = true;
        mHistory.push_back(entry);
        RefillDataList(c);
        SendPatches(c);
    }

    static constexpr size_t kMessageLogSize = 100;
    static constexpr uint64_t kMessageLogReport = 1;

    QvEditorState mState;
    std::vector<std::string> mViewNames; // the sets the view's choice lists
    std::vector<std::unique_ptr<QvWindowPart>> mParts;
    std::vector<std::string> mHistory; // the history's entries, oldest first
    enum class QuitState { None, Asked, Declined, Confirmed };
    QuitState mQuit = QuitState::None;
    bool mQuitFollows = false; // the quit (12) after the close came while the question was open
    QvPatchCopy mClipboard;
    bool mHasClipboard = false;
    MvDataBase mExportLayout; // the export chart dialog's layout as it last reported it
    std::vector<uint8_t> mPreviewPixels; // the last preview's RGB bytes, which its answer names
    std::deque<std::string> mMessageLog; // the last messages handled, oldest first
    uint64_t mSpectrum = 0; // the spectrum window's comm id once asked for
    bool mToldSpectral = false; // the view was last told the set has spectra
    std::string mImageError; // the chart reader's error of an image handed over by 6
};

} // namespace

std::unique_ptr<QvProgram> QvMakeEditor()
{
    return std::make_unique<Editor>();
}
