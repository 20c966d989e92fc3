// The data editor's colour conversion tools in the default mode: the CIE conversion of a
// set's spectra under another light source with the library's CIE transform, and the ICC
// transformation through the chosen profiles.
#include <cmath>
#include <string>

#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexEditor.h"
#include "QuorvexTools.h"

namespace {

constexpr int kBlackpointCompensation = 10;
constexpr int kRelativeColorimetric = 1; // the ICC rendering intent

std::string BaseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// The dialog's modes by illuminant.
enum CieMode {
    kD50 = 0,
    kD65 = 1,
    kA = 2,
    kKelvin = 4,
    kWhiteXYZ = 5,
    kEmissionFile = 6,
    kEmissionMeasured = 7, // also the mode of the illuminant message that names the file
    kEqualEnergy = 8
};

// The first 36-sample spectrum of the chart file as a light source; an error for a file
// that holds none.
MvVector EmissionFromFile(const std::string& path)
{
    MvFileSpec file;
    file.SetPath(MvString(path.c_str()));
    const MvColorChart chart(file);
    for (const MvMatrix& set : chart.GetDataSets())
        if (MvColors::IsSpectralColorType(set.GetColorType()) && set.GetRows() == kMvSpectrumSamples
            && set.GetCols() > 0) {
            MvVector light = set.GetColumn(0);
            light.SetColorType(MvColorType::Emission);
            return light;
        }
    throw QvToolText{
        "The file %1 holds no emission spectrum of 380 to 730 nm in 10 nm steps.", {BaseName(path)}};
}

// Sets the transform's light source from the record; the illuminant's name, or empty for
// one the library cannot give.
std::string SetLight(MvCIETrafo& trafo, int mode, const MvString& value, const std::string& emission)
{
    switch (mode) {
    case kEmissionFile:
        if (emission.empty())
            throw QvToolText{"Choose the file of the emission spectrum.", {}};
        trafo.SetIlluminant(EmissionFromFile(emission), 100);
        return "emission of " + BaseName(emission);
    case kD50:
        trafo.SetIlluminant(GetD50Spectrum(), 100);
        return "D50";
    case kD65:
        trafo.SetIlluminant(GetD65Spectrum(), 100);
        return "D65";
    case kA:
        trafo.SetIlluminant(GetIlluminantASpectrum(), 100);
        return "A";
    case kEqualEnergy:
        trafo.SetIlluminant(GetEqualEnergySpectrum(), 100);
        return "equal energy";
    case kKelvin: {
        MvVector number(1);
        bool read = true;
        try {
            number.FromString(value.Replace("Kelvin", ""));
        } catch (const MvError&) {
            read = false;
        }
        if (!read || number.GetDim() != 1 || !(number[0] > 0) || !std::isfinite(number[0]))
            throw QvToolText{"The colour temperature must be a number of kelvin above 0.", {}};
        trafo.SetIlluminant(GetIlluminantSpectrum(number[0], GetXYZWeightMatrix()), 100);
        return std::string(value.c_str());
    }
    case kWhiteXYZ: {
        MvVector white(3, MvColorType::XYZ);
        bool read = true;
        try {
            white.FromString(value.Replace("XYZ", ""));
        } catch (const MvError&) {
            read = false;
        }
        if (!read || white.GetDim() != 3)
            throw QvToolText{"The white point needs three numbers: X, Y and Z.", {}};
        white.SetColorType(MvColorType::XYZ);
        trafo.SetWhitePoint(white);
        return std::string(value.c_str());
    }
    default:
        return std::string();
    }
}

// The intent's name as the ICC transformation dialog offers it; empty for another.
std::string IntentName(int intent)
{
    switch (intent) {
    case 0:
        return "perceptual";
    case kRelativeColorimetric:
        return "relative colorimetric";
    case 2:
        return "saturation";
    case 3:
        return "absolute colorimetric";
    case kBlackpointCompensation:
        return "relative colorimetric with blackpoint compensation";
    default:
        return {}; // none the dialog offers
    }
}

// The CGATS weighting function of Lab computed under the light for the 2° observer; the
// illuminant by its CIE name where it has one.
std::string Weighting(int mode, const std::string& light)
{
    const std::string name = mode == kEqualEnergy ? std::string("E") : light;
    return "ILLUMINANT, " + name + "; OBSERVER, 2 degree";
}

// The colours through one profile: device colours of its colour space to Lab, Lab to
// its device colours; the library's refusals in the tool's words.
MvMatrix ThroughProfile(const std::string& path, int intent, const MvMatrix& colours)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    MvFileSpec file;
    file.SetPath(MvString(path.c_str()));
    profile->ReadFile(file, 2);
    const bool compensate = intent == kBlackpointCompensation;
    try {
        return ConvertThroughProfile(
            *profile, compensate ? kRelativeColorimetric : intent, compensate, colours);
    } catch (const MvError& e) {
        if (e.GetCode() == MvErr::WrongDataType)
            throw QvToolText{
                "The profile %1 does not fit the colour space of the data set.", {BaseName(path)}};
        if (e.GetCode() == MvErr::TrafoCreationErr)
            throw QvToolText{"The profile %1 has no transform for these colours.", {BaseName(path)}};
        throw;
    }
}

class ColorTools : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (m.id == QvId::CieConversion)
            ConvertCIE(m, c, s);
        else if (m.id == QvId::IccTransform)
            Transform(m, c, s);
        else if ((m.id == QvId::ToolState || m.id == QvId::ReferenceChoice) && m.param == QvId::IccTransform)
            IccState(m, c, s);
        else if (m.id == QvId::IlluminantChanged)
            RememberEmission(m);
        else
            return false;
        return true;
    }
    void Refresh(QvContext&, QvEditorState&) override { }

private:
    // The ICC transformation dialog's record as it opens (2005 {Param2 -2}), after a
    // profile was chosen (2005 {Param2 -1}) or a step ticked (5541): its state. The steps
    // stay as ticked, the second only after the first; the ticked steps' intents can be
    // chosen, relative colorimetric until one is; Convert from Lab is offered for a set
    // with Lab; the line names the colour spaces the set goes through, as the profiles'
    // headers give them.
    static void IccState(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const QvDataSet* set = s.Set(s.ToolTarget());
        const bool fromLab = record.GetBool("ConvertFromLab", false);
        const bool active0 = record.GetBool("Active0", false);
        const bool active1 = active0 && record.GetBool("Active1", false);
        auto intent = [&](const char* key) {
            const int64_t chosen = record.GetString(key, MvString()).IsEmpty() ? -1 : record.GetInt(key, -1);
            return chosen < 0 ? int64_t(kRelativeColorimetric) : chosen;
        };
        MvDataBase state;
        state.SetBool("ConvertFromLabEnable", set && QvChartLab(set->chart).GetCols() > 0);
        state.SetBool("ConvertFromLab", fromLab);
        state.SetBool("ConvertFromLabRIEnable", fromLab);
        state.SetInt("ConvertFromLabRI", intent("ConvertFromLabRI"));
        state.SetBool("Active0", active0);
        state.SetBool("RI0Enable", active0);
        state.SetInt("RI0", intent("RI0"));
        state.SetBool("Active1", active1);
        state.SetBool("RI1Enable", active1);
        state.SetInt("RI1", intent("RI1"));
        state.SetBool("ConvertToLabEnable", active0);
        state.SetBool("ConvertToLab", record.GetBool("ConvertToLab", false));
        for (const char* key : {"Profile0", "Profile1"})
            if (!record.GetString(key, MvString()).IsEmpty())
                state.SetString(key, record.GetString(key, MvString()));
        // Each profile takes its device colours to Lab and Lab to its device colours.
        int space = !set ? 0 : fromLab ? int(MvColorType::Lab) : QvChartDevice(set->chart).GetColorType();
        std::string spaces = space ? MvColors::GetColorTypeName(space).Trim(" ").c_str() : "";
        for (const char* key : {"Profile0", "Profile1"}) {
            const MvString path = record.GetString(key, MvString());
            if (space == 0 || path.IsEmpty() || (key[7] == '0' ? !active0 : !active1))
                continue;
            try {
                MvObjectPtr<MvICCProfile> profile;
                profile.Adopt(new MvICCProfile);
                MvFileSpec file;
                file.SetPath(path);
                profile->ReadFile(file, 2);
                const int device = profile->GetHeader().colorSpace;
                space = space == MvColorType::Lab ? device : space == device ? int(MvColorType::Lab) : 0;
            } catch (const MvError&) {
                space = 0;
            }
            spaces += space ? std::string(" to ") + MvColors::GetColorTypeName(space).Trim(" ").c_str()
                            : std::string(" to ?");
        }
        state.SetString("ColorSpaceChange", spaces.c_str());
        c.Send({QvId::ToolState, m.target, 0, 0, state.ToString().c_str()});
    }

    // 5536 {"ConvertFromLab", "Active0", "Profile0", "RI0", "Active1", "Profile1", "RI1",
    // "ConvertToLab"}: the chosen set's device values (its Lab with "ConvertFromLab")
    // through the active profiles in turn, each taking device colours to Lab and Lab to
    // its device colours; a new set of the last device values and the last Lab.
    static void Transform(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int index = s.ToolTarget();
        const QvDataSet* set = s.Set(index);
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        if (!set)
            return refuse("An ICC transformation needs an open data set.");
        struct Step {
            std::string path;
            int intent;
        };
        std::vector<Step> steps;
        for (const char* n : {"0", "1"})
            if (record.GetBool(MvString("Active") + n, false))
                steps.push_back({record.GetString(MvString("Profile") + n, MvString()).c_str(),
                    record.GetInt(MvString("RI") + n, 0)});
        if (steps.empty())
            return refuse("Choose a profile for the ICC transformation.");
        for (const Step& step : steps)
            if (IntentName(step.intent).empty())
                return refuse("Choose a rendering intent for %1.", {BaseName(step.path)});
        try {
            const bool fromLab = record.GetBool("ConvertFromLab", false);
            MvMatrix device = set->chart.GetDataSetByType(MvColorType::DeviceClass);
            MvMatrix lab = ColorConvert(MvColorType::Lab, set->chart.GetDataSetByType(MvColorType::CIEClass));
            MvMatrix colours = fromLab ? lab : device;
            if (colours.GetCols() == 0)
                return refuse(fromLab ? "%1 has no Lab data." : "%1 has no device values.", {set->name});
            // The set's patches keep their device values beside the new Lab, unless a
            // profile gave them new device values.
            const MvMatrix patches = device;
            std::string names;
            for (size_t i = 0; i < steps.size(); ++i) {
                colours = ThroughProfile(steps[i].path, steps[i].intent, colours);
                (colours.GetColorType() == MvColorType::Lab ? lab : device) = colours;
                names += (i ? ", " : "") + BaseName(steps[i].path) + " (" + IntentName(steps[i].intent) + ")";
                c.Send(
                    {QvId::ToolProgress, m.target, uint64_t(kQvGaugeRange * (i + 1) / steps.size()), 0, {}});
            }
            const bool toLab
                = record.GetBool("ConvertToLab", false) || colours.GetColorType() == MvColorType::Lab;
            QvDataSet result;
            result.chart.GetInfo() = set->chart.GetInfo();
            const MvMatrix& kept = toLab ? patches : device;
            if (kept.GetCols() > 0)
                result.chart.AddDataSet(kept, 0);
            result.chart.AddDataSet(lab, 0);
            // The data list shows the beginning of a name: what tells runs apart comes first.
            result.name = set->name + " by " + names;
            result.chart.GetInfo().SetValue("DESCRIPTOR", ("ICC transformation of " + result.name).c_str());
            s.add(std::move(result), "ICC transformation of " + set->name + ": " + names, c);
        } catch (const QvToolText& text) {
            QvToolBox(c, m.target, text);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The ICC transformation failed.");
        }
    }

    // 5537 {"Mode", "Value", "Observer"}: every colorimetric data set of the chosen set
    // computed again from its spectra.
    void ConvertCIE(const QvMessage& m, QvContext& c, QvEditorState& s) const
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int index = s.ToolTarget();
        const QvDataSet* set = s.Set(index);
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        if (!set)
            return refuse("A CIE conversion needs an open data set.");
        if (record.GetInt("Observer", 0) != 0)
            return refuse("The CIE conversion for the 10° observer is not available in this version.");
        if (set->spectra.GetCols() == 0)
            return refuse(
                "The CIE conversion is not available for %1: it has no spectral data.", {set->name});
        try {
            MvCIETrafo trafo(set->spectra.GetColorType(), MvColorType::Lab);
            const std::string light = SetLight(
                trafo, record.GetInt("Mode", kD50), record.GetString("Value", MvString()), mEmission);
            if (light.empty())
                return refuse(record.GetInt("Mode", kD50) == kEmissionMeasured
                        ? "The CIE conversion under a measured emission spectrum is not available in this "
                          "version."
                        : "Choose an illuminant for the CIE conversion.");
            // Every new data set first, so that an error changes nothing.
            const int count = set->chart.GetDataSetCount();
            bool colorimetric = false;
            MvColorChart fresh = set->chart.WithChangedDataSets([&](int d, MvMatrix& data) {
                // The spectra are of the CIE class too, and stay as measured.
                const int type = data.GetColorType();
                const bool computed = MvColors::IsCIEColorType(type) && !MvColors::IsSpectralColorType(type);
                colorimetric = colorimetric || computed;
                if (computed)
                    data = trafo.ConvertMatrix(type, set->spectra);
                c.Send({QvId::ToolProgress, m.target, uint64_t(kQvGaugeRange * (d + 1) / count), 0, {}});
            });
            // A set of spectra alone gets its Lab under the light; otherwise the view would
            // go on showing the Lab of D50 computed from the same spectra.
            if (!colorimetric)
                fresh.AddDataSet(trafo.ConvertMatrix(MvColorType::Lab, set->spectra), 0);
            // A file of the result says under which light its colorimetry holds.
            fresh.GetInfo().SetKeyword(
                MvChartKey::WeightingFunction, Weighting(record.GetInt("Mode", kD50), light).c_str());
            s.change(index, fresh, "CIE conversion of " + set->name + ": " + light + ", 2°", c);
        } catch (const QvToolText& text) {
            QvToolBox(c, m.target, text);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The CIE conversion failed.");
        }
    }

    // 5594 {"Mode", "Value"}: the dialog names the emission file when it is chosen and
    // starts with an empty value; the file is kept for that start.
    void RememberEmission(const QvMessage& m)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int mode = record.GetInt("Mode", kD50);
        const MvString value = record.GetString("Value", MvString());
        if ((mode == kEmissionFile || mode == kEmissionMeasured) && !value.IsEmpty())
            mEmission = value.c_str();
    }

    std::string mEmission; // the emission file last chosen in the CIE conversion dialog
};

} // namespace

std::unique_ptr<QvWindowPart> QvMakeColorTools()
{
    return std::make_unique<ColorTools>();
}
