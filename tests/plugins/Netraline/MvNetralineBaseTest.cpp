// The device base through the host: connection, request engine, replies, values and the
// common queries.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "MvNetralineFixture.h"

namespace {

using P = MvTechkonPeer;

TEST_F(MvNetralineTest, RegistersBothInstrumentsInOrderAndNoUnRegisterModules)
{
    // The vector comparison checks the order and the number of names too, so an extra or swapped
    // registration fails here.
    EXPECT_EQ(mHost.DeviceNames(), (std::vector<std::string>{kSpectroDens, kSpectroJet}));
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so a non-null
    // result means the copy loaded by the host is inspected. It still takes a reference, which
    // dlclose returns.
    void* library = dlopen(MV_TEST_PLUGIN_DIR "/MvNetraline.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(dlsym(library, "RegisterModules"), nullptr);
    EXPECT_NE(dlsym(library, "InitPlugin"), nullptr);
    EXPECT_EQ(dlsym(library, "UnRegisterModules"), nullptr);
    dlclose(library);
}

TEST_F(MvNetralineTest, OpenWithoutServiceIsInvalidSocket)
{
    // The peer lives only inside the lambda. The port text outlives it, which gives a port number
    // where no peer is listening any more.
    const std::string port = [] {
        MvTechkonPeer gone;
        return gone.PortText();
    }();
    // Set before Make, so the device cannot pick up the port of a live peer at creation.
    setenv(kMvTechkonPortVariable, port.c_str(), 1);
    Make(kSpectroDens);
    const Caught caught = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(caught.code, MvErr::IOErr);
    EXPECT_EQ(caught.message, "Invalid socket!");
    EXPECT_EQ(caught.file, kErrorFile);
    // A failed Open leaves the device queryable: the poll answers "0" instead of raising a second
    // error.
    EXPECT_EQ(Info("Button"), "0");
}

TEST_F(MvNetralineTest, OpenGreetsAndCloseDisconnectsWithTheExactBytes)
{
    Make(kSpectroDens);
    EXPECT_EQ(Info("Button"), "0");  // before Open nothing is readable
    // The answers must be in place before Open, because Open itself talks to the peer. Without an
    // answer it fails with MeasDeviceNotFound, as the silent service test shows.
    MvScriptSpectroDens(mPeer);
    mDevice->Open();
    const std::vector<P::Request> opened = mPeer.Requests(5);
    // Only the first two requests are pinned down. The assertion stops the test before the
    // indexing below could run past the end.
    ASSERT_GE(opened.size(), 2u);
    // Compared byte for byte: each line ends in CRLF, the payload stands between BEGIN_DATA and
    // END_DATA, and an empty line closes the message.
    EXPECT_EQ(opened[0].raw,
        "BEGIN_MESSAGE\r\nTYPE: Init\r\nNAME: Init\r\nBEGIN_DATA\r\nMvNetraline-Plugin\r\nEND_DATA\r\n"
        "END_MESSAGE\r\n\r\n");
    EXPECT_EQ(opened[1].raw,
        "BEGIN_MESSAGE\r\nTYPE: Connect\r\nNAME: Connect\r\nBEGIN_DATA\r\nSpectroDens\r\nEND_DATA\r\n"
        "END_MESSAGE\r\n\r\n");
    // With the earlier requests forgotten, the single Disconnect found below also proves that the
    // repeated Open sent nothing.
    Forget();
    mDevice->Open();  // connected: nothing is sent
    mDevice->Close();
    const std::vector<P::Request> closed = mPeer.Requests(1);
    ASSERT_EQ(closed.size(), 1u);
    // With no name and no data, the NAME line keeps its trailing space and END_DATA follows
    // BEGIN_DATA directly.
    EXPECT_EQ(closed[0].raw, "BEGIN_MESSAGE\r\nTYPE: Disconnect\r\nNAME: \r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n\r\n");
    // Open again after Close: a new connection and a new greeting.
    mDevice->Open();
    // One connection for the first Open and one for the Open after Close; the redundant Open in
    // between made none.
    EXPECT_EQ(mPeer.Connections(), 2);
    // Entries read type, name and data joined by "|", so a Disconnect without name and data
    // becomes "Disconnect||". It is still entry 0 because nothing was forgotten since, and the new
    // greeting follows as entry 1.
    EXPECT_EQ(Conversation(1).at(0), "Disconnect||");
    EXPECT_EQ(Conversation(2).at(1), "Init|Init|MvNetraline-Plugin");
}

TEST_F(MvNetralineTest, SilentServiceIsNoErrorUntilTheInstrumentIsMissing)
{
    Make(kSpectroJet);
    const Caught caught = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(caught.code, MvErr::MeasDeviceNotFound);
    // The unanswered Init did not stop Open, since Connect was still sent. Only the missing answer
    // to Connect became an error.
    ExpectConversation({"Init|Init|MvNetraline-Plugin", "Connect|Connect|SpectroJet"});
    // Not connected: Close sends nothing.
    Forget();
    mDevice->Close();
    EXPECT_TRUE(mPeer.Requests().empty());
}

TEST_F(MvNetralineTest, MatchedRepliesNeedTheRequestsTypeAndName)
{
    OpenSpectroDens();
    // Another name, then the type in another case: the whole reply is dropped, with the
    // serial number that came along.
    mPeer.AnswerOnce("GetProperty", "WhiteReference",
        P::Message("GetProperty", "White", "Absolute") + P::Message("GetProperty", "SerialNumber", "other"));
    // One-time answers for the same request are used up in turn: the first query gets the wrong
    // name, the second the wrong case, and the third falls back to the standing script.
    mPeer.AnswerOnce("GetProperty", "WhiteReference",
        P::Message("getproperty", "WhiteReference", "Absolute") + P::Message("GetProperty", "SerialNumber", "other"));
    // A reply that does not match raises no error; the query falls back to "AUTO".
    EXPECT_EQ(Info("GetWhiteReference"), "AUTO");
    EXPECT_EQ(Info("GetWhiteReference"), "AUTO");
    // Had the dropped replies been stored in part, this would read "other".
    EXPECT_EQ(Info("SerialNumber"), "SD-104711");
    EXPECT_EQ(Info("GetWhiteReference"), "PAPER");  // the script's own reply
}

TEST_F(MvNetralineTest, MatchedReplyDispatchesTheEventsThatCameWithIt)
{
    OpenSpectroDens();
    mPeer.Answer("GetProperty", "WhiteReference",
        P::Message("GetProperty", "WhiteReference", "Absolute") + P::Message("SendMessage", "Measurement", "Sample"));
    EXPECT_EQ(Info("GetWhiteReference"), "ABSOLUTE");
    // The event that came with the reply triggers the fetch inside the query itself. No Measure
    // call is involved, unlike an event that arrives through a poll.
    ExpectConversation({"GetProperty|WhiteReference|", "GetValues|SampleRemission|"});
    ExpectPatch(Read(), 0);
}

TEST_F(MvNetralineTest, IncompleteReplyIsIOErrorAndAnErrorReplyIsUnexpectedReply)
{
    OpenSpectroDens();
    // An incomplete reply and a complete error reply carry the same code and text but differ in
    // error code and wording: the first lists "17" and "Lamp" on separate lines, the second gives
    // "Lamp broken [17]".
    mPeer.Answer("GetProperty", "WhiteReference", P::IncompleteMessage("GetProperty", "WhiteReference", "17", "Lamp"));
    Caught caught = Catch([&] { Info("GetWhiteReference"); });
    EXPECT_EQ(caught.code, MvErr::IOErr);
    EXPECT_EQ(caught.message, "- Invalid response message:\n\tError code: 17\n\tError text: Lamp");
    mPeer.Answer("GetProperty", "WhiteReference", P::ErrorMessage("GetProperty", "WhiteReference", "17", "Lamp broken"));
    caught = Catch([&] { Info("GetWhiteReference"); });
    EXPECT_EQ(caught.code, MvErr::MeasureUnexpectedReply);
    EXPECT_EQ(caught.message, "Lamp broken [17]");
    EXPECT_EQ(caught.file, kErrorFile);
    // Searched as a substring, so LastError may hold more text around the message.
    EXPECT_NE(Info("LastError").find("Lamp broken [17]"), std::string::npos);
}

TEST_F(MvNetralineTest, RepliesSplitOverSendsOrSharingOneAreNotLost)
{
    OpenSpectroDens();
    // Split inside a line, with a pause far longer than the request's wait.
    const std::string white = P::Message("GetProperty", "WhiteReference", "Absolute");
    mPeer.Answer("GetProperty", "WhiteReference", P::Reply{{white.substr(0, 40), white.substr(40)}, 60});
    EXPECT_EQ(Info("GetWhiteReference"), "ABSOLUTE");
    // Split after a whole line, just before END_MESSAGE.
    const std::string illuminant = P::Message("GetProperty", "Illuminant", "F11");
    const size_t end = illuminant.find("END_MESSAGE");
    // Every line received so far is complete here, so a reader that took a line end for the end of
    // the message would return too early.
    mPeer.Answer("GetProperty", "Illuminant", P::Reply{{illuminant.substr(0, end), illuminant.substr(end)}, 60});
    EXPECT_EQ(Info("GetIlluminant"), "F11");
    // Several messages in one send: the reply, a second property and an event.
    mPeer.Answer("GetProperty", "Observer",
        P::Message("GetProperty", "Observer", "O10") + P::Message("GetProperty", "SerialNumber", "SD-2") +
            P::Message("SendMessage", "ConnectionState", "TRUE"));
    EXPECT_EQ(Info("GetObserver"), "O10");
    // The serial number that shared the send was stored: it is answered without a request of its
    // own, as the three-entry conversation below confirms.
    EXPECT_EQ(Info("SerialNumber"), "SD-2");
    ExpectConversation({"GetProperty|WhiteReference|", "GetProperty|Illuminant|", "GetProperty|Observer|"});
}

TEST_F(MvNetralineTest, ServiceGoneMakesRequestsFailWithoutSignal)
{
    OpenSpectroDens();
    mPeer.DropClient();
    // The first send may still be taken by the closing connection; later ones fail, and the
    // process gets no SIGPIPE.
    Caught caught;
    // A code of 0 means nothing was thrown, so the loop stops at the first failure and the checks
    // below look at that one. Five tries bound it if no send ever fails.
    for (int i = 0; i < 5 && caught.code == 0; ++i)
        caught = Catch([&] { Info("GetObserver"); });
    EXPECT_EQ(caught.code, MvErr::IOErr);
    EXPECT_EQ(caught.message, "Socket write failed!");
}

TEST_F(MvNetralineTest, ValuesWithLineBreaksAreRefusedBeforeTheyAreSent)
{
    OpenSpectroDens();
    // The protocol is line based, so a break inside a value would add lines of its own; the first
    // value would end the data block early. CRLF, a lone LF and a lone CR are each tried.
    for (const char* value : {"D50\r\nEND_DATA", "A\nTYPE: Disconnect", "x\r"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Catch([&] { Info("SetIlluminant", value); }).code, MvErr::ArgErr);
        EXPECT_EQ(Catch([&] { Info("SetObserver", value); }).code, MvErr::ArgErr);
    }
    EXPECT_TRUE(mPeer.Requests().empty());
}

TEST_F(MvNetralineTest, SpotMeasurementDeliversTheFetchedSpectrum)
{
    OpenSpectroDens();
    EXPECT_EQ(Info("Button"), "0");
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "Sample")), "1");
    EXPECT_TRUE(mPeer.Requests().empty());  // fetched on Measure only
    mDevice->Measure(MvVector());
    ExpectConversation({"GetValues|SampleRemission|"});
    const MvVector reading = Read();
    ExpectPatch(reading, 0);
    ExpectPatch(Read(), 0);  // a spot stays until the next one
    mDevice->Measure(MvVector());  // no event: nothing fetched, the reading stays
    ExpectPatch(Read(), 0);
    // The count covers the whole test, so one request in total means the second Measure sent none.
    EXPECT_EQ(mPeer.Requests().size(), 1u);
}

TEST_F(MvNetralineTest, EventOfOnePollWaitsForMeasureAcrossLaterPolls)
{
    OpenSpectroDens();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "Sample")), "1");
    // A later poll that brings only a property reply keeps the event and still tells of it.
    EXPECT_EQ(PushAndPoll(P::Message("GetProperty", "Observer", "O10")), "1");
    // The poll tells of arrivals, not of what is pending: it answers "0" here although the event
    // still waits, and the Measure below fetches for it.
    EXPECT_EQ(Info("Button"), "0");  // nothing new arrived
    mDevice->Measure(MvVector());
    ExpectConversation({"GetValues|SampleRemission|"});
    ExpectPatch(Read(), 0);
    EXPECT_EQ(Info("GetObserver"), "O2");  // queried afresh: the script's answer
}

TEST_F(MvNetralineTest, ScanDeliversEachPatchOnceThenEmptyVectors)
{
    OpenSpectroDens();
    mDevice->SetMode(kMvModeReflectanceScan);
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "ScanSample")), "1");
    mDevice->Measure(MvVector());
    const std::vector<MvVector> patches = ReadAll();
    ASSERT_EQ(patches.size(), 3u);
    // The scripted scan numbers its patches from 10, so patches 10, 11 and 12 must come out in
    // that order.
    for (int i = 0; i < 3; ++i)
        ExpectPatch(patches[size_t(i)], 10 + i);
    // An exhausted scan yields a vector of dimension 0 rather than repeating its last patch,
    // whereas a spot stays readable.
    EXPECT_EQ(Read().GetDim(), 0);
    // A one-patch scan is delivered as a scan, not as the former scan or a spot.
    mPeer.Answer("GetValues", "ScanSampleRemission", P::Message("GetValues", "ScanSampleRemission", MvTechkonValueLine(42, false)));
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "ScanSample")), "1");
    mDevice->Measure(MvVector());
    const std::vector<MvVector> one = ReadAll();
    ASSERT_EQ(one.size(), 1u);
    ExpectPatch(one[0], 42);
}

TEST_F(MvNetralineTest, LargeScanRepliesArriveWhole)
{
    OpenSpectroDens();
    mDevice->SetMode(kMvModeReflectanceScan);
    // About 300 kB: many reads, more than the 19 chunks a fixed read count would take.
    mPeer.Answer("GetValues", "ScanSampleRemission",
        P::Message("GetValues", "ScanSampleRemission", MvTechkonValueLines(0, 1200, false)));
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "ScanSample")), "1");
    mDevice->Measure(MvVector());
    const std::vector<MvVector> patches = ReadAll();
    // The count shows that no patch was lost or doubled, and the first and last patch show that
    // both ends of the reply were parsed correctly.
    ASSERT_EQ(patches.size(), 1200u);
    ExpectPatch(patches[0], 0);
    ExpectPatch(patches[1199], 1199);
}

TEST_F(MvNetralineTest, ServiceThatAnswersEveryFetchWithAnotherEventCannotNestForever)
{
    OpenSpectroDens();
    // Each fetched reply brings a new Measurement event, and handling that event fetches again, so
    // without a limit one Measure would never return.
    mPeer.Answer("GetValues", "SampleRemission",
        P::Message("GetValues", "SampleRemission", MvTechkonValueLine(0, false)) +
            P::Message("SendMessage", "Measurement", "Sample"));
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "Sample")), "1");
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::IOErr);
    // The chain is cut off after eight fetches, and the caller sees it as IOErr.
    EXPECT_EQ(Conversation(8).size(), 8u);
    // The device is usable afterwards.
    MvScriptSpectroDens(mPeer);
    EXPECT_EQ(Info("GetObserver"), "O2");
}

TEST_F(MvNetralineTest, MeasureAcceptsOnlySpotAndScanModes)
{
    OpenSpectroJet();
    mDevice->SetMode(kMvModeEmission);  // the SpectroJet only stores it
    EXPECT_EQ(mDevice->GetMode(), kMvModeEmission);
    // SetMode took the mode without complaint, so the refusal comes only when a measurement is
    // asked for.
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::IllegalMeasureMode);
    MvVector out(3, 0, 1.0, 2.0, 3.0);
    mDevice->GetData(out);  // other modes leave out unchanged
    EXPECT_EQ(out.GetDim(), 3);
    EXPECT_EQ(out[2], 3.0);
}

TEST_F(MvNetralineTest, BaseQueriesAnswerWithTheirBufferRules)
{
    OpenSpectroDens();
    EXPECT_EQ(Info("Name"), kSpectroDens);
    EXPECT_EQ(Info("SerialNumber"), "SD-104711");
    EXPECT_EQ(Info("SupportsMode", "5"), "1");
    EXPECT_EQ(Info("SupportsMode", "1"), "1");
    EXPECT_EQ(Info("SupportsMode", "2"), "0");
    EXPECT_EQ(Info("NeedsWhiteCalibration"), "1");
    EXPECT_EQ(Info("SupportsWizard"), "1");
    EXPECT_EQ(Info("SupportsMeasurementConditions"), "1");
    // Lists come back as one string with tabs between the names.
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M0\tM1\tM2\tM3");
    EXPECT_EQ(Info("GetIlluminantNames"), "A\tC\tD50\tD65");
    EXPECT_EQ(Info("GetObserverNames"), "O2\tO10");
    EXPECT_EQ(Info("GetDeviceVersion"), "2");
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
    EXPECT_EQ(Info("Version"), "44447");
    EXPECT_EQ(Info("NeedsBlackCalibration"), "0");
    // An unknown key is no error; it answers with an empty string.
    EXPECT_EQ(Info("SomethingElse"), "");

    struct Case {
        const char* key;
        const char* data;
        int outLen;
        bool nullOut;
        int code;
    };
    // Lengths include the terminating zero: the four condition names take 11 characters with their
    // tabs, so a length of 11 is one short. The code for a short buffer depends on the key,
    // BufferTooSmall for Name but ArgErr for SerialNumber, so the checks cannot be merged without
    // changing results.
    const Case cases[] = {
        {"Name", nullptr, 19, false, MvErr::BufferTooSmall},  // the name has 19 characters
        {"Name", nullptr, 64, true, MvErr::ArgErr},
        {"SerialNumber", nullptr, 9, false, MvErr::ArgErr},  // too small, yet 3
        {"Button", nullptr, 1, false, MvErr::BufferTooSmall},
        {"SupportsMode", nullptr, 8, false, MvErr::ArgErr},
        {"SupportsMode", "1", 1, false, MvErr::BufferTooSmall},
        {"NeedsWhiteCalibration", nullptr, 1, false, MvErr::ArgErr},
        {"SupportsWizard", nullptr, 1, false, MvErr::ArgErr},
        {"GetMeasurementConditionNames", nullptr, 11, false, MvErr::BufferTooSmall},
        {"GetMeasurementConditionNames", nullptr, 0, true, MvErr::ArgErr},  // out tested first
        {"GetObserverNames", nullptr, 0, true, MvErr::ArgErr},
        {"GetDeviceVersion", nullptr, 1, false, MvErr::BufferTooSmall},
        {"GetMeasurementCondition", nullptr, 0, true, MvErr::BufferTooSmall},  // size tested first
        {"SetMeasurementCondition", nullptr, 8, false, MvErr::ArgErr},
        {"SetIlluminant", nullptr, 8, false, MvErr::ArgErr},
        {"LastError", nullptr, 0, false, MvErr::ArgErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.outLen));
        // The real buffer is always 64 bytes, whatever length the device is told, so a write
        // slightly past a short length stays within memory the test owns.
        std::vector<char> out(64, 'x');
        EXPECT_EQ(Catch([&] { mDevice->GetInfo(c.key, c.data, c.nullOut ? nullptr : out.data(), c.outLen); }).code,
            c.code);
    }
    EXPECT_EQ(Catch([&] { mDevice->GetInfo(nullptr, nullptr, nullptr, 0); }).code, MvErr::ArgErr);
}

TEST_F(MvNetralineTest, ConditionIndexOutsideTheNamesChangesNothing)
{
    // This hardware version offers M0 alone, so 0 is the only valid index, and 7 and -1 miss it on
    // either side.
    OpenSpectroDens(MvSpectroDensScript{.hardwareVersion = "2"});
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M0");
    // Info is called without Catch: a bad index is ignored silently, and an exception would fail
    // the test.
    Info("SetMeasurementCondition", "7");
    Info("SetMeasurementCondition", "-1");
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
    EXPECT_TRUE(mPeer.Requests().empty());
}

}  // namespace
