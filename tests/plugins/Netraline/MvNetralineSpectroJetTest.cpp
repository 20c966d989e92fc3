// The SpectroJet conversation request by request.
#include <string>
#include <vector>

#include "MvNetralineFixture.h"

namespace {

using P = MvTechkonPeer;

// Opening takes four requests: one generation query settles what the SpectroDens needs two
// properties for, and the serial number follows.
TEST_F(MvNetralineTest, SpectroJetOpenTakesTheGenerationFromTheEventInItsReply)
{
    MvScriptSpectroJet(mPeer);
    Make(kSpectroJet)->Open();
    ExpectConversation({
        "Init|Init|MvNetraline-Plugin",
        "Connect|Connect|SpectroJet",
        "GetProperty|SpectroJetGeneration|",
        "GetProperty|SerialNumber|",
    });
    // The generation from the opening conversation decides both the device version and the list of
    // conditions. Names in the lists are separated by tabs.
    EXPECT_EQ(Info("GetDeviceVersion"), "2");
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M0\tM1\tM2\tM3");
    EXPECT_EQ(Info("GetIlluminantNames"), "A\tC\tD50\tD65\tF2\tF7\tF11");
    EXPECT_EQ(Info("SerialNumber"), "SJ-2208");
}

// Generations are matched exactly, not by a threshold as on the SpectroDens: only 2 offers M0 to
// M3. An empty value and the unknown 3 both give device version 0 with M0 alone, and opening still
// succeeds.
TEST_F(MvNetralineTest, SpectroJetGenerationDecidesClassAndConditions)
{
    struct Case {
        const char* generation;
        const char* deviceVersion;
        const char* names;
    };
    const Case cases[] = {{"", "0", "M0"}, {"1", "1", "M0"}, {"2", "2", "M0\tM1\tM2\tM3"}, {"3", "0", "M0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generation);
        OpenSpectroJet(MvSpectroJetScript{.generation = c.generation});
        EXPECT_EQ(Info("GetDeviceVersion"), c.deviceVersion);
        EXPECT_EQ(Info("GetMeasurementConditionNames"), c.names);
        // Each round needs a newly opened device, because the generation is read while opening.
        mHost.Destroy(mDevice);
    }
}

// As on the SpectroDens, a connect request without the connection event makes Open fail rather
// than leave a half-open device.
TEST_F(MvNetralineTest, SpectroJetWithoutConnectionEventIsNotFound)
{
    MvScriptSpectroJet(mPeer, MvSpectroJetScript{.connects = false});
    Make(kSpectroJet);
    EXPECT_EQ(Catch([&] { mDevice->Open(); }).code, MvErr::MeasDeviceNotFound);
}

// Works like the SpectroDens conditions but with two filters, colorimetric and density, each
// compared and sent separately. Where requests are due they follow the order condition,
// colorimetric filter, density filter, illuminant.
TEST_F(MvNetralineTest, SpectroJetConditionsSetBothFiltersAndTheIlluminant)
{
    struct Case {
        const char* what;
        MvSpectroJetScript script;
        const char* condition;
        std::vector<std::string> requests;
    };
    // The second case differs from M0 only in the density filter, so that one request follows the
    // condition. On generation 1 the condition request is left out, and only the change from D65
    // to A is sent. Reported states may be 0, 1 or true, but the requests carry TRUE or FALSE.
    const Case cases[] = {
        {"M1, filters on, D65", {.polarizationFilter = "1", .densityPolarizationFilter = "1", .illuminant = "D65"},
            "1",
            {"SetProperty|MeasurementCondition|M1", "SetProperty|ColorimetricPolarizationFilter|FALSE",
                "SetProperty|DensityPolarizationFilter|FALSE", "SetProperty|ColorimetricIlluminant|D50"}},
        {"M0, only the density filter on", {.polarizationFilter = "0", .densityPolarizationFilter = "true",
            .illuminant = "A"}, "0",
            {"SetProperty|MeasurementCondition|M0", "SetProperty|DensityPolarizationFilter|FALSE"}},
        {"M3, filters off, D50", {.polarizationFilter = "0", .densityPolarizationFilter = "0", .illuminant = "D50"},
            "3",
            {"SetProperty|MeasurementCondition|M3", "SetProperty|ColorimetricPolarizationFilter|TRUE",
                "SetProperty|DensityPolarizationFilter|TRUE"}},
        {"M0 on generation 1", {.generation = "1", .polarizationFilter = "0", .densityPolarizationFilter = "0",
            .illuminant = "D65"}, "0",
            {"SetProperty|ColorimetricIlluminant|A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSpectroJet(c.script);
        Info("GetFilter");  // both filters as reported: the reply carries the density filter too
        Info("GetIlluminant");
        // Drops the two queries above, so only the requests of the condition change are compared.
        Forget();
        Info("SetMeasurementCondition", c.condition);
        ExpectConversation(c.requests);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvNetralineTest, SpectroJetKeyedPropertiesGoOutAsGiven)
{
    OpenSpectroJet();
    // One SetFilter call sends two requests, one for each filter, and passes the 1 on unchanged.
    Info("SetFilter", "1");
    Info("SetRemoveScanBoundaries", "0");
    // Unlike the other values here, this one is turned into a truth value: 0 goes out as FALSE and
    // "yes" as TRUE.
    Info("SetRemoveScanBoundaries", "yes");
    Info("SetScanParameters", "Fast;Strip");
    Info("SetPatchWidth", "6.5");
    Info("SetScanLength", "300");
    // Sends nothing, since no patch count appears in the list below. The nine calls still make
    // nine requests because SetFilter accounts for two.
    Info("SetPatchCount", "12abc");
    Info("SetIlluminant", "F11");
    Info("SetObserver", "O10");
    ExpectConversation({
        "SetProperty|ColorimetricPolarizationFilter|1",
        "SetProperty|DensityPolarizationFilter|1",
        "SetProperty|RemoveScanBoundaries|FALSE",
        "SetProperty|RemoveScanBoundaries|TRUE",
        "SetProperty|ScanParameters|Fast;Strip",
        "SetProperty|PatchWidth|6.5",
        "SetProperty|ScanLength|300",
        "SetProperty|ColorimetricIlluminant|F11",
        "SetProperty|ColorimetricObserver|O10",
    });
    // Replies echo the values: the getters query again and answer the script's values.
    Forget();
    EXPECT_EQ(Info("GetScanParameters"), "FAST");
    EXPECT_EQ(Info("GetPatchWidth"), "6");
    // The answer is 240 although 300 was set above, which shows that the getter takes the reported
    // value and not the one last sent.
    EXPECT_EQ(Info("GetScanLength"), "240");
    EXPECT_EQ(Info("GetRemoveScanBoundaries"), "TRUE");
    EXPECT_EQ(Info("GetFilter"), "1");
    EXPECT_EQ(Info("GetIlluminant"), "D65");
    // GetFilter asks for the colorimetric filter only, so six getters make six queries.
    ExpectConversation({"GetProperty|ScanParameters|", "GetProperty|PatchWidth|", "GetProperty|ScanLength|",
        "GetProperty|RemoveScanBoundaries|", "GetProperty|ColorimetricPolarizationFilter|",
        "GetProperty|ColorimetricIlluminant|"});
}

// Text values go into the message as they are, so a value with line breaks has to be refused
// before sending. The same five keys also refuse missing data.
TEST_F(MvNetralineTest, SpectroJetRefusesLineBreaksAndMissingData)
{
    OpenSpectroJet();
    for (const char* key : {"SetScanParameters", "SetPatchWidth", "SetScanLength", "SetIlluminant", "SetFilter"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Catch([&] { Info(key, "6\r\nEND_DATA\r\nEND_MESSAGE\r\n"); }).code, MvErr::ArgErr);
        EXPECT_EQ(Catch([&] { Info(key); }).code, MvErr::ArgErr);
    }
    EXPECT_EQ(Catch([&] { Info("SetPatchCount"); }).code, MvErr::ArgErr);
    // "240" needs 4 bytes with its terminating zero. The size is checked after the query has gone
    // out, which is why one request is counted below.
    EXPECT_EQ(Catch([&] { Info("GetScanLength", nullptr, 3); }).code, MvErr::BufferTooSmall);
    EXPECT_EQ(Catch([&] { Info("LastError", nullptr, 0); }).code, MvErr::ArgErr);
    EXPECT_EQ(mPeer.Requests(1).size(), 1u);  // only the GetScanLength query went out
}

TEST_F(MvNetralineTest, SpectroJetSpotAndScanFollowTheEvents)
{
    OpenSpectroJet();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "SpotMeasurement")), "1");
    mDevice->Measure(MvVector());
    ExpectConversation({"GetValues|SpotRemissionColorimetric|"});
    ExpectPatch(Read(), 0);  // the first field of the line is not a value
    // The scan: in mode 5 GetData hands out its patches; the measured width is asked after.
    mDevice->SetMode(kMvModeReflectanceScan);
    // Clears the spot fetch, so the scan's two requests are compared alone.
    Forget();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "ScanMeasurement")), "1");
    mDevice->Measure(MvVector());
    ExpectConversation({"GetValues|ScanRemissionColorimetric|", "GetProperty|MeasuredPatchWidth|"});
    // The scan holds four patches with sample numbers 20 to 23. Reading takes them out one by one,
    // so the next Read returns an empty vector.
    const std::vector<MvVector> patches = ReadAll();
    ASSERT_EQ(patches.size(), 4u);
    for (int i = 0; i < 4; ++i)
        ExpectPatch(patches[size_t(i)], 20 + i);
    EXPECT_EQ(Read().GetDim(), 0);
    // Spot and scan readings are kept apart, and the mode decides which of them Read hands out.
    mDevice->SetMode(kMvModeReflectance);
    ExpectPatch(Read(), 0);  // the spot is still there
}

// A scan error also makes Button answer 1, so that the host goes on to call Measure, which raises
// the error. No values are requested in that case.
TEST_F(MvNetralineTest, SpectroJetScanErrorEventIsUnexpectedReply)
{
    OpenSpectroJet();
    EXPECT_EQ(PushAndPoll(P::ErrorMessage("SendMessage", "ScanMeasurementError", "12", "Scan too fast")), "1");
    Caught caught = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(caught.code, MvErr::MeasureUnexpectedReply);
    // The message is the error text followed by the code in brackets. An event without either
    // leaves both parts empty, which gives the " []" checked further down.
    EXPECT_EQ(caught.message, "Scan too fast [12]");
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "ScanMeasurementError")), "1");
    caught = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(caught.code, MvErr::MeasureUnexpectedReply);
    EXPECT_EQ(caught.message, " []");
    EXPECT_TRUE(mPeer.Requests().empty());
    mDevice->Measure(MvVector());  // both are gone
}

TEST_F(MvNetralineTest, SpectroJetButtonIgnoresOtherEvents)
{
    OpenSpectroJet();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "CalibrationPaper")), "0");
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "Sample")), "0");  // the SpectroDens's event
    // The event is recognised by its name alone: neither the Connect type nor the lower-case
    // spelling matters.
    EXPECT_EQ(PushAndPoll(P::Message("Connect", "scanmeasurement")), "1");
}

// A single request starts the calibration, with no white reference set first as on the
// SpectroDens. Only an error event makes it fail; silence passes here, whereas a missing event
// during Open is an error.
TEST_F(MvNetralineTest, SpectroJetWhiteCalibrationAndItsOutcomes)
{
    OpenSpectroJet();
    mDevice->WhiteCalibration();
    ExpectConversation({"SendMessage|AbsWhiteCalibration|"});
    // A calibration event is another form of success; the error event fails.
    mPeer.Answer("SendMessage", "AbsWhiteCalibration",
        P::Message("SendMessage", "AbsWhiteCalibration") + P::Message("SendMessage", "CalibrationAbsolute"));
    mDevice->WhiteCalibration();
    mPeer.Answer("SendMessage", "AbsWhiteCalibration",
        P::Message("SendMessage", "AbsWhiteCalibration") + P::Message("SendMessage", "CalibrationError"));
    EXPECT_EQ(Catch([&] { mDevice->WhiteCalibration(); }).code, MvErr::CalibrationFailed);
    // No reply at all within the wait: no error.
    mPeer.Answer("SendMessage", "AbsWhiteCalibration", "");
    mDevice->WhiteCalibration();
}

// Open, a mode and a condition, calibration, spots and a scan by pushed events, close.
TEST_F(MvNetralineTest, SpectroJetSessionEndToEnd)
{
    // D50 is what M3 wants, so the condition needs no illuminant request, and six patches set the
    // number of readings expected from the scan.
    MvScriptSpectroJet(mPeer, MvSpectroJetScript{.illuminant = "D50", .scanPatches = 6});
    Make(kSpectroJet)->Open();
    mDevice->SetMode(kMvModeReflectance);
    // Reads both filter states before the condition is set, so that the M3 request can leave out
    // what is already right.
    Info("GetFilter");
    Info("SetMeasurementCondition", "3");
    mDevice->WhiteCalibration();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(PushAndPoll(P::Message("SendMessage", "SpotMeasurement")), "1");
        mDevice->Measure(MvVector());
        ExpectPatch(Read(), 0);
    }
    mDevice->SetMode(kMvModeReflectanceScan);
    ASSERT_EQ(PushAndPoll(P::Message("SendMessage", "ScanMeasurement")), "1");
    mDevice->Measure(MvVector());
    EXPECT_EQ(ReadAll().size(), 6u);
    mDevice->Close();
    // The 13 requests are 4 for opening, 1 filter query, 1 condition, 1 calibration, 3 spot
    // fetches, 2 for the scan and 1 disconnect. The two SetMode calls add none, unlike on the
    // SpectroDens.
    const std::vector<std::string> all = Conversation(13);
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[4], "GetProperty|ColorimetricPolarizationFilter|");
    EXPECT_EQ(all[5], "SetProperty|MeasurementCondition|M3");  // filters already on, D50 already set
    EXPECT_EQ(all[6], "SendMessage|AbsWhiteCalibration|");
    EXPECT_EQ(all[10], "GetValues|ScanRemissionColorimetric|");
    EXPECT_EQ(all[11], "GetProperty|MeasuredPatchWidth|");
    EXPECT_EQ(all.back(), "Disconnect||");
}

}  // namespace
