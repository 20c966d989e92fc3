/*
 * Simulates two colour-measuring instruments behind a socket that speaks a text message protocol.
 * Run polls the listening socket and the clients on its caller's thread; Serve feeds received
 * bytes to the connection's framer and sends back what Answer returns for each complete request.
 * One connection at a time holds the instrument: Connect assigns it and resets properties and
 * readings, and Disconnect or a lost connection gives it up. Measure turns samples, which may come
 * from another connection, into stored readings and sends an event to the holder, which then
 * fetches them with GetValues.
 */
#include "MvTechkonService.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "MvSimKit.h"

namespace {

// Both ends count: 300 nm in steps of 10 make 31 values. Samples handed over are wider, starting
// at 380 nm.
constexpr int kValueCount = 31;  // reflectance factors from 400 to 700 nm
constexpr double kFirstValueNm = 400.0;

using Properties = std::map<std::string, std::string>;

// What the light and the filter the instrument is set to do to a reading. A sample handed
// over is the sample as daylight (D50, with its ultraviolet) shows it without a polariser.
// - Optical brighteners in light, paper-like samples fluoresce in a band about 440 nm in
//   proportion to the ultraviolet of the measuring light: tungsten light (illuminant A,
//   condition M0) has about a third of daylight's, D65 a fifth more, fluorescent lamps
//   little, and the UV-cut filter of condition M2 takes it all away.
// - A polariser takes away the light reflected at the surface, about 1 % of the incident
//   light, which dark samples show most: they read lower, denser.
constexpr double kBrightenerGain = 0.04;  // reflectance daylight's UV adds at 440 nm on a bright paper
constexpr double kBrightenerNm = 440.0;
// Distance from the centre at which the band has fallen to 1/e, about 37 %: here at 415 and 465
// nm.
constexpr double kBrightenerWidthNm = 25.0;
constexpr double kSurfaceShare = 0.01;

// The defaults are the conditions a sample is handed over in, so they add no brightener change and
// no polariser loss.
struct Light {
    double ultraviolet = 1.0;  // relative to daylight's
    bool polarised = false;
};

std::string Upper(std::string text)
{
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Ignores case, since clients may set any text. Names beginning with F, such as F2 or F11, count
// as fluorescent; whatever is not listed, including D50 and an empty text, counts as daylight.
double UltravioletOf(const std::string& illuminant)
{
    const std::string name = Upper(illuminant);
    if (name == "A")
        return 0.3;
    if (name == "C")
        return 0.5;
    if (name == "D65")
        return 1.2;
    if (!name.empty() && name[0] == 'F')
        return 0.1;
    return 1.0;
}

// The light and filter as the instrument's properties stand: the illuminant, the
// polarisation filter and the measurement condition (M2: UV cut).
Light LightOf(const std::string& instrument, const Properties& properties)
{
    const bool spectroJet = instrument == "SpectroJet";
    // A property the instrument lacks reads as an empty text, which leads to daylight and no
    // polariser.
    auto property = [&properties](const char* name) {
        const auto found = properties.find(name);
        return found == properties.end() ? std::string() : found->second;
    };
    Light light;
    light.ultraviolet = UltravioletOf(property(spectroJet ? "ColorimetricIlluminant" : "Illuminant"));
    // Must follow the illuminant, because the UV cut overrides it: D65 with M2 ends at 0, not 1.2.
    if (Upper(property("MeasurementCondition")) == "M2")
        light.ultraviolet = 0.0;
    const std::string filter = Upper(property(spectroJet ? "ColorimetricPolarizationFilter" : "PolarizationFilter"));
    // The two instruments spell the switch differently, OFF in one set of defaults and FALSE in
    // the other, so both styles of "on" are accepted for either.
    light.polarised = filter == "ON" || filter == "TRUE" || filter == "1";
    return light;
}

// Values from kFirstValueNm in 10 nm steps.
void ApplyLight(std::vector<float>& reading, const Light& light)
{
    // Index 16. A reading of 0.75 there makes paper 0.5; one too short to reach it gets 0. The
    // value is taken before the loop, which changes the reading in place.
    const size_t at560 = size_t((560.0 - kFirstValueNm) / 10.0);
    // Brighteners are found in light samples: none below 0.6 at 560 nm, all from 0.9.
    const double paper = reading.size() > at560 ? std::clamp((reading[at560] - 0.6) / 0.3, 0.0, 1.0) : 0.0;
    for (size_t k = 0; k < reading.size(); ++k) {
        const double nm = kFirstValueNm + 10.0 * double(k);
        const double band = std::exp(-std::pow((nm - kBrightenerNm) / kBrightenerWidthNm, 2.0));
        // On bright paper at 440 nm, M2 takes off the full 0.04 and D65 adds 0.008; at D50 the
        // term is zero.
        double r = reading[k] + kBrightenerGain * (light.ultraviolet - 1.0) * paper * band;
        // A reading of 0.5 becomes 0.495. For very dark samples the floor of a quarter takes over:
        // 0.01 would fall to 0.0001 and stays at 0.0025 instead.
        if (light.polarised)
            r = std::max(r - kSurfaceShare * (1.0 - r), 0.25 * r);
        reading[k] = float(std::clamp(r, 0.0, 2.0));
    }
}

// Built once, at the first call. Connect copies the table, so SetProperty changes the copy and the
// next Connect starts from these defaults again.
const Properties& SpectroDensProperties()
{
    static const Properties properties = {
        {"HardwareVersion", "3"}, {"DeviceType", "SpectroDens_Premium"}, {"SerialNumber", "SD-20102"},
        {"FirmwareVersion", "2.1.0"}, {"Illuminant", "D50"}, {"Observer", "O2"}, {"PolarizationFilter", "OFF"},
        {"WhiteReference", "Absolute"}, {"DensityFilter", "Status E"}, {"MeasurementCondition", "M0"},
        {"MeasurementMode", "Remission"},
    };
    return properties;
}

// The names listed here are the only ones Property accepts for this instrument. Colorimetry and
// density have separate polarisation filters, and LightOf looks at the colorimetric one.
const Properties& SpectroJetProperties()
{
    static const Properties properties = {
        {"SpectroJetGeneration", "2"}, {"SerialNumber", "SJ-20102"}, {"FirmwareDate", "2021-03-04"},
        {"FirmwareVersion", "1.07"}, {"ColorimetricIlluminant", "D50"}, {"ColorimetricObserver", "O2"},
        {"ColorimetricPolarizationFilter", "FALSE"}, {"ColorimetricWhiteReference", "Absolute"},
        {"DensityFilter", "Status T"}, {"DensityPolarizationFilter", "FALSE"}, {"DensityWhiteReference", "Paper"},
        {"MeasuredPatchWidth", "6"}, {"PatchWidth", "6"}, {"ScanLength", "240"}, {"ScanParameters", "Normal"},
        {"Position", "0"}, {"PositionRelative", "0"}, {"RemoveScanBoundaries", "TRUE"},
        {"MeasurementCondition", "M0"},
    };
    return properties;
}

std::string Message(const std::string& type, const std::string& name, const std::string& data = "")
{
    return MvTechkonMessageText(type, name, data);
}

// Repeats the type and name of the request and puts the error in the data, such as "Error: 4" with
// its description on a second line.
std::string Failure(const std::string& type, const std::string& name, int code, const std::string& description)
{
    return Message(type, name, "Error: " + std::to_string(code) + "\r\nDescription: " + description);
}

// One spectrum a line, TAB between the values; an empty text gives none, a bad value false.
bool ParseSpectra(const std::string& data, std::vector<std::vector<float>>& spectra)
{
    for (const std::string& line : MvTechkonLines(data)) {
        if (line.empty())
            continue;
        std::vector<float>& spectrum = spectra.emplace_back();
        const char* at = line.c_str();
        while (*at) {
            char* end = nullptr;
            const float value = std::strtof(at, &end);
            if (end == at || value < 0.0f || value > 2.0f)
                return false;
            spectrum.push_back(value);
            at = end;
            // Also skips separators at the end of a line; otherwise strtof would find no number in
            // the rest and the line would be refused.
            while (*at == '\t' || *at == ' ')
                ++at;
        }
        if (int(spectrum.size()) != MvSimKit::kSampleBands)
            return false;
    }
    return true;
}

}  // namespace

// The port is read back from the socket rather than copied from the argument, since port 0 lets
// the system choose one. If listening fails, Run returns at once.
MvTechkonService::MvTechkonService(int port)
{
    mListen = MvTechkonListen(port);
    if (mListen >= 0)
        mPort = MvTechkonPortOf(mListen);
}

MvTechkonService::~MvTechkonService()
{
    for (const Connection& connection : mConnections)
        close(connection.socket);
    if (mListen >= 0)
        close(mListen);
}

// Blocks until stop is set, which it notices after at most one poll time-out when no client is
// active.
void MvTechkonService::Run(const std::atomic<bool>& stop)
{
    while (!stop.load(std::memory_order_relaxed) && mListen >= 0) {
        // Rebuilt every round so that entry i belongs to connection i - 1; entry 0 is the
        // listening socket.
        std::vector<pollfd> entries{{mListen, POLLIN, 0}};
        for (const Connection& connection : mConnections)
            entries.push_back({connection.socket, POLLIN, 0});
        // A signal ends the wait (EINTR); the time-out covers one that came just before it.
        if (poll(entries.data(), entries.size(), 200) <= 0)
            continue;
        // Lost clients are collected first and dropped after the loop, because Drop erases from
        // mConnections and would shift the indexes still in use.
        std::vector<int> closed;
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].revents && !Serve(mConnections[i - 1]))
                closed.push_back(entries[i].fd);
        for (const int client : closed)
            Drop(client);
        if (entries[0].revents & POLLIN)
            Accept();
    }
}

void MvTechkonService::Accept()
{
    const int client = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0)
        mConnections.push_back({client, {}});
}

// Reads once per call, as poll has reported the socket ready. False tells Run to drop the
// connection: the peer has closed it, or receiving or sending failed. An interrupted or empty read
// keeps it.
bool MvTechkonService::Serve(Connection& connection)
{
    char chunk[4096];
    const ssize_t n = recv(connection.socket, chunk, sizeof(chunk), 0);
    if (n <= 0)
        return n < 0 && (errno == EINTR || errno == EAGAIN);
    connection.framer.Append(chunk, size_t(n));
    MvTechkonRequest request;
    // One chunk can hold several requests or only part of one. All complete ones are answered now,
    // since poll reports new bytes on the socket, not requests waiting in the framer.
    while (connection.framer.Next(request))
        for (const std::string& text : Answer(connection.socket, request))
            if (!MvTechkonSendAll(connection.socket, text))
                return false;
    return true;
}

void MvTechkonService::Drop(int client)
{
    for (auto it = mConnections.begin(); it != mConnections.end(); ++it) {
        if (it->socket == client) {
            close(client);
            mConnections.erase(it);
            break;
        }
    }
    // The system reuses descriptor numbers, so without this a later client with the same number
    // would be taken for the holder of the instrument.
    if (client == mInstrumentClient) {
        mInstrumentClient = -1;
        mInstrument.clear();
    }
}

// The order of the tests matters: requests above the check of the holder are open to every
// connection, those below it to the holder alone.
std::vector<std::string> MvTechkonService::Answer(int client, const MvTechkonRequest& request)
{
    const std::string& type = request.type;
    const std::string& name = request.name;
    if (type == "Init" && name == "Init")
        return {Message("Init", "Init", "OK")};
    if (type == "Connect" && name == "Connect")
        return {Connect(client, request.data)};
    if (type == "Disconnect") {
        // Any client gets OK, but only the holder's request releases the instrument.
        if (client == mInstrumentClient) {
            mInstrumentClient = -1;
            mInstrument.clear();
        }
        return {Message("Disconnect", "", "OK")};
    }
    if (type == "SendMessage" && name == "SimulatedSamples")
        return {Measure(request.data)};
    if (client != mInstrumentClient)
        return {Failure(type, name, 2, "No instrument connected")};
    if (type == "GetProperty" || type == "SetProperty") {
        // The reply may grow to two messages in one text, which are sent together.
        std::string reply = Property(type, name, request.data);
        // The plug-in learns the generation from the event, and both filters from one query.
        if (type == "GetProperty" && name == "SpectroJetGeneration")
            reply += Message("SendMessage", name, mProperties[name]);
        if (type == "GetProperty" && name == "ColorimetricPolarizationFilter")
            reply += Property(type, "DensityPolarizationFilter", "");
        return {reply};
    }
    if (type == "GetValues")
        return {Values(name)};
    // Calibration answers at once with two messages, an echo of the request and the result; no
    // reading or property changes.
    if (type == "SendMessage" && mInstrument == "SpectroDens" && name == "StartCalibration")
        return {Message(type, name) + Message("SendMessage", "CalibrationAbsolute", "OK")};
    if (type == "SendMessage" && mInstrument == "SpectroJet" && name == "AbsWhiteCalibration")
        return {Message(type, name) + Message("SetProperty", "AbsWhiteCalibration", "OK")};
    return {Failure(type, name, 1, "Unknown request")};
}

// A known name moves the instrument to this client even if another holds it. An unknown one
// answers FALSE and leaves the present holder, properties and readings alone.
std::string MvTechkonService::Connect(int client, const std::string& instrument)
{
    const bool known = instrument == "SpectroDens" || instrument == "SpectroJet";
    if (known) {
        mInstrumentClient = client;
        mInstrument = instrument;
        mProperties = instrument == "SpectroDens" ? SpectroDensProperties() : SpectroJetProperties();
        mReadings.clear();
    }
    return Message("SendMessage", "ConnectionState", known ? "TRUE" : "FALSE");
}

std::string MvTechkonService::Property(const std::string& type, const std::string& name, const std::string& data)
{
    const auto found = mProperties.find(name);
    if (found == mProperties.end())
        return Failure(type, name, 3, "Unknown property " + name);
    // Setting one of these two identity properties is no error: the value stays, and the reply
    // shows the one kept.
    if (type == "SetProperty" && name != "SpectroJetGeneration" && name != "SerialNumber")
        found->second = data;
    return Message(type, name, found->second);
}

std::string MvTechkonService::Values(const std::string& name) const
{
    // The colorimetric value names of the SpectroJet carry a patch number ahead of the values.
    const bool spectroJet = mInstrument == "SpectroJet";
    const bool scan = name == (spectroJet ? "ScanRemissionColorimetric" : "ScanSampleRemission");
    const bool spot = spectroJet ? name == "SpotRemissionColorimetric"
                                 : name == "SampleRemission" || name == "ReferenceRemission";
    if (!scan && !spot)
        return Failure("GetValues", name, 4, "Unknown values " + name);
    // The name must fit the last measurement: after three samples the spot names answer error 5,
    // and after a single one the scan name does.
    if (mReadings.empty() || scan != (mReadings.size() > 1))
        return Failure("GetValues", name, 5, "No measurement");
    std::string data;
    for (size_t i = 0; i < mReadings.size(); ++i) {
        if (i)
            data += "\r\n";
        if (spectroJet)
            data += std::to_string(i + 1) + "\t";
        for (size_t k = 0; k < mReadings[i].size(); ++k) {
            char value[32];
            // Five decimals, with a TAB before all but the first value. ApplyLight keeps readings
            // within 0 to 2, so the text fits the buffer easily.
            std::snprintf(value, sizeof(value), k ? "\t%.5f" : "%.5f", double(mReadings[i][k]));
            data += value;
        }
    }
    return Message("GetValues", name, data);
}

std::string MvTechkonService::Measure(const std::string& data)
{
    std::vector<std::vector<float>> spectra;
    if (!ParseSpectra(data, spectra))
        return Failure("SendMessage", "SimulatedSamples", 6, "A sample is not 36 reflectances from 380 nm");
    if (mInstrumentClient < 0)
        return Failure("SendMessage", "SimulatedSamples", 2, "No instrument connected");
    // A request without samples measures one generated spectrum; the counter moves on so that the
    // next such request uses the next number.
    if (spectra.empty())
        spectra.push_back(MvSimKit::SmoothSpectrum(mOwnSamples++, 0, MvSimKit::kSampleBands));
    // Taken before the spectra are moved away in the next statement.
    const int count = int(spectra.size());
    MvSimKit::SetSamples(std::move(spectra));
    const std::string instrument = "TECHKON " + mInstrument;
    // Read once, so that all patches of a scan are seen under the same settings.
    const Light light = LightOf(mInstrument, mProperties);
    mReadings.clear();
    for (int i = 0; i < count; ++i) {
        mReadings.push_back(*MvSimKit::ReadSample(instrument, i, kValueCount, kFirstValueNm, 10.0));
        ApplyLight(mReadings.back(), light);
    }
    const bool scan = count > 1;
    const std::string event = mInstrument == "SpectroDens"
        ? Message("SendMessage", "Measurement", scan ? "ScanSample" : "Sample")
        : Message("SendMessage", scan ? "ScanMeasurement" : "SpotMeasurement");
    // Sent after the readings are stored, because the holder may answer the event by asking for
    // them. If the holder made this request itself, it receives the event before the OK.
    if (!MvTechkonSendAll(mInstrumentClient, event))
        return Failure("SendMessage", "SimulatedSamples", 2, "No instrument connected");
    return Message("SendMessage", "SimulatedSamples", "OK");
}

