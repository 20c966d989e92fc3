// The data editor's correction tools in the default mode: the black correction of a set's
// measurements with the library's black-tone transform.
#include <string>

#include "MvColor/MvCIETools.h"
#include "MvColor/MvColorCharts.h"
#include "MvColor/MvColorTrafo.h"
#include "MvColor/MvColors.h"
#include "MvColor/MvXYZTrafo.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "QuorvexEditor.h"
#include "QuorvexTools.h"

namespace {

constexpr int32_t kBlackCorrection = 5538;
constexpr int32_t kProgress = 5495;
constexpr int kGaugeRange = 1000;

// The library's default white and black of measured colours: the white of the largest
// X + Y + Z, the black of the smallest L* + C*/2 relative to it.
constexpr int kBlackAndWhiteMethods = 0;

class CorrectionTools : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (m.id != kBlackCorrection)
            return false;
        CorrectBlack(m, c, s);
        return true;
    }
    void Refresh(QvContext&, QvEditorState&) override { }

private:
    // 5538 {"BlackOverprintMode"}: "Neutral" moves the set's black onto the neutral black
    // of its white's chromaticity, "Perfect" onto a black without reflection; the library's
    // black-tone shift takes the near-black colours along and leaves the rest. Every
    // colorimetric data set of the chosen set changes; spectra stay as measured.
    static void CorrectBlack(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        auto refuse = [&](const std::string& text) { c.Send({QvId::ShowError, m.target, 0, 0, text}); };
        const std::string mode = record.GetString("BlackOverprintMode", MvString()).c_str();
        if (mode == "Gray")
            return refuse("The gray balance correction by the 100 % black is not available in this version.");
        if (mode != "Neutral" && mode != "Perfect")
            return refuse("Black Correction is not available in this version.");
        const int index = s.chosen >= 0 ? s.chosen : static_cast<int>(s.sets.size()) - 1;
        const QvDataSet* set = s.Set(index);
        if (!set)
            return refuse("The black correction needs an open data set.");
        const MvMatrix measured = set->chart.GetDataSetByType(MvColorType::CIEClass);
        if (measured.GetCols() < 2)
            return refuse("The black correction needs the colorimetric data of " + set->name + ".");
        try {
            MvVector black, white;
            FindBlackAndWhite(ColorConvert(MvColorType::XYZ, measured), black, white, kBlackAndWhiteMethods,
                nullptr, nullptr);
            MvBlackToneTrafo trafo;
            if (mode == "Neutral")
                trafo.SetNeutralBlack(black, white);
            else
                trafo.SetBlackWhitePoints(black, white, MvVector(3, MvColorType::XYZ, 0.0, 0.0, 0.0), white);
            // Every new data set first, so that an error changes nothing.
            MvColorChart fresh;
            fresh.GetInfo() = set->chart.GetInfo();
            fresh.SetFileSpec(set->chart.GetFileSpec());
            const MvArray<MvMatrix>& sets = set->chart.GetDataSets();
            for (int d = 0; d < sets.GetSize(); ++d) {
                const int type = sets[d].GetColorType();
                fresh.AddDataSet(
                    MvColors::IsCIEColorType(type) ? ColorConvert(type, trafo.ApplyMatrix(sets[d])) : sets[d], 0);
                c.Send({kProgress, m.target, uint64_t(kGaugeRange * (d + 1) / sets.GetSize()), 0, {}});
            }
            s.change(index, fresh,
                "Black correction of " + set->name + (mode == "Neutral" ? ": neutral black" : ": perfect black"), c);
        } catch (const MvError& e) {
            refuse(e.GetMessage() ? e.GetMessage() : "The black correction failed.");
        }
    }
};

} // namespace

std::unique_ptr<QvWindowPart> QvMakeCorrectionTools()
{
    return std::make_unique<CorrectionTools>();
}
