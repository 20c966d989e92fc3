/*
 * Simulates up to three monitors, and the colour behaviour of one of them, from two text files. A
 * static initialiser registers a back end that lists the monitors with their rectangles and
 * refuses gamma ramps. The colour steps take an RGB vector and return a changed copy; all but the
 * gamma step get their settings through GetMonitorSimulationValue, and SimulateDisplay chains them
 * from gamma ramp to profile. No setting is cached: the files are read again for every value asked
 * for, so an edit takes effect at the next call.
 */
#include "MvDevices/MvMonitorSimulation.h"

#include <cmath>

#include "MvColor/ICC/MvICCProfile.h"
#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafo.h"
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
    // A missing file and one that raises MvError while loading end alike, as false, so the callers
    // go on with defaults instead of failing.
    try {
        const MvFileSpec fileSpec(name, MvFolder::MakerAppData);
        if (!FileExists(fileSpec))
            return false;
        db.Load(fileSpec);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

// The numbers of a text separated by blanks, tabs or line ends; an item that is no
// number (also "nan" or "inf") reads as 0.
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

// A number list up to the first item that is no number; "nan" and "inf" read as 0.
MvVector ReadList(const MvString& text)
{
    MvVector list;
    list.FromString(text);
    double* v = list.GetBuffer();
    for (int i = 0; i < list.GetDim(); ++i)
        if (!std::isfinite(v[i]))
            v[i] = 0.0;
    return list;
}

// The default goes through the same text conversion as a value from the files. A setting such as
// "inf" becomes 0, which as a gain sets its channel to 0.
double ReadNumber(const char* key, const char* defaultValue)
{
    const double v = GetMonitorSimulationValue(key, defaultValue).ToDouble();
    return std::isfinite(v) ? v : 0.0;
}

// A curve of the list form: no number the identity, one the power, more the samples.
double ApplyCurve(const MvVector& curve, double x)
{
    const int n = curve.GetDim();
    if (n <= 0)
        return x;
    // The base is held at 0 because a negative one with a fractional exponent gives NaN. With the
    // single number 2, x = 0.5 becomes 0.25.
    if (n == 1)
        return std::pow(x > 0.0 ? x : 0.0, curve[0]);
    return curve.Lookup(x);
}

// The copy that a step returns; the steps work on the first three values.
MvVector StepResult(const MvVector& rgb)
{
    if (rgb.GetDim() < 3)
        MV_RAISE(DimMismatch, MvString::Format("display simulation of %d values, 3 needed", rgb.GetDim()).c_str());
    // The steps write through GetBuffer, so the copy must have storage of its own or the caller's
    // vector could change with it.
    MvVector out(rgb);
    out.MakeUnique();
    return out;
}

}  // namespace

void ReadMonitorSimulationFiles(MvDataBase& simulation, MvDataBase& controls)
{
    simulation.RemoveAll();
    controls.RemoveAll();
    // Without the first file the controls are of no use, as the section names come from the first.
    // The result of the second read is ignored because its values are optional.
    if (!ReadSimulationFile(kMvMonitorSimulationFile, simulation))
        return;
    ReadSimulationFile(kMvMonitorSimulationControlsFile, controls);
}

namespace {

// The simulated monitors as a display back end; the files are read on every listing.
class MvSimulatedDisplay final : public MvDisplayBackEnd {
public:
    const char* GetName() const override { return "Simulation"; }
    void EnumMonitors(MvArray<MvDisplayMonitor>& out) override
    {
        out.RemoveAll();
        const int count = GetSimulatedMonitorCount();
        for (int i = 0; i < count; ++i) {
            MvDisplayMonitor monitor;
            monitor.mMonitorRect = GetSimulatedMonitorRect(i);
            monitor.mWorkRect = monitor.mMonitorRect;
            monitor.mDeviceName = MvString::Format("Simulated Monitor %d", i);
            monitor.mPrimary = i == 0;
            out.Append(monitor);
        }
    }
    void ReadGammaRamp(const MvString& deviceName, uint16_t*) override
    {
        MV_RAISE(VideocardHasNoGammaTable, deviceName.c_str());
    }
    void WriteGammaRamp(const MvString& deviceName, const uint16_t*) override
    {
        MV_RAISE(VideocardHasNoGammaTable, deviceName.c_str());
    }
};

// The back end of this copy of the library; its registration ends with it (at process
// end, or when the plug-in holding the copy is unloaded).
struct SimulationRegistration {
    MvSimulatedDisplay display;
    ~SimulationRegistration()
    {
        // Another back end may have been set since; clearing it here would remove a registration
        // that is not this object's.
        if (GetSimulationBackEnd() == &display)
            SetSimulationBackEnd(nullptr);
    }
};

// A local static is built at its first use, so registering works during static initialisation in
// whatever order the source files are initialised.
SimulationRegistration& Registration()
{
    static SimulationRegistration registration;
    return registration;
}

// The comma expression runs the registration as a side effect of initialising the constant.
[[maybe_unused]] const bool gSimulationRegistered = (RegisterMonitorSimulation(), true);

}  // namespace

void RegisterMonitorSimulation() { SetSimulationBackEnd(&Registration().display); }

// With Display0 and Display2 usable but Display1 missing the answer is 1, since counting stops at
// the first gap; the simulated monitors are therefore numbered from 0 without holes.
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
    // The lookup has two stages: "Rect1" gives the name of a key, and that key holds the numbers.
    // If either is missing, the default layout applies: for index 1 the text is "1280 0 960 1024",
    // which gives left 1280, top 0, right 2240 and bottom 1024.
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
    // The controls come first so that they override the simulation file. Existence decides, not
    // content: a key present in the controls with an empty value still hides the one in the
    // simulation file.
    for (const MvDataBase* db : {&controls, &simulation}) {
        const MvDataBase* sub = db->GetSubDataBase(section);
        if (sub && sub->Exists(key))
            return sub->GetString(key, defaultValue);
    }
    return defaultValue;
}

MvVector SimulateDisplayGamma(const MvVector& rgb)
{
    MvVector out = StepResult(rgb);
    MvGamma* gamma = NewGamma();
    if (!gamma)
        return out;
    MvVector curves[3];
    try {
        gamma->Load();
        for (int c = 0; c < 3; ++c)
            gamma->GetChannel(c, curves[c]);
    } catch (...) {
        // The gamma object is released through its own Delete, so a failing Load or GetChannel has
        // to release it here before the error goes on.
        gamma->Delete();
        throw;
    }
    gamma->Delete();
    double* v = out.GetBuffer();
    for (int c = 0; c < 3; ++c)
        v[c] = 255.0 * curves[c].Lookup(v[c] / 255.0);
    return out;
}

MvVector SimulateDisplayMatrix(const MvVector& rgb)
{
    MvVector out = StepResult(rgb);
    const MvArray<double> items = ReadNumbers(GetMonitorSimulationValue("Matrix", "1 0 0 0 1 0 0 0 1"));
    MvMatrix m(3, 3);  // missing items stay 0
    // Item i goes to row i / 3 and column i % 3, so item 5 is the share of blue in the new green.
    // A list of just "1 0 0" keeps red and sets green and blue to 0.
    for (int i = 0; i < 9 && i < items.GetSize(); ++i)
        m.GetValueRef(i / 3, i % 3) = items[i];
    const MvVector mixed = m * rgb.SubVector(0, 3);
    double* v = out.GetBuffer();
    for (int c = 0; c < 3; ++c)
        v[c] = mixed[c];
    out.Clip(0.0, 255.0, 0, 2);
    return out;
}

MvVector SimulateDisplayCurves(const MvVector& rgb)
{
    static constexpr const char* kKeys[3] = {"RLUT", "GLUT", "BLUT"};
    MvVector out = StepResult(rgb);
    double* v = out.GetBuffer();
    for (int c = 0; c < 3; ++c) {
        const MvVector curve = ReadList(GetMonitorSimulationValue(kKeys[c], "0 1"));
        // With the samples "0 0.25 1" an input of 127.5 is looked up at 0.5, meets the middle
        // sample and leaves as 63.75.
        v[c] = 255.0 * ApplyCurve(curve, v[c] / 255.0);
    }
    return out;
}

MvVector SimulateDisplayGains(const MvVector& rgb)
{
    MvVector out = StepResult(rgb);
    const double brightness = ReadNumber("Brightness", "1.0");
    const double gains[3] = {ReadNumber("RedGain", "1.0"), ReadNumber("GreenGain", "1.0"),
                             ReadNumber("BlueGain", "1.0")};
    double* v = out.GetBuffer();
    for (int c = 0; c < 3; ++c)
        v[c] = v[c] * brightness * gains[c];
    return out;
}

MvVector SimulateDisplayProfile(const MvVector& rgb)
{
    MvVector out = StepResult(rgb);
    const MvString profile = GetMonitorSimulationValue("ICCProfile", "");
    if (profile.IsEmpty())
        return out;
    MvFileSpec file(profile);
    // A bare file name is looked for in the colour profile folder; a value that brings its own
    // folder is used as it stands.
    if (file.GetFolder().IsEmpty())
        file = MvFileSpec(profile, MvFolder::ColorProfiles);
    MvObjectPtr<MvICCProfile> icc;
    icc.Adopt(new MvICCProfile);
    icc->ReadFile(file, 2);
    MvObjectPtr<MvTrafo> trafo;
    trafo.Adopt(icc->CreateTrafo(3, kICCNoLink));
    if (!trafo)
        MV_RAISE(PtrInvalid, MvString::Format("ICCProfile \"%s\" has no absolute-intent transform", profile.c_str()).c_str());
    return trafo->Apply(out);
}

MvVector SimulateDisplay(const MvVector& rgb)
{
    // The innermost call runs first. The order matters: the matrix step limits its result to
    // 0..255, while the gains after the curves may pass 255 and reach the profile step that way.
    return SimulateDisplayProfile(
        SimulateDisplayGains(SimulateDisplayCurves(SimulateDisplayMatrix(SimulateDisplayGamma(rgb)))));
}
