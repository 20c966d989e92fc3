// The data editor's correction tools in the default mode: the white and black correction,
// the rescale onto a reference chart and the black correction of a set's measurements
// with the library's XYZ transforms that move a black and white point onto others.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvXYZTrafo.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexEditor.h"
#include "QuorvexFiles.h"
#include "QuorvexProfiles.h"
#include "QuorvexTools.h"

namespace {

// The library's default white and black of measured colours: the white of the largest
// X + Y + Z, the black of the smallest L* + C*/2 relative to it.
constexpr int kBlackAndWhiteMethods = 0;

// The white and black correction's methods by the dialog's index: the library's black
// compensation (a linear map between the neutralised black points, the measured blacks
// taking over near black), the linear scaling of each XYZ channel between black and
// white, and the white alone by XYZ scaling.
enum WhiteMethod { kWhiteDefault = 0, kWhiteIso13655 = 1, kWhiteRelative = 2 };
const char* const kWhiteMethodNames[] = {"default method", "ISO 13655", "relative colorimetric"};

// The dialog's colour model: Lab, or LCh for anything else.
int PointSpace(int64_t code)
{
    return code == MvColorType::Lab ? MvColorType::Lab : MvColorType::LCh;
}

const QvDataSet* ChosenSet(const QvEditorState& s, int& index)
{
    index = s.ToolTarget();
    return s.Set(index);
}

// The library's white and black of the set's measurements, as XYZ; false without two
// measured patches or for measurements the library does not take to XYZ.
bool MeasuredPoints(const QvDataSet& set, MvVector& black, MvVector& white)
{
    const MvMatrix measured = set.chart.GetDataSetByType(MvColorType::CIEClass);
    if (measured.GetCols() < 2)
        return false;
    try {
        FindBlackAndWhite(
            ColorConvert(MvColorType::XYZ, measured), black, white, kBlackAndWhiteMethods, nullptr, nullptr);
    } catch (const MvError&) {
        return false;
    }
    return black.GetDim() == 3 && white.GetDim() == 3;
}

// The chosen set's colorimetric data sets through the transform, spectra and device values
// as they are; every new data set first, so that an error changes nothing.
void ApplyToMeasurements(
    MvTrafo& trafo, const QvMessage& m, QvContext& c, QvEditorState& s, int index, const std::string& entry)
{
    const QvDataSet& set = s.sets[size_t(index)];
    const int count = set.chart.GetDataSetCount();
    const MvColorChart fresh = set.chart.WithChangedDataSets([&](int d, MvMatrix& data) {
        if (MvColors::IsCIEColorType(data.GetColorType()))
            data = ColorConvert(data.GetColorType(), trafo.ApplyMatrix(data));
        c.Send({QvId::ToolProgress, m.target, uint64_t(kQvGaugeRange * (d + 1) / count), 0, {}});
    });
    s.change(index, fresh, entry, c);
}

class CorrectionTools : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (m.id == QvId::BlackCorrection)
            CorrectBlack(m, c, s);
        else if (m.id == QvId::WhitePoints)
            SendPoints(m, c, s);
        else if (m.id == QvId::WhiteCorrection)
            CorrectWhite(m, c, s);
        else if (m.id == QvId::PredefinedList && m.param == QvId::Rescale)
            SendRescaleCharts(m, c);
        else if (m.id == QvId::ReferenceList && m.param == QvId::Rescale)
            SendRescaleProfiles(m, c);
        else if (m.id == QvId::Rescale)
            Rescale(m, c, s);
        else
            return false;
        return true;
    }
    void Refresh(QvContext&, QvEditorState&) override { }

private:
    // 5544 {Param = the colour model}: the chosen set's measured white and black in that
    // model as the panels' originals; the edited values those the dialog sent with its
    // text, else the measured ones. No answer without a set with measurements.
    static void SendPoints(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        int index = -1;
        const QvDataSet* set = ChosenSet(s, index);
        MvVector black, white;
        if (!set || !MeasuredPoints(*set, black, white))
            return;
        MvDataBase edited;
        if (!m.text.empty() && !QvParseRecord(m.text, edited))
            return;
        const int space = PointSpace(static_cast<int64_t>(m.param));
        MvDataBase reply;
        struct Point {
            const char* name;
            const MvVector* measured;
            int32_t patch, editedPatch;
        };
        const Point points[] = {{"White", &white, QvId::WhitePatch, QvId::EditedWhitePatch},
            {"Black", &black, QvId::BlackPatch, QvId::EditedBlackPatch}};
        std::vector<QvMessage> patches;
        for (const Point& point : points) {
            const MvString original = ColorConvert(space, *point.measured).ToString("%.2f ");
            const MvString key = MvString(point.name) + "/Edited";
            const MvString target = edited.GetString(key, original);
            reply.SetString(MvString(point.name) + "/Original", original);
            reply.SetString(key, target);
            // The swatches: the measured colour, the edited one as its second colour and
            // on the pipette.
            const MvVector typed = MvColors::ColorFromString(space, target, false);
            const MvVector& shown = typed.GetDim() == 3 ? typed : *point.measured;
            const std::array<int, 3> rgb = MvColors::RGBBytes(ColorConvert(MvColorType::RGB, shown));
            reply.SetString(MvString(point.name) + "/RGB", MvString::Format("%d %d %d", rgb[0], rgb[1], rgb[2]));
            patches.push_back({point.patch, m.target, 0, 0, QvPatchHex(PatchLab(*point.measured))});
            patches.push_back({point.editedPatch, m.target, 0, 0, QvPatchHex(PatchLab(shown))});
        }
        c.Send({QvId::WhitePoints, m.target, m.param, 0, reply.ToString().c_str()});
        for (const QvMessage& patch : patches)
            c.Send(patch);
    }

    // One colour as the one patch of a Lab matrix.
    static MvMatrix PatchLab(const MvVector& colour) { return MvMatrix(ColorConvert(MvColorType::Lab, colour)); }

    // 5524 {"WhiteMode", "WhiteColorSpace", "WhiteColor", "BlackColor"}: the chosen set's
    // measured white (and black, but for the relative colorimetric method) moved onto the
    // edited ones by the method's transform.
    static void CorrectWhite(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        const int method = record.GetInt("WhiteMode", kWhiteDefault);
        if (method < kWhiteDefault || method > kWhiteRelative)
            return refuse("This white and black correction method is not available in this version.");
        int index = -1;
        const QvDataSet* set = ChosenSet(s, index);
        if (!set)
            return refuse("The white and black correction needs an open data set.");
        MvVector black, white;
        if (!MeasuredPoints(*set, black, white))
            return refuse("The white and black correction needs the colorimetric data of %1.", {set->name});
        const int space = PointSpace(record.GetInt("WhiteColorSpace", 0));
        // The edited point as XYZ; empty when its text does not hold three finite numbers.
        auto target = [&](const char* key) {
            MvVector value;
            value.FromString(record.GetString(key, MvString()));
            if (value.GetDim() != 3 || !std::isfinite(value[0]) || !std::isfinite(value[1])
                || !std::isfinite(value[2]))
                return MvVector();
            value.SetColorType(space);
            return ColorConvert(MvColorType::XYZ, value);
        };
        const MvVector dstWhite = target("WhiteColor");
        const MvVector dstBlack = method == kWhiteRelative ? black : target("BlackColor");
        if (dstWhite.GetDim() != 3 || dstBlack.GetDim() != 3)
            return refuse("The target white and black need three numbers each in the colour model.");
        if (!(dstWhite[1] > dstBlack[1]))
            return refuse("The target white must be lighter than the target black.");
        try {
            MvObjectPtr<MvTrafo> trafo;
            if (method == kWhiteRelative) {
                trafo.Adopt(new MvWhiteXYZTrafo(white, dstWhite, 0));
            } else {
                MvXYZTrafo* points = method == kWhiteIso13655 ? new MvXYZTrafo : new MvBlackCompensationTrafo;
                trafo.Adopt(points);
                points->SetBlackWhitePoints(black, white, dstBlack, dstWhite);
            }
            ApplyToMeasurements(*trafo, m, c, s, index,
                "White and black correction of " + set->name + ": " + kWhiteMethodNames[method]);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The white and black correction failed.");
        }
    }

    // 5574 {Param 5527}: the charts of Open Predefined by file name, the references a set
    // is rescaled onto.
    static void SendRescaleCharts(const QvMessage& m, QvContext& c)
    {
        c.Send({QvId::PredefinedList, m.target, QvSigned(-QvId::Rescale), 0, {}});
        const std::vector<std::string> charts = QvPredefinedCharts();
        for (size_t i = 0; i < charts.size(); ++i)
            c.Send({QvId::PredefinedList, m.target, i, QvId::Rescale,
                charts[i].substr(charts[i].find_last_of('/') + 1)});
        c.Send({QvId::PredefinedList, m.target, 0, 0, {}});
    }

    // 2004 {Param 5527}: the installed profiles, as the ICC transformation lists them.
    static void SendRescaleProfiles(const QvMessage& m, QvContext& c)
    {
        c.Send({QvId::ReferenceList, m.target, m.param, m.param2, {}});
        for (const std::string& path : QvInstalledProfiles(0))
            c.Send({QvId::ReferenceList, m.target, m.param, m.param2, path});
        c.Send({QvId::ReferenceListDone, m.target, m.param, m.param2, {}});
    }

    // 5527 {"RescaleFile", "RescaleProfile"}: the chosen set's measured white and black
    // moved onto those of the reference chart, each XYZ channel scaled linearly between
    // them; a reference profile has no black and white of measurements to take.
    static void Rescale(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        if (!record.GetString("RescaleProfile", MvString()).IsEmpty())
            return refuse("Rescaling to a reference profile is not available in this version.");
        int index = -1;
        const QvDataSet* set = ChosenSet(s, index);
        if (!set)
            return refuse("Rescaling needs an open data set.");
        MvVector black, white;
        if (!MeasuredPoints(*set, black, white))
            return refuse("Rescaling needs the colorimetric data of %1.", {set->name});
        const std::string name = record.GetString("RescaleFile", MvString()).c_str();
        std::string path;
        for (const std::string& chart : QvPredefinedCharts())
            if (chart.substr(chart.find_last_of('/') + 1) == name)
                path = chart;
        if (path.empty())
            return refuse("Choose a reference chart to rescale %1 onto.", {set->name});
        try {
            MvFileSpec file;
            file.SetPath(path.c_str());
            QvDataSet reference;
            reference.name = name;
            reference.chart = MvColorChart(file);
            MvVector refBlack, refWhite;
            if (!MeasuredPoints(reference, refBlack, refWhite))
                return refuse("Rescaling needs the colorimetric data of %1.", {name});
            MvXYZTrafo trafo;
            trafo.SetBlackWhitePoints(black, white, refBlack, refWhite);
            ApplyToMeasurements(trafo, m, c, s, index, "Rescale of " + set->name + " onto " + name);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The data set was not rescaled.");
        }
    }

    // 5538 {"BlackOverprintMode"}: "Neutral" moves the set's black onto the neutral black
    // of its white's chromaticity, "Perfect" onto a black without reflection; the library's
    // black-tone shift takes the near-black colours along and leaves the rest. Every
    // colorimetric data set of the chosen set changes; spectra stay as measured.
    static void CorrectBlack(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        const std::string mode = record.GetString("BlackOverprintMode", MvString()).c_str();
        if (mode == "Gray")
            return refuse("The gray balance correction by the 100 % black is not available in this version.");
        if (mode != "Neutral" && mode != "Perfect")
            return refuse("Black Correction is not available in this version.");
        int index = -1;
        const QvDataSet* set = ChosenSet(s, index);
        if (!set)
            return refuse("The black correction needs an open data set.");
        MvVector black, white;
        if (!MeasuredPoints(*set, black, white))
            return refuse("The black correction needs the colorimetric data of %1.", {set->name});
        try {
            MvBlackToneTrafo trafo;
            if (mode == "Neutral")
                trafo.SetNeutralBlack(black, white);
            else
                trafo.SetBlackWhitePoints(black, white, MvVector(3, MvColorType::XYZ, 0.0, 0.0, 0.0), white);
            ApplyToMeasurements(trafo, m, c, s, index,
                "Black correction of " + set->name
                    + (mode == "Neutral" ? ": neutral black" : ": perfect black"));
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The black correction failed.");
        }
    }
};

} // namespace

std::unique_ptr<QvWindowPart> QvMakeCorrectionTools()
{
    return std::make_unique<CorrectionTools>();
}
