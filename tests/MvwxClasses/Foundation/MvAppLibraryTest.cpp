// The binding on the stand-in library, on a library with some entry points only, and
// without any; link files and the start-up of both programs.
#include "MvwxClasses/Foundation/MvAppLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "QuorvexLoader.h"

namespace {

// The tests' own view of the library that the binding loads by the same path. Through it a test
// seeds stores, adds responders and reads what has arrived, without going through the code under
// test.
const QuorvexLibrary& StandIn()
{
    return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY);
}

// Logs a message and the broadcast depth before it runs the optional action. An action may send
// further messages or throw; logging first keeps the outer message ahead of nested ones and keeps
// it on record after an exception.
class Receiver : public MvCommObject {
public:
    explicit Receiver(uint64_t id) : MvCommObject(id, true) { }
    void HandleMessage(const MvAppMessage& m) override
    {
        received.push_back(m);
        depths.push_back(GetBroadcastDepth());
        if (action)
            action(m);
    }
    std::vector<MvAppMessage> received;
    std::vector<int32_t> depths;
    std::function<void(const MvAppMessage&)> action;
};

std::vector<QuorvexTestMessage> Recording()
{
    std::vector<QuorvexTestMessage> out(StandIn().GetCount());
    for (size_t i = 0; i < out.size(); ++i)
        StandIn().GetMessage(static_cast<int32_t>(i), &out[i]);
    return out;
}

// Each test leaves the binding unloaded, as it found it.
class MvAppBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandIn(); // held open by the test, whatever the binding does
        // Points the configuration folder into the temporary directory, so a test does not depend
        // on the settings of the user who runs it.
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        // A binding left over from an earlier test would make the results here depend on test
        // order.
        ASSERT_FALSE(IsAppLibraryLoaded());
    }
    void TearDown() override
    {
        // The release comes last because the two calls before it go through the library's entry
        // points and do nothing once it is unloaded. Tests that never loaded a library can run the
        // same steps for that reason.
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
    }

    // The stand-in in its test face, with the front end's handler installed.
    static void BindTestFace()
    {
        // A failed ASSERT in this helper leaves the helper alone, not the calling test, which then
        // goes on without a bound library.
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
    }

    MvTempDir dir;
    MvEnvScope env{"XDG_CONFIG_HOME", "QUORVEX_LOG"};
};

TEST_F(MvAppBinding, EveryFunctionIsSafeWithoutALibrary)
{
    // Without a library the calls return 0, the same value a bound one may return, so callers
    // can't detect the missing library from the result.
    EXPECT_EQ(ForwardCallApp(1, 0, "x", 0, 0), 0u);
    EXPECT_EQ(ForwardCallUI(1, 0, "x", 0, 0), 0u);
    CallAppInit("x");
    CallAppDeInit();
    InstallUIHandler(HandleUiCall);
    EXPECT_EQ(ForwardCallUI(1, 0, "x", 0, 0), 0u); // no SetUICommFunc: nothing installed
    MvCommObject sender(5);
    EXPECT_EQ(sender.SendToApp(MvAppMessage(6, 5, 0, "f", 0)), 0u);
    EXPECT_EQ(sender.SendToUI(MvAppMessage(6, 5, 0, "f", 0)), 0u);
    // A bare name would send the loader through the system's folders.
    LoadAppLibrary("libQuorvex.so");
    // The name is refused for having no folder, whether or not the system could find such a
    // library.
    EXPECT_FALSE(IsAppLibraryLoaded());
    LoadAppLibrary(dir.File("missing.so").c_str());
    EXPECT_FALSE(IsAppLibraryLoaded());
}

TEST_F(MvAppBinding, SendToUIReachesCallUIBeforeAHandlerIsInstalled)
{
    // The log path is in place before the library is loaded and initialized.
    setenv("QUORVEX_LOG", dir.File("log.txt").c_str(), 1);
    LoadAppLibrary(MV_QUORVEX_LIBRARY);
    CallAppInit("Quillon8");
    Receiver receiver(0);
    MvCommObject sender(0);
    EXPECT_EQ(sender.SendToUI(MvAppMessage(4711, 0, 0, "", 0)), 0u);
    // The library itself drops the message and notes it in its log, so 0 from SendToUI does not
    // mean delivery.
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_NE(MvReadWholeFile(dir.File("log.txt")).find("# CallUI 4711 ignored"), std::string::npos);
    InstallUIHandler(HandleUiCall);
    sender.SendToUI(MvAppMessage(4712, 0, 0, "", 0));
    // Exactly one message: 4711 was discarded and not kept for delivery once the handler is there.
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].Id, 4712);
}

TEST_F(MvAppBinding, ArgumentsReachTheLibraryInTheirFields)
{
    BindTestFace();
    MvCommObject sender(77);
    // The constructor takes id, target, param, text and param2. The values differ from each other,
    // so two swapped arguments would show in the record.
    sender.SendToApp(MvAppMessage(4605, 77, 5, "patch", 2));
    const std::vector<QuorvexTestMessage> record = Recording();
    // The count of one also shows that the initialization in BindTestFace leaves no record.
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].id, 4605);
    EXPECT_EQ(record[0].target, 77u);
    EXPECT_EQ(record[0].param, 5u);
    EXPECT_EQ(record[0].param2, 2u);
    EXPECT_STREQ(record[0].text, "patch");
}

TEST_F(MvAppBinding, RepliesArriveBeforeSendToAppReturnsAndNestedOnesDeeper)
{
    BindTestFace();
    StandIn().SeedStore(1013, "a", "1");
    StandIn().SeedStore(1013, "b", "2");
    Receiver settings(~uint64_t(0));
    MvCommObject sender(~uint64_t(0));
    settings.action = [&](const MvAppMessage& m) {
        // Sends on the first reply alone. Without the test the reply "b = 2" would send again, and
        // the nesting would not end.
        if (m.Text == "a = 1")
            sender.SendToApp(MvAppMessage(1013, ~uint64_t(0), 0, "b", 0));
    };
    sender.SendToApp(MvAppMessage(1013, ~uint64_t(0), 0, "a", 0));
    // Checked straight after the call, with no waiting: the library answers inside SendToApp, on
    // the caller's stack.
    ASSERT_EQ(settings.received.size(), 2u);
    EXPECT_EQ(settings.received[0].Text, "a = 1");
    EXPECT_EQ(settings.received[1].Text, "b = 2");
    // The reply to the nested request arrives while the first broadcast is still running, hence
    // depth 2.
    EXPECT_EQ(settings.depths, (std::vector<int32_t>{1, 2}));
}

TEST_F(MvAppBinding, SendRequestReturnsTheFirstReplyOfItsId)
{
    BindTestFace();
    const QuorvexTestReply two[] = {
        {2016, kQuorvexReplyTargetFromTarget, 0, 0, 0, "first"},
        {2016, kQuorvexReplyTargetFromTarget, 0, 0, 0, "second"},
    };
    // The reply with id 3000 comes first but does not match the request 2017, so SendRequest has
    // to pass over it and return the second.
    const QuorvexTestReply other[] = {
        {3000, kQuorvexReplyTargetFromTarget, 0, 0, 0, "not this"},
        {2017, kQuorvexReplyTargetFromTarget, 0, 1, 0, "one"},
    };
    StandIn().AddResponder(2016, nullptr, two, 2);
    StandIn().AddResponder(2017, nullptr, other, 2);
    struct Case {
        int32_t id;
        const char* text;
        // The 1 of the matching reply comes back as Param, which tells it from the default 0.
        uint64_t param;
    } cases[] = {{2016, "first", 0}, {2017, "one", 1}, {2018, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const MvAppMessage reply = SendRequest(MvAppMessage(c.id, 99, 0, "", 0));
        // 2018 has no responder, so a default message with id 0, target 0 and empty text comes
        // back. The id of the result therefore tells an answer from none.
        EXPECT_EQ(reply.Text, c.text);
        EXPECT_EQ(reply.Param, c.param);
        EXPECT_EQ(reply.Id, c.text[0] ? c.id : 0);
        EXPECT_EQ(reply.Target, c.text[0] ? 99u : 0u);
    }
}

TEST_F(MvAppBinding, EveryReceiverSharesTheOneCopyOfAReplyText)
{
    BindTestFace();
    // 16 characters repeated 300000 times give 4,800,000 bytes, a size where a copy for each
    // receiver would be costly.
    const std::string cloud = MvRepeatText("0123456789ABCDEF", 300000); // 4.8 MB
    // The reply holds a bare pointer into cloud, which has to stay alive and unchanged until the
    // message below has been answered.
    const QuorvexTestReply reply{3011, kQuorvexReplyTargetFromTarget, 0, 0, 0, cloud.c_str()};
    StandIn().AddResponder(11149, nullptr, &reply, 1);
    Receiver view(21);
    Receiver panel(21);
    MvCommObject sender(21);
    sender.SendToApp(MvAppMessage(11149, 21, 0, "", 0));
    ASSERT_EQ(view.received.size(), 1u);
    ASSERT_EQ(panel.received.size(), 1u);
    EXPECT_EQ(view.received[0].Text.GetLength(), static_cast<int>(cloud.size()));
    // Compares the addresses and not the characters: both messages must refer to one buffer.
    EXPECT_EQ(view.received[0].Text.c_str(), panel.received[0].Text.c_str());
}

TEST_F(MvAppBinding, DetachedHandlerDeliversNothing)
{
    BindTestFace();
    const QuorvexTestReply echo{1101, kQuorvexReplyTargetFromTarget, 0, 0, 0, nullptr};
    StandIn().AddResponder(1101, nullptr, &echo, 1);
    Receiver window(8);
    MvCommObject sender(8);
    sender.SendToApp(MvAppMessage(1101, 8, 0, "", 0));
    EXPECT_EQ(window.received.size(), 1u);
    InstallUIHandler(nullptr);
    // The responder still exists and the message still goes out; it is the way back that is cut,
    // so the count stays at 1.
    sender.SendToApp(MvAppMessage(1101, 8, 0, "", 0));
    EXPECT_EQ(window.received.size(), 1u);
    EXPECT_EQ(ForwardCallUI(1101, 0, "", 0, 8), 0u);
}

TEST_F(MvAppBinding, HandleUiCallReadsNullAsEmptyAndSwallowsExceptions)
{
    Receiver first(7);
    Receiver thrower(0);
    // One exception derives from std::exception and the other is a plain int, so a handler that
    // catches the standard type alone would let the second one escape into the library that called
    // it.
    thrower.action = [](const MvAppMessage& m) {
        if (m.Id == 2)
            throw std::runtime_error("receiver broke");
        if (m.Id == 3)
            throw 42;
    };
    // The order here is id, param2, text, param and target, unlike the message constructor; 9, 8
    // and 7 make a mix-up visible.
    EXPECT_EQ(HandleUiCall(1, 9, nullptr, 8, 7), 0u);
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_TRUE(first.received[0].Text.IsEmpty());
    EXPECT_EQ(first.received[0].Param2, 9u);
    EXPECT_EQ(first.received[0].Param, 8u);
    EXPECT_EQ(first.received[0].Target, 7u);
    EXPECT_EQ(HandleUiCall(2, 0, "", 0, 0), 0u);
    EXPECT_EQ(HandleUiCall(3, 0, "", 0, 0), 0u);
    // The depth has to be lowered on the way out of a throwing receiver too, or later broadcasts
    // would start too deep.
    EXPECT_EQ(GetBroadcastDepth(), 0);
}

TEST_F(MvAppBinding, PartialLibraryKeepsItsMissingEntryPointsSilent)
{
    LoadAppLibrary(MV_PARTIAL_LIBRARY);
    ASSERT_TRUE(IsAppLibraryLoaded());
    // RTLD_NOLOAD returns a handle only if the library is already in the process, which confirms
    // that the binding loaded this very file. The handle counts as a further reference, hence the
    // dlclose at the end.
    void* partial = dlopen(MV_PARTIAL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(partial, nullptr);
    auto inits = reinterpret_cast<int32_t (*)()>(dlsym(partial, "PartialInitCount"));
    auto lastId = reinterpret_cast<int32_t (*)()>(dlsym(partial, "PartialLastId"));
    // Compared as a difference, because the counter belongs to the library and need not start at 0
    // for this test.
    const int32_t before = inits();
    CallAppInit("x");
    EXPECT_EQ(inits(), before + 1);
    CallAppDeInit(); // not exported: nothing
    Receiver receiver(0);
    InstallUIHandler(HandleUiCall); // no SetUICommFunc: the handler is not taken
    MvCommObject sender(0);
    EXPECT_EQ(sender.SendToUI(MvAppMessage(5, 0, 0, "", 0)), 0u);
    EXPECT_TRUE(receiver.received.empty());
    // The 7 is the library's own return value, passed through unchanged, while the entry points it
    // lacks give 0.
    EXPECT_EQ(sender.SendToApp(MvAppMessage(6, 0, 0, "", 0)), 7u);
    EXPECT_EQ(lastId(), 6);
    dlclose(partial);
}

TEST_F(MvAppBinding, LinkFilesBesideTheProgram)
{
    const std::string folder = dir.Path().string();
    std::filesystem::create_directories(dir.File("sub"));
    std::filesystem::create_directories(dir.File("a-folder"));
    MvWriteWholeFile(dir.File("sub/real.so"), "x");
    MvWriteWholeFile(dir.File("other.so"), "x");
    // No such file is created in this folder, yet it is the expected fallback: the standard path
    // is returned without a check that it exists.
    const std::string standard = folder + "/libQuorvex.so";
    struct Case {
        const char* name;
        // The first line names the target, with its line end removed whether that is a line feed
        // or both characters; "ignored" on the second line has no effect. A target that is missing
        // or is a folder falls back to the standard path.
        std::optional<std::string> link; // none: no link file
        std::string expected;
    } cases[] = {
        {"no link file", std::nullopt, standard},
        {"absolute", dir.File("other.so") + "\n", dir.File("other.so")},
        {"relative to the link file's folder", std::string("sub/real.so\r\nignored\n"),
            dir.File("sub/real.so")},
        {"a missing file", dir.File("gone.so") + "\n", standard},
        {"a folder", dir.File("a-folder") + "\n", standard},
        {"empty lines only", std::string("\n\r\n"), standard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the link of the case before, so that a case without one really starts without.
        std::filesystem::remove(dir.File("libQuorvex.so.link"));
        if (c.link)
            MvWriteWholeFile(dir.File("libQuorvex.so.link"), *c.link);
        EXPECT_EQ(std::string(ResolveAppLibrary(folder.c_str()).GetPath().c_str()), c.expected);
    }
}

TEST_F(MvAppBinding, StartUpLoadsTheLibraryNamedBesideTheProgramAndReleasesIt)
{
    // The test binary's folder holds a link to the stand-in (made by the build).
    const std::filesystem::path before = std::filesystem::current_path();
    EXPECT_TRUE(BindAppLibrary());
    // Binding moves the current folder to the program's own, read from the link /proc/self/exe.
    // Relative paths used by the caller change their meaning from here on.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
    ReleaseAppLibrary();
    EXPECT_FALSE(IsAppLibraryLoaded());
    // After the release the forwarders return 0 again and do not call into the unloaded library.
    EXPECT_EQ(ForwardCallApp(1, 0, "", 0, 0), 0u);
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(before);
}

} // namespace
