#include "MvDevices/MvMonitorSimulation.h"

#include <cmath>

#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvGamma.h"
#include "MvTools/MvTextTools.h"
#include "Mvio/MvFileSpec.h"

namespace {

constexpr int kMaxMonitors = 3;
// Monitor i of the default layout lies at (1280 * i, 0) and measures 960 x 1024.
constexpr int kDefaultMonitorStep = 1280;
constexpr const char* kDefaultRectFormat = "%d 0 960 1024";

// Reads one simulation file into db; false when it is missing or cannot be read.
bool ReadSimulationFile(const char* name, MvDataBase& db)
{
    try {
        const MvFileSpec spec(name, MvFolder::MakerAppData);
        if (!FileExists(spec.GetSystemPath()))
            return false;
        db.Load(spec);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

// The numbers of a text; an item that is no number (also "nan" or "inf") reads as 0.
MvArray<double> ReadNumbers(const MvString& text)
{
    MvArray<double> numbers;
    ParseNumberList(numbers, text);
    double* v = numbers.GetData();
    for (int i = 0; i < numbers.GetSize(); ++i)
        if (!std::isfinite(v[i]))
            v[i] = 0.0;
    return numbers;
}

double ReadNumber(const char* key, const char* defaultValue)
{
    const double v = GetMonitorSimulationValue(key, defaultValue).ToDouble();
    return std::isfinite(v) ? v : 0.0;
}

// Samples equally spaced over 0..1, linear between them, ends clamped; n >= 2.
double SampleCurve(const double* samples, int n, double x)
{
    if (!(x > 0.0))
        return samples[0];
    if (x >= 1.0)
        return samples[n - 1];
    const double pos = x * double(n - 1);
    int i = int(pos);
    if (i >= n - 1)
        i = n - 2;
    const double f = pos - double(i);
    return samples[i] + (samples[i + 1] - samples[i]) * f;
}

// A curve of the text form: no number the identity, one the power, more the samples.
double ApplyCurve(const MvArray<double>& curve, double x)
{
    const int n = curve.GetSize();
    if (n == 0)
        return x;
    if (n == 1)
        return std::pow(x > 0.0 ? x : 0.0, curve[0]);
    return SampleCurve(curve.GetData(), n, x);
}

}  // namespace

void ReadMonitorSimulationFiles(MvDataBase& simulation, MvDataBase& controls)
{
    simulation.RemoveAll();
    controls.RemoveAll();
    if (!ReadSimulationFile(kMvMonitorSimulationFile, simulation))
        return;
    ReadSimulationFile(kMvMonitorSimulationControlsFile, controls);
}

int GetSimulatedMonitorCount()
{
    MvDataBase simulation;
    MvDataBase controls;
    ReadMonitorSimulationFiles(simulation, controls);
    int count = 0;
    while (count < kMaxMonitors) {
        const MvString section = simulation.GetString(MvString::Format("Display%d", count), "");
        if (section.IsEmpty() || !simulation.Exists(section))
            break;
        ++count;
    }
    return count;
}

MvRect GetSimulatedMonitorRect(int index)
{
    MvDataBase simulation;
    MvDataBase controls;
    ReadMonitorSimulationFiles(simulation, controls);
    const MvString key = simulation.GetString(MvString::Format("Rect%d", index), "");
    const MvString fallback = MvString::Format(kDefaultRectFormat, kDefaultMonitorStep * index);
    const MvString text = key.IsEmpty() ? fallback : simulation.GetString(key, fallback);
    MvArray<int> items;
    ParseNumberList(items, text);
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < items.GetSize(); ++i)
        v[i] = items[i];
    // In 64 bits, then saturated: the file may hold any numbers.
    const auto sum = [](int a, int b) {
        const int64_t s = int64_t(a) + b;
        return int32_t(s < INT32_MIN ? INT32_MIN : s > INT32_MAX ? INT32_MAX : s);
    };
    return MvRect(v[0], v[1], sum(v[0], v[2]), sum(v[1], v[3]));
}

MvString GetMonitorSimulationValue(const MvString& key, const MvString& defaultValue)
{
    MvDataBase simulation;
    MvDataBase controls;
    ReadMonitorSimulationFiles(simulation, controls);
    const MvString name = simulation.GetString("SimulonDisplay", "Display0");
    const MvString section = simulation.GetString(name, "");
    if (section.IsEmpty())
        return defaultValue;
    for (const MvDataBase* db : {&controls, &simulation}) {
        const MvDataBase* sub = db->GetSubDataBase(section);
        if (sub && sub->Exists(key))
            return sub->GetString(key, defaultValue);
    }
    return defaultValue;
}

MvDisplayRGB SimulateDisplayGamma(const MvDisplayRGB& rgb)
{
    MvGamma* gamma = NewGamma();
    if (!gamma)
        return rgb;
    MvArray<double> curves[3];
    try {
        gamma->Load();
        for (int c = 0; c < 3; ++c)
            gamma->GetChannel(c, curves[c]);
    } catch (...) {
        gamma->Delete();
        throw;
    }
    gamma->Delete();
    MvDisplayRGB out;
    for (int c = 0; c < 3; ++c) {
        const int n = curves[c].GetSize();
        const double x = rgb[c] / 255.0;
        out[c] = 255.0 * (n >= 2 ? SampleCurve(curves[c].GetData(), n, x) : x);
    }
    return out;
}

MvDisplayRGB SimulateDisplayMatrix(const MvDisplayRGB& rgb)
{
    const MvArray<double> items = ReadNumbers(GetMonitorSimulationValue("Matrix", "1 0 0 0 1 0 0 0 1"));
    double m[9] = {};
    for (int i = 0; i < 9 && i < items.GetSize(); ++i)
        m[i] = items[i];
    MvDisplayRGB out;
    for (int r = 0; r < 3; ++r) {
        const double v = m[3 * r] * rgb[0] + m[3 * r + 1] * rgb[1] + m[3 * r + 2] * rgb[2];
        out[r] = v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v;
    }
    return out;
}

MvDisplayRGB SimulateDisplayCurves(const MvDisplayRGB& rgb)
{
    static constexpr const char* kKeys[3] = {"RLUT", "GLUT", "BLUT"};
    MvDisplayRGB out;
    for (int c = 0; c < 3; ++c) {
        const MvArray<double> curve = ReadNumbers(GetMonitorSimulationValue(kKeys[c], "0 1"));
        out[c] = 255.0 * ApplyCurve(curve, rgb[c] / 255.0);
    }
    return out;
}

MvDisplayRGB SimulateDisplayGains(const MvDisplayRGB& rgb)
{
    const double brightness = ReadNumber("Brightness", "1.0");
    const double gains[3] = {ReadNumber("RedGain", "1.0"), ReadNumber("GreenGain", "1.0"),
                             ReadNumber("BlueGain", "1.0")};
    MvDisplayRGB out;
    for (int c = 0; c < 3; ++c)
        out[c] = rgb[c] * brightness * gains[c];
    return out;
}

MvDisplayRGB SimulateDisplayProfile(const MvDisplayRGB& rgb)
{
    const MvString profile = GetMonitorSimulationValue("ICCProfile", "");
    if (profile.IsEmpty())
        return rgb;
    MV_RAISE(FeatureMissing,
             MvString::Format("ICCProfile \"%s\": the display simulation cannot apply ICC profiles yet",
                              profile.c_str())
                 .c_str());
}

MvDisplayRGB SimulateDisplay(const MvDisplayRGB& rgb)
{
    return SimulateDisplayProfile(
        SimulateDisplayGains(SimulateDisplayCurves(SimulateDisplayMatrix(SimulateDisplayGamma(rgb)))));
}
