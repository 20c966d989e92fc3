// The data editor's edit primaries dialog in the default mode: the set's ink channels with
// the colours of their solids and the substrate as the library finds them, and the edits
// applied to the set.
#include <array>
#include <string>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "QuorvexEditing.h"
#include "QuorvexEditor.h"
#include "QuorvexTools.h"

namespace {

constexpr uint64_t kLauncherQuery = 1; // 3 {Param 5530, Param2 1}: may the dialog open

// The patch of each channel's solid (its highest value printed alone) and of the bare
// substrate, -1 where the chart has none.
struct Solids {
    std::vector<int> solids;
    int substrate = -1;
};

Solids FindSolids(const MvMatrix& device)
{
    Solids found;
    for (int channel = 0; channel < device.GetRows(); ++channel) {
        const MvArray<int> ramp = FindChannelRamp(device, channel, kRampUniqueValues | kRampSkipPaper);
        found.solids.push_back(ramp.GetSize() > 0 ? ramp[ramp.GetSize() - 1] : -1);
    }
    // The ramp with paper starts at the patch where every channel is at most 0.01.
    if (device.GetRows() > 0) {
        const MvArray<int> ramp = FindChannelRamp(device, 0, kRampUniqueValues);
        if (ramp.GetSize() > 0 && device(0, ramp[0]) <= 0.01)
            found.substrate = ramp[0];
    }
    return found;
}

// The patches that print the same device values as patch: a solid measured more than
// once is one colour of the set.
std::vector<int> SamePrint(const MvMatrix& device, int patch)
{
    std::vector<int> same;
    for (int p = 0; patch >= 0 && p < device.GetCols(); ++p) {
        bool equal = true;
        for (int k = 0; k < device.GetRows() && equal; ++k)
            equal = device(k, p) == device(k, patch);
        if (equal)
            same.push_back(p);
    }
    return same;
}

// The names of the set's channels with one of them new. A process type keeps fixed names
// in the chart formats, so the device data set becomes the n-colour type of its channel
// count, each channel named where the formats keep names (the spot identifiers).
void RenameChannel(MvColorChart& chart, const MvArray<MvString>& names, int channel, const MvString& name)
{
    const MvMatrix device = QvChartDevice(chart);
    const int type = MvColors::IsNColorType(device.GetColorType()) ? device.GetColorType()
                                                                   : MvColors::NColorType(device.GetRows());
    if (type != device.GetColorType())
        chart = chart.WithChangedDataSets([&](int, MvMatrix& data) {
            if (data.GetColorType() == device.GetColorType())
                data.SetColorType(type);
        });
    for (int k = 0; k < device.GetRows(); ++k) {
        const MvString kept = k == channel ? name : (k < names.GetSize() ? names[k] : MvString());
        chart.GetInfo().SetChannelInfo(
            k, kept, MvVector(), type, kMvChannelInfoReplaceSpot | kMvChannelInfoPublicIfStored);
    }
}

// "L a b Lab" of the patch, the dialog's colour text; empty for no patch.
std::string ColourText(const MvMatrix& lab, int patch)
{
    if (patch < 0 || patch >= lab.GetCols())
        return std::string();
    std::string text;
    for (int k = 0; k < 3; ++k) {
        QvAppendNumber(text, lab(k, patch), 2);
        text += ' ';
    }
    return text + "Lab";
}

// The print order's swatches: the channels in their order, each with its solid's colour.
std::string PrintOrder(const MvMatrix& lab, const Solids& solids)
{
    MvDataBase details;
    for (size_t channel = 0; channel < solids.solids.size(); ++channel) {
        MvDataBase* swatch = details.OpenSubDataBase(MvString::Format("%d", int(channel)), true);
        swatch->SetString("Idx", MvString::Format("%d", int(channel)));
        swatch->SetString("Name", "");
        const int patch = solids.solids[channel];
        std::array<int, 3> rgb = {255, 255, 255};
        if (patch >= 0 && patch < lab.GetCols())
            rgb = MvColors::RGBBytes(ColorConvert(MvColorType::RGB, lab.GetColumn(patch)));
        swatch->SetString("RGB", MvString::Format("%d %d %d", rgb[0], rgb[1], rgb[2]));
    }
    return details.ToString().c_str();
}

class Primaries : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (m.id == QvId::SupportsCommand && m.param == QvId::EditPrimaries && m.param2 == kLauncherQuery)
            Open(m, c, s);
        else if (m.id == QvId::SupportsCommand && m.param == QvId::PrimariesSettings
            && m.param2 == QvId::EditPrimaries)
            c.Send({QvId::SupportsCommand, m.target, QvId::PrimariesSettings, 0, "false"}); // nothing stored
        else if (m.id == QvId::Primaries)
            SendPrimaries(m, c, s);
        else if (m.id == QvId::PrintOrders)
            SendPrintOrders(m, c, s);
        else if (m.id == QvId::Secondaries)
            SendSecondaries(m, c);
        else if (m.id == QvId::PrimariesSettings && m.param == QvId::EditPrimaries) {
            // The dialog's state: nothing is stored, so Restore stays disabled.
        } else if (m.id == QvId::EditPrimaries)
            Apply(m, c, s);
        else
            return false;
        return true;
    }
    void Refresh(QvContext&, QvEditorState&) override { }

private:
    // The dialog opens for a set with device channels and colorimetric data.
    static void Open(const QvMessage& m, QvContext& c, const QvEditorState& s)
    {
        const QvDataSet* set = s.Set(s.ToolTarget());
        const bool editable = set && QvChartDevice(set->chart).GetRows() > 0 && QvChartLab(set->chart).GetCols() > 0;
        if (set && !editable)
            QvToolBox(c, m.target, {"The primaries of %1 cannot be edited: it holds no device values with measurements.",
                {set->name}});
        c.Send({QvId::SupportsCommand, m.target, QvId::EditPrimaries, 0, editable ? "1" : "0"});
    }

    // 5602: the set's channels as the current primaries and as the one source data set,
    // its substrate as the current substrate and the only one offered.
    static void SendPrimaries(const QvMessage& m, QvContext& c, const QvEditorState& s)
    {
        const QvDataSet* set = s.Set(s.ToolTarget());
        if (!set)
            return;
        const MvMatrix device = QvChartDevice(set->chart);
        const MvMatrix lab = QvChartLab(set->chart);
        const Solids solids = FindSolids(device);
        const MvArray<MvString> names = MvColorChart::GetChannelNames(set->chart, kMvChannelNamesInvent);
        MvDataBase record;
        MvDataBase* current = record.OpenSubDataBase("Current", true);
        MvDataBase* primaries = current->OpenSubDataBase("Primaries", true);
        MvDataBase* source = record.OpenSubDataBase("Primaries", true)->OpenSubDataBase(set->name.c_str(), true);
        for (size_t channel = 0; channel < solids.solids.size(); ++channel) {
            const MvString key = MvString::Format("%d", int(channel));
            const MvString name = int(channel) < names.GetSize() ? names[int(channel)] : key;
            const MvString colour = ColourText(lab, solids.solids[channel]).c_str();
            MvDataBase* primary = primaries->OpenSubDataBase(key, true);
            primary->SetString("Name", name);
            primary->SetString("CIEVal", colour);
            primary->SetString("Id", key);
            primary->SetInt("Properties", 0);
            MvDataBase* entry = source->OpenSubDataBase(key, true);
            entry->SetString("Entry", name + " (" + colour + ")");
            entry->SetString("Name", name);
            entry->SetString("CIEVal", colour);
            entry->SetString("Id", key);
            entry->SetInt("Properties", 0);
        }
        const MvString substrate = ColourText(lab, solids.substrate).c_str();
        current->OpenSubDataBase("Substrate", true)->SetString("CIEVal", substrate);
        record.OpenSubDataBase("Substrate", true)->OpenSubDataBase(set->name.c_str(), true)->SetString("CIEVal", substrate);
        record.SetBool("EnableISO20654", false);
        c.Send({QvId::Primaries, m.target, 0, 0, record.ToString().c_str()});
    }

    // 5604: the original and the edited print order, both the channels' order.
    static void SendPrintOrders(const QvMessage& m, QvContext& c, const QvEditorState& s)
    {
        const QvDataSet* set = s.Set(s.ToolTarget());
        if (!set)
            return;
        const MvMatrix device = QvChartDevice(set->chart);
        const std::string details = PrintOrder(QvChartLab(set->chart), FindSolids(device));
        c.Send({QvId::PrintOrders, m.target, 0, 0, details});
        c.Send({QvId::PrintOrders, m.target, 1, 0, details});
    }

    // 5603: the library knows no secondaries of a set's primaries: the empty list.
    static void SendSecondaries(const QvMessage& m, QvContext& c)
    {
        MvDataBase record;
        record.OpenSubDataBase("Secondaries", true);
        c.Send({QvId::Secondaries, m.target, 0, 0, record.ToString().c_str()});
    }

    // 5530 {"Primaries", "Substrate", ...}: a changed colour of a primary becomes the
    // measured colour of its solid (the substrate's of the bare patch), a new name the
    // channel's name, and the removed channels leave the set with the patches that print
    // them; the print order and added channels the library cannot apply.
    static void Apply(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int index = s.ToolTarget();
        const QvDataSet* original = s.Set(index);
        if (!original)
            return;
        QvDataSet set = *original;
        const MvMatrix device = QvChartDevice(set.chart);
        const MvMatrix lab = QvChartLab(set.chart);
        const Solids solids = FindSolids(device);
        const MvArray<MvString> names = MvColorChart::GetChannelNames(set.chart, kMvChannelNamesInvent);
        MvDataBase* primaries = record.OpenSubDataBase("Primaries", false);
        std::vector<std::string> changes;
        MvVector keep(device.GetRows());
        auto takeColour = [&](int patch, const MvString& text) {
            if (text.IsEmpty() || patch < 0 || text == MvString(ColourText(lab, patch).c_str()))
                return true;
            std::string reason;
            for (const int same : SamePrint(device, patch))
                if (!QvSetPatchLab(set, same, text.Replace("Lab", "").Trim(" ").c_str(), reason)) {
                    QvToolBox(c, m.target, {"The colour values %1 were not taken: %2", {text.c_str(), reason}});
                    return false;
                }
            return true;
        };
        for (int channel = 0; channel < device.GetRows(); ++channel) {
            keep[channel] = 1;
            MvDataBase* primary
                = primaries ? primaries->OpenSubDataBase(MvString::Format("%d", channel), false) : nullptr;
            if (!primary)
                continue;
            const MvString oldName = channel < names.GetSize() ? names[channel] : MvString();
            const MvString name = primary->GetString("Name", oldName);
            if (primary->GetBool("Remove", false)) {
                keep[channel] = 0;
                changes.push_back(std::string("removed ") + oldName.c_str());
                continue;
            }
            const MvString before = MvString(ColourText(lab, solids.solids[size_t(channel)]).c_str());
            if (!takeColour(solids.solids[size_t(channel)], primary->GetString("CIEVal", MvString())))
                return;
            if (primary->GetString("CIEVal", before) != before)
                changes.push_back(std::string(name.c_str()) + " " + primary->GetString("CIEVal", MvString()).c_str());
            if (!name.IsEmpty() && name != oldName) {
                RenameChannel(
                    set.chart, MvColorChart::GetChannelNames(set.chart, kMvChannelNamesInvent), channel, name);
                changes.push_back(std::string(oldName.c_str()) + " named " + name.c_str());
            }
        }
        if (MvDataBase* substrate = record.OpenSubDataBase("Substrate", false)) {
            const MvString text = substrate->GetString("CIEVal", MvString());
            const MvString before = MvString(ColourText(lab, solids.substrate).c_str());
            if (!takeColour(solids.substrate, text))
                return;
            if (!text.IsEmpty() && solids.substrate >= 0 && text != before)
                changes.push_back(std::string("substrate ") + text.c_str());
        }
        try {
            if (keep.Sum() < device.GetRows()) {
                if (keep.Sum() == 0)
                    MV_RAISE(ArgErr, "every primary would be removed");
                MvColorChart reduced;
                reduced.GetInfo() = set.chart.GetInfo();
                reduced.SetFileSpec(set.chart.GetFileSpec());
                MvMatrix kept;
                for (const MvMatrix& data : set.chart.GetDataSets()) {
                    if (MvColors::IsDeviceColorType(data.GetColorType()))
                        continue;
                    MvMatrix channels = QvChartDevice(set.chart);
                    MvMatrix values = data;
                    RestrictChannels(channels, values, keep);
                    kept = channels;
                    reduced.AddDataSet(values, 0);
                }
                reduced.AddDataSet(kept, 0);
                set.chart = reduced;
            }
            c.Send({QvId::ToolProgress, m.target, kQvGaugeRange, 0, {}});
            if (changes.empty())
                return;
            std::string entry = "Edit primaries of " + set.name + ":";
            for (size_t i = 0; i < changes.size(); ++i)
                entry += (i ? ", " : " ") + changes[i];
            s.change(index, set.chart, entry, c);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The primaries were not changed.");
        }
    }
};

} // namespace

std::unique_ptr<QvWindowPart> QvMakePrimaries()
{
    return std::make_unique<Primaries>();
}
