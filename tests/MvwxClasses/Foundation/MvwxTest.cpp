// The settings accessors over the stand-in library's stores, and the 3D view's settings
// through the user preferences.
#include "MvwxClasses/Foundation/Mvwx.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/GL/GLSettings.h"
#include "QuorvexLoader.h"

namespace {

// Checks how the settings accessors turn reads and writes into library messages and pick their
// values out of the replies. A read sends the key with param 0, a write sends "key = value" with
// param 1, and the message id names the store. Replies come back through HandleUiCall to the
// accessors registered on the bus, before the read returns. The tests seed the library's stores or
// look into them directly, and compare the recorded messages with what the accessors should have
// sent.
constexpr uint64_t kAllOnes = ~uint64_t(0);

const QuorvexLibrary& StandIn()
{
    return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY);
}

// Takes a snapshot in recording order; messages exchanged after the call are not in it.
std::vector<QuorvexTestMessage> Recording()
{
    std::vector<QuorvexTestMessage> out(StandIn().GetCount());
    for (size_t i = 0; i < out.size(); ++i)
        StandIn().GetMessage(static_cast<int32_t>(i), &out[i]);
    return out;
}

// The messages sent to the library.
std::vector<QuorvexTestMessage> Sent()
{
    std::vector<QuorvexTestMessage> out;
    // The library's replies are left out, so the counts in the tests are counts of requests.
    for (const QuorvexTestMessage& m : Recording())
        if (m.direction == kQuorvexToApp)
            out.push_back(m);
    return out;
}

// Reads the store without going through an accessor. A negative result means that there is no such
// entry, which keeps a missing key apart from a stored empty text.
std::string Stored(int32_t store, const char* key)
{
    char value[256];
    return StandIn().GetStore(store, key, value, sizeof value) < 0 ? std::string("<missing>") : std::string(value);
}

// A further listener on the bus, whose reaction a test can set and remove. With no action set,
// messages are ignored.
class Receiver : public MvCommObject {
public:
    Receiver() : MvCommObject(kAllOnes, true) { }
    void HandleMessage(const MvAppMessage& m) override
    {
        if (action)
            action(m);
    }
    std::function<void(const MvAppMessage&)> action;
};

class MvwxSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandIn();
        // The variable points into the temporary directory before the library is loaded and
        // started, so a lookup from then on finds that directory.
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        // The handler is in place before the start, so calls made by the library while it starts
        // already have a receiver.
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
    }
    void TearDown() override
    {
        // The handler goes first, so calls made during the shutdown no longer reach the accessors;
        // the library is released last. One test has already done these three steps itself, so
        // they must bear being repeated.
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
    }

    MvTempDir dir;
    MvEnvScope env{"XDG_CONFIG_HOME"};
};

TEST_F(MvwxSettings, ReadsFollowTheReplyFormat)
{
    StandIn().SeedStore(1013, "Empty", "");
    // The reply is split at the first " = " only, so the value keeps its own equals sign.
    StandIn().SeedStore(1013, "Equation", "a = b = c");
    StandIn().SeedStore(1013, "GeneralSettings/LengthUnitStr", "mm");
    StandIn().SeedStore(1013, "Spaces", "  x ");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Empty", "default"},  // the reply has nothing behind " = "
        {"Missing", "default"},  // the library answers with an empty text
        {"Equation", "a = b = c"},
        {"GeneralSettings/LengthUnitStr", "mm"},
        {"Spaces", "  x "},
    };
    MvwxPrefs prefs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs.GetString(c.key, "default"), c.expected);
    }
    // Each read went out as {1013, all-ones, 0, key, 0}.
    const std::vector<QuorvexTestMessage> sent = Sent();
    // One request per read: the accessor asks again each time and sends nothing besides.
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].id, 1013);
        EXPECT_EQ(sent[i].target, kAllOnes);
        EXPECT_EQ(sent[i].param, 0u);
        EXPECT_EQ(sent[i].param2, 0u);
        EXPECT_STREQ(sent[i].text, cases[i].key);
    }
}

TEST_F(MvwxSettings, BoolAndIntTexts)
{
    // GetInt takes the leading number, so "12abc" gives 12, and a text without one gives 0 and not
    // the default. GetBool accepts "true" and "yes" in either case and otherwise asks whether that
    // number differs from 0. The default applies to an empty or missing value.
    struct Case {
        const char* value;
        bool asBool; // read with the default true when the value is empty
        int32_t asInt; // read with the default 77
    } cases[] = {
        {"true", true, 0}, {"TRUE", true, 0}, {"Yes", true, 0}, {"yes", true, 0}, {"1", true, 1},
        {"no", false, 0}, {"0", false, 0}, {"false", false, 0}, {"12abc", true, 12}, {"abc", false, 0},
        {"-5", true, -5}, {"", true, 77},
    };
    MvwxAppData data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The same key is seeded again in each round, so a value remembered from the round before
        // would show up as a failure.
        StandIn().SeedStore(1016, "Value", c.value);
        EXPECT_EQ(data.GetBool("Value", true), c.asBool);
        EXPECT_EQ(data.GetInt("Value", 77), c.asInt);
    }
    EXPECT_FALSE(data.GetBool("Missing", false));
    EXPECT_TRUE(data.GetBool("Missing", true));
    EXPECT_EQ(data.GetInt("Missing", -3), -3);
}

TEST_F(MvwxSettings, WritesAndTheChangeNotice)
{
    MvwxPrefs prefs;
    prefs.SetInt("GUI/Count", -5);
    prefs.SetBool("GUI/Flag", false);
    prefs.SetBool("GUI/On", true);
    prefs.SetString("GUI/Text", "x = y");
    prefs.NotifyChanged();
    // Taken before the reads further down, so the five messages are the four writes and the
    // notice.
    const std::vector<QuorvexTestMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    const char* texts[] = {"GUI/Count = -5", "GUI/Flag = false", "GUI/On = true", "GUI/Text = x = y"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].id, 1013);
        EXPECT_EQ(sent[i].target, kAllOnes);
        EXPECT_EQ(sent[i].param, 1u);
        EXPECT_EQ(sent[i].param2, 0u);
        EXPECT_STREQ(sent[i].text, texts[i]);
    }
    // The notice has an id of its own and carries no text, so it does not say which key changed.
    EXPECT_EQ(sent[4].id, 1012);
    EXPECT_EQ(sent[4].target, kAllOnes);
    EXPECT_EQ(sent[4].param, 0u);
    EXPECT_STREQ(sent[4].text, "");
    EXPECT_EQ(Stored(1013, "GUI/Count"), "-5");
    EXPECT_EQ(Stored(1013, "GUI/Text"), "x = y");
    EXPECT_EQ(prefs.GetInt("GUI/Count", 0), -5);
    EXPECT_FALSE(prefs.GetBool("GUI/Flag", true));
    EXPECT_EQ(prefs.GetString("GUI/Text", ""), "x = y");
}

TEST_F(MvwxSettings, TheThreeStoresStaySeparate)
{
    MvwxPrefs prefs;
    MvwxAppData appData;
    MvwxGlobalData globalData;
    EXPECT_EQ(prefs.GetMessageId(), 1013);
    EXPECT_EQ(appData.GetMessageId(), 1016);
    EXPECT_EQ(globalData.GetMessageId(), 1018);
    // The key is the same in all three stores, so nothing but the message id keeps the values
    // apart.
    prefs.SetString("Key", "prefs");
    appData.SetString("Key", "app");
    globalData.SetString("Key", "global");
    EXPECT_EQ(Stored(1013, "Key"), "prefs");
    EXPECT_EQ(Stored(1016, "Key"), "app");
    EXPECT_EQ(Stored(1018, "Key"), "global");
    // Every reply reaches all three (same id); each takes only its own store's.
    EXPECT_EQ(prefs.GetString("Key", ""), "prefs");
    EXPECT_EQ(appData.GetString("Key", ""), "app");
    EXPECT_EQ(globalData.GetString("Key", ""), "global");
}

TEST_F(MvwxSettings, AReplyForAnotherKeyIsNotTaken)
{
    // A library answering with a foreign key.
    const QuorvexTestMatch askA{kQuorvexMatchText, 0, 0, 0, "a"};
    // Id and target fit the request, so only the comparison of the key can refuse this reply.
    const QuorvexTestReply foreign{1013, kQuorvexReplyTargetFromTarget, 0, 0, 0, "b = foreign"};
    StandIn().AddResponder(1013, &askA, &foreign, 1);
    MvwxPrefs prefs;
    EXPECT_EQ(prefs.GetString("a", "default"), "default");
    // A key that is only the start of the asked one, or has it as its start.
    const QuorvexTestMatch askLong{kQuorvexMatchText, 0, 0, 0, "abc"};
    // "ab" is the start of "abc", so a comparison over the shorter length would wrongly take this
    // value.
    const QuorvexTestReply shorter{1013, kQuorvexReplyTargetFromTarget, 0, 0, 0, "ab = short"};
    StandIn().AddResponder(1013, &askLong, &shorter, 1);
    EXPECT_EQ(prefs.GetString("abc", "default"), "default");
}

TEST_F(MvwxSettings, AReadInsideAnotherReplyLeavesTheOuterValue)
{
    StandIn().SeedStore(1013, "a", "1");
    StandIn().SeedStore(1013, "b", "2");
    MvwxPrefs outer; // registered first: it sees the inner reply while its own read runs
    Receiver listener;
    MvString inner;
    // While "a = 1" is being delivered, the listener starts a second read. Its reply "b = 2"
    // reaches the outer accessor as well, which must still return "1".
    listener.action = [&](const MvAppMessage& m) {
        if (m.Text == "a = 1")
            inner = MvwxPrefs().GetString("b", "");
    };
    EXPECT_EQ(outer.GetString("a", ""), "1");
    EXPECT_EQ(inner, "2");
    // A reply that arrives while no read runs changes nothing.
    listener.action = nullptr;
    StandIn().SeedStore(1013, "c", "3");
    EXPECT_EQ(outer.GetString("c", ""), "3");
    // The reply names the key that was read last, yet the next read must return the stored "3" and
    // not "late".
    HandleUiCall(1013, 0, "c = late", 0, kAllOnes);
    EXPECT_EQ(outer.GetString("c", ""), "3");
}

TEST_F(MvwxSettings, AccessorsAreOnTheBusForTheirLife)
{
    // Kept beyond the object's life for its address only; it must not be dereferenced after the
    // block.
    MvwxData* seen = nullptr;
    {
        MvwxGlobalData data;
        seen = &data;
        EXPECT_EQ(data.CommId, kAllOnes);
        EXPECT_TRUE(IsCommObjectRegistered(&data));
        EXPECT_EQ(data.Cast("MvwxData"), static_cast<void*>(&data));
        // The inner cast gives the address of the MvCommObject part, which may differ from that of
        // the whole object.
        EXPECT_EQ(data.Cast("MvCommObject"), static_cast<void*>(static_cast<MvCommObject*>(&data)));
        // The accessor is a MvwxGlobalData, but the name it reports is that of the common base.
        EXPECT_STREQ(data.GetClassName(), "MvwxData");
    }
    EXPECT_FALSE(IsCommObjectRegistered(seen));
}

TEST_F(MvwxSettings, WithoutTheLibraryReadsGiveTheirDefaults)
{
    InstallUIHandler(nullptr);
    CallAppDeInit();
    ReleaseAppLibrary();
    MvwxPrefs prefs;
    // Without a library the write is dropped without an error, and the read below gets its
    // default.
    prefs.SetString("Key", "lost");
    prefs.NotifyChanged();
    EXPECT_EQ(prefs.GetString("Key", "default"), "default");
    EXPECT_TRUE(prefs.GetBool("Key", true));
    EXPECT_EQ(prefs.GetInt("Key", 9), 9);
}

TEST_F(MvwxSettings, The3DViewKeepsItsSettingsInThePreferences)
{
    GLPrefsSettings store;
    // The call returns the previous settings object. It has to be put back at the end, because the
    // store is a local object and the view would be left with a dangling pointer.
    GLSettings* before = SetGLSettings(&store);
    StandIn().SeedStore(1013, "GLPolygonMode", "2");
    EXPECT_EQ(GetGLSettings().GetInt("GLPolygonMode", 0), 2);
    // Nothing is stored under this key yet, so the caller's default comes back; after the write
    // below the same call gives 24.
    EXPECT_EQ(GetGLSettings().GetInt("GLSphereSlices", 16), 16);
    GetGLSettings().SetInt("GLSphereSlices", 24);
    GetGLSettings().SetInt("GLObjectTracking", -1);
    EXPECT_EQ(Stored(1013, "GLSphereSlices"), "24");
    EXPECT_EQ(Stored(1013, "GLObjectTracking"), "-1");
    EXPECT_EQ(GetGLSettings().GetInt("GLSphereSlices", 16), 24);
    SetGLSettings(before);
}

}  // namespace
