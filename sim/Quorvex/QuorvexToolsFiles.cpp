// The data editor's tools that write a file in the default mode: the CxF/X-4 export of
// the chosen data set with the library's CxF writer, and the chart export with the
// library's chart writers.
#include <string>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvPixMap/MvChartLayout.h"
#include "MvPixMap/MvPixMapModules.h"
#include "MvPixMap/MvPixMapTools.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexEditor.h"
#include "QuorvexTools.h"

namespace {

// The spot ink keys of the export record, with the chart keywords the CxF writer reads
// them from; the ink's name stays the chart's own, which its patches refer to.
struct SpotInkKey {
    const char* key;
    int code;
};
constexpr SpotInkKey kSpotInkKeys[] = {
    {"InventoryID", MvChartKey::SpotInkInventoryId},
    {"SubstrateName", MvChartKey::SpotInkSubstrateName},
    {"SubstrateType", MvChartKey::SpotInkSubstrateType},
    {"PrintProcess", MvChartKey::SpotInkPrintProcess},
    {"SurfaceFinish", MvChartKey::SpotInkSurfaceFinish},
};

class FileTools : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (m.id == QvId::ExportCxFX4)
            ExportCxFX4(m, c, s);
        else if (m.id == QvId::ExportChart)
            ExportChart(m, c, s);
        else
            return false;
        return true;
    }
    void Refresh(QvContext&, QvEditorState&) override { }

private:
    // 5509 {the layout keys, "Dst"}: the chosen set's device colours laid out on pages as
    // the layout keys give, each page an image of the destination's type (TIFF keeps
    // CMYK) beside a reference file of the set's data; or, for CGATS text, the set itself.
    // The library writes no PDF pages.
    static void ExportChart(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        const int index = s.ToolTarget();
        const QvDataSet* set = s.Set(index);
        if (!set)
            return refuse("The chart export needs an open data set.");
        const MvString path = record.GetString("Dst", MvString()).Unquote();
        if (path.IsEmpty())
            return refuse("The chart export needs the name of the file to write.");
        MvFileSpec file;
        file.SetPath(path);
        if (file.GetExtension().CompareNoCase("pdf") == 0)
            return refuse("Exporting a chart as a PDF document is not available in this version: the library "
                          "writes no PDF pages; choose TIFF pages instead.");
        try {
            if (!IsPixMapFileType(file.GetFileType())) {
                set->chart.WriteFile(file);
                c.Send({QvId::ToolProgress, m.target, kQvGaugeRange, 0, {}});
                return;
            }
            const MvMatrix device = QvChartDevice(set->chart);
            if (device.GetCols() == 0)
                return refuse("The chart export needs the device values of %1.", {set->name});
            const MvChartLayout layout = MvChartLayout::FromRecord(record, kQvChartResolution);
            const int pages = layout.PageCount(device.GetCols());
            if (pages == 0)
                return refuse(kQvNoPatchFits);
            for (int page = 0; page < pages; ++page) {
                MvFileSpec pageFile = file;
                if (page > 0)
                    pageFile.SetPath(
                        file.GetFolder() + file.GetBaseName() + MvString::Format("-%d.", page + 1) + file.GetExtension());
                MvObjectPtr<MvPixMap> map;
                map.Adopt(CreatePixMapForFile(pageFile));
                auto* raster = dynamic_cast<MvRasterPixMap*>(map.Get());
                if (!raster)
                    return refuse("The chart export cannot write images of the type of %1.", {file.GetFileName().c_str()});
                layout.RenderPage(*raster, device, page);
                raster->Save(pageFile, nullptr);
                c.Send({QvId::ToolProgress, m.target, uint64_t(kQvGaugeRange * (page + 1) / pages), 0, {}});
            }
            // The measurements that belong to the printed patches.
            MvFileSpec reference;
            reference.SetPath(file.GetFolder() + file.GetBaseName() + "-Reference.txt");
            set->chart.WriteFile(reference);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The chart was not exported.");
        }
    }

    // 5516 {"Name", "SpotInkInfo[i]", "RemoveRedundantPatches", "IncludeKGradient"}: the
    // chosen set, its redundant patches combined and removed when asked, as the library
    // makes it into spot-ink data, with the spot inks' descriptions, written to the quoted
    // path. The set itself stays as it is.
    static void ExportCxFX4(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        const int index = s.ToolTarget();
        const QvDataSet* set = s.Set(index);
        if (!set)
            return refuse("The CxF/X-4 export needs an open data set.");
        const MvString path = record.GetString("Name", MvString()).Unquote();
        if (path.IsEmpty())
            return refuse("The CxF/X-4 export needs the name of the file to write.");
        try {
            MvColorChart combined = set->chart;
            if (record.GetBool("RemoveRedundantPatches", false))
                QvCombineRedundancies(combined, 0, true);
            MvCxFWriter::SpotInkChart made
                = MvCxFWriter::MakeSpotInkChart(combined, record.GetBool("IncludeKGradient", false));
            MvColorChart& chart = made.chart;
            // Each panel describes the chart's ink of its name, or without a name the ink at
            // the panel's place.
            MvColorChartInfo& info = chart.GetInfo();
            const int inks = info.GetKeywordInt(MvChartKey::SpotInkCount, 0);
            for (int i = 0; record.Exists(MvString::Format("SpotInkInfo[%d]", i)); ++i) {
                MvDataBase ink;
                if (!QvParseRecord(
                        record.GetString(MvString::Format("SpotInkInfo[%d]", i), MvString()).c_str(), ink))
                    continue;
                const MvString name = ink.GetString("Name", MvString());
                int k = name.IsEmpty() && i < inks ? i : -1;
                for (int j = 0; j < inks && k < 0; ++j)
                    if (info.GetIndexedKeyword(MvChartKey::SpotId, j) == name)
                        k = j;
                if (k < 0 && name.IsEmpty())
                    continue;
                if (k < 0)
                    return refuse("%1 has no spot ink %2.", {set->name, name.c_str()});
                // An empty field keeps what the chart says of the ink.
                for (const SpotInkKey& key : kSpotInkKeys)
                    if (!ink.GetString(key.key, MvString()).IsEmpty())
                        info.SetIndexedKeyword(key.code, k, ink.GetString(key.key, MvString()));
            }
            MvFileSpec file;
            file.SetPath(path);
            MvCxFWriter writer(chart);
            writer.WriteFile(file);
            c.Send({QvId::ToolProgress, m.target, kQvGaugeRange, 0, {}});
            if (made.leftOut > 0)
                c.SendText({QvId::ShowInfo, m.target, 0, 0,
                               "%1 patches characterise no single ink (they overprint inks, or are black's "
                               "tints without the K gradient) and are not in the CxF/X-4 file."},
                    {std::to_string(made.leftOut)});
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The CxF/X-4 file was not written.");
        }
    }
};

} // namespace

void QvAddSpotInks(const MvColorChart& chart, MvDataBase& inks)
{
    const MvColorChartInfo& info = chart.GetInfo();
    const int count = info.GetKeywordInt(MvChartKey::SpotInkCount, 0);
    int listed = 0;
    for (int k = 0; k < count; ++k) {
        const MvString name = info.GetIndexedKeyword(MvChartKey::SpotId, k);
        if (name.IsEmpty())
            continue;
        MvDataBase* ink = inks.OpenSubDataBase(MvString::Format("%d", listed++), true);
        ink->SetString("InventoryID", info.GetIndexedKeyword(MvChartKey::SpotInkInventoryId, k));
        ink->SetString("Name", name);
        for (const SpotInkKey& key : kSpotInkKeys)
            if (key.code != MvChartKey::SpotInkInventoryId)
                ink->SetString(key.key, info.GetIndexedKeyword(key.code, k));
    }
}

std::unique_ptr<QvWindowPart> QvMakeFileTools()
{
    return std::make_unique<FileTools>();
}
