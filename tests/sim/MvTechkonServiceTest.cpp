// The simulated Techkon device service in-process, on a port the system chooses, spoken to
// over its socket as the plug-in and the default mode's sample hand-over speak to it.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "MvSimKit.h"
#include "MvTechkonService.h"
#include "MvTechkonWire.h"

namespace {

class MvTechkonServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MvSimKit::Reset();
        ASSERT_TRUE(mService.Listening());
        mThread = std::thread([this] { mService.Run(mStop); });
        mClient = MvTechkonConnect(mService.Port());
        ASSERT_GE(mClient, 0);
    }
    void TearDown() override
    {
        close(mClient);
        mStop = true;
        mThread.join();
        MvSimKit::Reset();
    }

    // The messages that arrive on a socket until count of them came or waitMs passed without one.
    std::vector<MvTechkonRequest> Receive(int socket, size_t count, int waitMs = 2000)
    {
        std::vector<MvTechkonRequest> messages;
        MvTechkonRequest message;
        pollfd entry{socket, POLLIN, 0};
        while (messages.size() < count && poll(&entry, 1, waitMs) > 0) {
            char chunk[4096];
            const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            mFramer.Append(chunk, size_t(n));
            while (mFramer.Next(message))
                messages.push_back(message);
        }
        return messages;
    }
    // One request of the instrument's client and the first message of its reply.
    MvTechkonRequest Ask(const std::string& type, const std::string& name, const std::string& data = "")
    {
        EXPECT_TRUE(MvTechkonSendAll(mClient, MvTechkonMessageText(type, name, data)));
        const std::vector<MvTechkonRequest> reply = Receive(mClient, 1);
        return reply.empty() ? MvTechkonRequest{} : reply[0];
    }
    void ConnectInstrument(const std::string& instrument)
    {
        ASSERT_EQ(Ask("Connect", "Connect", instrument).data, "TRUE");
    }

    std::atomic<bool> mStop{false};
    MvTechkonService mService{0};
    std::thread mThread;
    int mClient = -1;
    MvTechkonFramer mFramer;
};

// A sample of 36 reflectances from 380 nm, level apart from the others.
std::vector<float> Sample(float level)
{
    std::vector<float> spectrum(MvSimKit::kSampleBands);
    for (int k = 0; k < MvSimKit::kSampleBands; ++k)
        spectrum[size_t(k)] = level + 0.005f * float(k);
    return spectrum;
}

// The TAB-separated numbers of a values line.
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> numbers;
    for (const char* at = line.c_str(); *at;) {
        char* end = nullptr;
        numbers.push_back(std::strtod(at, &end));
        at = *end ? end + 1 : end;
    }
    return numbers;
}

TEST_F(MvTechkonServiceTest, HandedSamplesAreMeasuredWithTheEventOfEachInstrument)
{
    struct Case {
        const char* instrument;
        size_t samples;
        const char* event;
        const char* eventData;
        const char* values;
        size_t leadingFields;
    };
    const Case cases[] = {
        {"SpectroDens", 1, "Measurement", "Sample", "SampleRemission", 0},
        {"SpectroDens", 3, "Measurement", "ScanSample", "ScanSampleRemission", 0},
        {"SpectroJet", 1, "SpotMeasurement", "", "SpotRemissionColorimetric", 1},
        {"SpectroJet", 3, "ScanMeasurement", "", "ScanRemissionColorimetric", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + c.values);
        ConnectInstrument(c.instrument);
        std::vector<std::vector<float>> spectra;
        for (size_t i = 0; i < c.samples; ++i)
            spectra.push_back(Sample(0.1f + 0.2f * float(i)));
        ASSERT_TRUE(MvTechkonHandSamples(mService.Port(), spectra));
        const std::vector<MvTechkonRequest> event = Receive(mClient, 1);
        ASSERT_EQ(event.size(), 1u);
        EXPECT_EQ(event[0].type, "SendMessage");
        EXPECT_EQ(event[0].name, c.event);
        EXPECT_EQ(event[0].data, c.eventData);

        const MvTechkonRequest values = Ask("GetValues", c.values);
        EXPECT_EQ(values.name, c.values);
        const std::vector<std::string> lines = MvTechkonLines(values.data);
        ASSERT_EQ(lines.size(), c.samples) << values.data;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::vector<double> numbers = Numbers(lines[i]);
            ASSERT_EQ(numbers.size(), 31 + c.leadingFields);
            if (c.leadingFields) {
                EXPECT_EQ(numbers[0], double(i + 1));
            }
            // 400 to 700 nm of the sample, with the instrument's small deviation.
            for (int k = 0; k < 31; ++k)
                EXPECT_NEAR(numbers[c.leadingFields + size_t(k)], spectra[i][size_t(k + 2)], 0.02) << k;
        }
        // The same sample reads the same again.
        ASSERT_TRUE(MvTechkonHandSamples(mService.Port(), spectra));
        Receive(mClient, 1);
        EXPECT_EQ(Ask("GetValues", c.values).data, values.data);
    }
}

// The light and filter the plug-in sets for a measurement condition change what is read:
// the brighteners of a light paper fluoresce at 440 nm with the light's ultraviolet (none
// through M2's UV cut, little in tungsten light, most in D65), a polariser darkens dark
// samples; what lies beyond 600 nm, and a dark sample's blue, stay as they were.
TEST_F(MvTechkonServiceTest, ReadingsFollowTheLightAndFilterTheInstrumentIsSetTo)
{
    struct Instrument {
        const char* name;
        const char* values;
        size_t leadingFields;
        const char* illuminant;
        const char* filter;
        const char* filterOn;
        const char* filterOff;
    };
    const Instrument instruments[] = {
        {"SpectroDens", "ScanSampleRemission", 0, "Illuminant", "PolarizationFilter", "ON", "OFF"},
        {"SpectroJet", "ScanRemissionColorimetric", 1, "ColorimetricIlluminant", "ColorimetricPolarizationFilter",
            "TRUE", "FALSE"},
    };
    constexpr size_t k440 = 4;  // of 31 values from 400 nm
    constexpr size_t k650 = 25;
    for (const Instrument& instrument : instruments) {
        SCOPED_TRACE(instrument.name);
        ConnectInstrument(instrument.name);
        // A bright paper and a deep shadow, read in the condition, light and filter given.
        auto read = [&](const char* condition, const char* illuminant, bool polarised) {
            EXPECT_FALSE(Ask("SetProperty", "MeasurementCondition", condition).data.empty());
            EXPECT_EQ(Ask("SetProperty", instrument.illuminant, illuminant).data, illuminant);
            const char* filter = polarised ? instrument.filterOn : instrument.filterOff;
            EXPECT_EQ(Ask("SetProperty", instrument.filter, filter).data, filter);
            const std::vector<float> deepShadow(MvSimKit::kSampleBands, 0.01f);
            EXPECT_TRUE(MvTechkonHandSamples(mService.Port(), {Sample(0.85f), deepShadow}));
            Receive(mClient, 1);
            std::vector<std::vector<double>> readings;
            for (const std::string& line : MvTechkonLines(Ask("GetValues", instrument.values).data)) {
                std::vector<double> numbers = Numbers(line);
                numbers.erase(numbers.begin(), numbers.begin() + long(instrument.leadingFields));
                EXPECT_EQ(numbers.size(), 31u);
                numbers.resize(31);
                readings.push_back(numbers);
            }
            EXPECT_EQ(readings.size(), 2u);
            readings.resize(2, std::vector<double>(31));
            return readings;
        };
        const auto daylight = read("M1", "D50", false);
        const auto tungsten = read("M0", "A", false);
        const auto uvCut = read("M2", "D50", false);
        const auto d65 = read("M1", "D65", false);
        const auto polarised = read("M3", "D50", true);
        const auto paper = [](const std::vector<std::vector<double>>& r) { return r[0]; };
        const auto shadow = [](const std::vector<std::vector<double>>& r) { return r[1]; };

        EXPECT_LT(paper(uvCut)[k440], paper(tungsten)[k440] - 0.005);
        EXPECT_LT(paper(tungsten)[k440], paper(daylight)[k440] - 0.005);
        EXPECT_LT(paper(daylight)[k440], paper(d65)[k440] - 0.002);
        for (const auto* r : {&tungsten, &uvCut, &d65}) {
            EXPECT_NEAR(paper(*r)[k650], paper(daylight)[k650], 1e-4);
            EXPECT_NEAR(shadow(*r)[k440], shadow(daylight)[k440], 1e-4);
        }
        // About 1 % of the light off the surface: a shadow of about 1 % reads far lower.
        EXPECT_LT(shadow(polarised)[k650], 0.8 * shadow(daylight)[k650]);
        EXPECT_GT(shadow(polarised)[k650], 0.0);
        EXPECT_NEAR(paper(polarised)[k650], paper(daylight)[k650], 0.003);
    }
}

TEST_F(MvTechkonServiceTest, WithoutAHandOverItMeasuresItsOwnSamplesEachDifferent)
{
    ConnectInstrument("SpectroJet");
    std::string previous;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(MvTechkonHandSamples(mService.Port(), {}));
        ASSERT_EQ(Receive(mClient, 1).size(), 1u);
        const std::string data = Ask("GetValues", "SpotRemissionColorimetric").data;
        EXPECT_EQ(Numbers(data).size(), 32u) << data;
        EXPECT_NE(data, previous);
        previous = data;
    }
}

TEST_F(MvTechkonServiceTest, RepliesAndFaults)
{
    // Before Connect the client has no instrument.
    EXPECT_NE(Ask("GetProperty", "SerialNumber").data.find("No instrument connected"), std::string::npos);
    EXPECT_FALSE(MvTechkonHandSamples(mService.Port(), {Sample(0.2f)}));
    EXPECT_EQ(Ask("Connect", "Connect", "SpectroPen").data, "FALSE");
    ConnectInstrument("SpectroDens");
    EXPECT_EQ(Ask("GetProperty", "HardwareVersion").data, "3");
    EXPECT_EQ(Ask("SetProperty", "Illuminant", "D65").data, "D65");
    EXPECT_EQ(Ask("GetProperty", "Illuminant").data, "D65");
    const std::pair<MvTechkonRequest, const char*> faults[] = {
        {Ask("GetProperty", "ColorimetricIlluminant"), "Error: 3"},  // a SpectroJet property
        {Ask("GetValues", "SampleRemission"), "Error: 5"},           // nothing measured yet
        {Ask("GetValues", "SpotRemissionColorimetric"), "Error: 4"},
        {Ask("Calibrate", "Now"), "Error: 1"},
    };
    for (const auto& [reply, code] : faults)
        EXPECT_EQ(reply.data.rfind(code, 0), 0u) << reply.data;
    // A sample that is not 36 reflectances is refused, and no event follows.
    const int hand = MvTechkonConnect(mService.Port());
    ASSERT_TRUE(MvTechkonSendAll(hand, MvTechkonMessageText("SendMessage", "SimulatedSamples", "0.5\t0.5")));
    const std::vector<MvTechkonRequest> refused = Receive(hand, 1);
    close(hand);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].data.rfind("Error: 6", 0), 0u);
    EXPECT_TRUE(Receive(mClient, 1, 100).empty());
    // Disconnect gives the instrument up.
    EXPECT_EQ(Ask("Disconnect", "").data, "OK");
    EXPECT_FALSE(MvTechkonHandSamples(mService.Port(), {Sample(0.2f)}));
    EXPECT_TRUE(Receive(mClient, 1, 100).empty());
}

}  // namespace
