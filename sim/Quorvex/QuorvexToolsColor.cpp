// The data editor's colour conversion tools in the default mode: the CIE conversion of a
// set's spectra under another light source with the library's CIE transform.
#include <string>

#include "MvColor/MvCIETrafo.h"
#include "MvColor/MvColors.h"
#include "MvColor/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "QuorvexEditor.h"
#include "QuorvexTools.h"

namespace {

constexpr int32_t kCieConversion = 5537;
constexpr int32_t kProgress = 5495;
constexpr int kGaugeRange = 1000;

// The dialog's modes by illuminant.
enum CieMode { kD50 = 0, kD65 = 1, kA = 2, kKelvin = 4, kWhiteXYZ = 5, kEqualEnergy = 8 };

// Sets the transform's light source from the record; the illuminant's name, or empty for
// one the library cannot give.
std::string SetLight(MvCIETrafo& trafo, int mode, const MvString& value)
{
    switch (mode) {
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
        number.FromString(value.Replace("Kelvin", ""));
        if (number.GetDim() != 1 || !(number[0] > 0))
            MV_RAISE(FormatErr, "The colour temperature must be a number of kelvin above 0.");
        trafo.SetIlluminant(GetIlluminantSpectrum(number[0], GetXYZWeightMatrix()), 100);
        return std::string(value.c_str());
    }
    case kWhiteXYZ: {
        MvVector white(3, MvColorType::XYZ);
        white.FromString(value.Replace("XYZ", ""));
        if (white.GetDim() != 3)
            MV_RAISE(FormatErr, "The white point needs three numbers: X, Y and Z.");
        white.SetColorType(MvColorType::XYZ);
        trafo.SetWhitePoint(white);
        return std::string(value.c_str());
    }
    default:
        return std::string();
    }
}

class ColorTools : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (m.id != kCieConversion)
            return false;
        ConvertCIE(m, c, s);
        return true;
    }
    void Refresh(QvContext&, QvEditorState&) override { }

private:
    // 5537 {"Mode", "Value", "Observer"}: every colorimetric data set of the chosen set
    // computed again from its spectra.
    static void ConvertCIE(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int index = s.chosen >= 0 ? s.chosen : static_cast<int>(s.sets.size()) - 1;
        const QvDataSet* set = s.Set(index);
        auto refuse = [&](const std::string& text) { c.Send({QvId::ShowError, m.target, 0, 0, text}); };
        if (!set)
            return refuse("A CIE conversion needs an open data set.");
        if (record.GetInt("Observer", 0) != 0)
            return refuse("The CIE conversion for the 10° observer is not available in this version.");
        if (set->spectra.GetCols() == 0)
            return refuse("The CIE conversion is not available for " + set->name + ": it has no spectral data.");
        try {
            MvCIETrafo trafo(set->spectra.GetColorType(), MvColorType::Lab);
            const std::string light = SetLight(trafo, record.GetInt("Mode", kD50), record.GetString("Value", MvString()));
            if (light.empty())
                return refuse("The CIE conversion under an emission spectrum is not available in this version.");
            // Every new data set first, so that an error changes nothing.
            MvColorChart fresh;
            fresh.GetInfo() = set->chart.GetInfo();
            fresh.SetFileSpec(set->chart.GetFileSpec());
            const MvArray<MvMatrix>& sets = set->chart.GetDataSets();
            for (int d = 0; d < sets.GetSize(); ++d) {
                const int type = sets[d].GetColorType();
                fresh.AddDataSet(MvColors::IsCIEColorType(type) ? trafo.ConvertMatrix(type, set->spectra) : sets[d], 0);
                c.Send({kProgress, m.target, uint64_t(kGaugeRange * (d + 1) / sets.GetSize()), 0, {}});
            }
            s.change(index, fresh, "CIE conversion of " + set->name + ": " + light + ", 2°", c);
        } catch (const MvError& e) {
            refuse(e.GetMessage() ? e.GetMessage() : "The CIE conversion failed.");
        }
    }
};

} // namespace

std::unique_ptr<QvWindowPart> QvMakeColorTools()
{
    return std::make_unique<ColorTools>();
}
