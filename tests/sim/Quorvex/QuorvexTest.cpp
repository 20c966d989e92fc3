// The stand-in application library driven through its entry points by a recording UI
// function, as the front ends drive it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexLoader.h"

namespace {

struct UiMessage {
    int32_t id = 0;
    uint64_t target = 0;
    uint64_t param = 0;
    uint64_t param2 = 0;
    std::string text;
    std::thread::id thread;
};

std::vector<UiMessage> gReceived;
std::function<void(const UiMessage&)> gReact;

uint32_t RecordUi(int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target)
{
    gReceived.push_back({id, target, param, param2, text ? text : "", std::this_thread::get_id()});
    if (gReact) {
        const UiMessage copy = gReceived.back();
        gReact(copy);
    }
    return 0;
}

const QuorvexLibrary& Lib()
{
    return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY);
}

std::vector<int32_t> Ids(const std::vector<UiMessage>& messages)
{
    std::vector<int32_t> ids;
    for (const UiMessage& m : messages)
        ids.push_back(m.id);
    return ids;
}

// The messages without those of the given id.
std::vector<UiMessage> Without(const std::vector<UiMessage>& messages, int32_t id)
{
    std::vector<UiMessage> out;
    for (const UiMessage& m : messages)
        if (m.id != id)
            out.push_back(m);
    return out;
}

uint64_t U(int64_t value)
{
    return static_cast<uint64_t>(value);
}

std::vector<float> DecodeRecord(const std::string& hex, int patch)
{
    std::vector<float> values;
    for (int k = 0; k < 6; ++k) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) {
            const std::string byte = hex.substr(size_t(patch) * 48 + size_t(k) * 8 + size_t(b) * 2, 2);
            bits |= uint32_t(std::stoul(byte, nullptr, 16)) << (8 * b);
        }
        float f;
        std::memcpy(&f, &bits, 4);
        values.push_back(f);
    }
    return values;
}

// The C form of a number whatever the process locale.
double ParseNumber(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The named fields of data line row (0 the first) of a CGATS file, read independently of
// the chart reader.
std::vector<double> PatchFields(const std::string& path, const std::vector<std::string>& names, int row = 0)
{
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> format;
    while (std::getline(in, line)) {
        if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0) {
            std::getline(in, line);
            std::istringstream fields(line);
            for (std::string f; fields >> f;)
                format.push_back(f);
        }
        if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0)
            break;
    }
    for (int skipped = 0; skipped <= row; ++skipped)
        std::getline(in, line);
    std::istringstream values(line);
    std::vector<std::string> fields;
    for (std::string v; values >> v;)
        fields.push_back(v);
    std::vector<double> out;
    for (const std::string& name : names)
        for (size_t i = 0; i < format.size() && i < fields.size(); ++i)
            if (format[i] == name)
                out.push_back(ParseNumber(fields[i]));
    return out;
}

class Quorvex : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", dir.File("docs").c_str(), 1);
        gReceived.clear();
        gReact = nullptr;
        Lib().SetUICommFunc(RecordUi);
    }

    void TearDown() override
    {
        Lib().AppDeInit();
        Lib().SetUICommFunc(nullptr);
        gReact = nullptr;
    }

    static std::vector<UiMessage> Call(int32_t id, uint64_t target = 0, uint64_t param = 0,
        uint64_t param2 = 0, const std::string& text = {})
    {
        gReceived.clear();
        Lib().CallApp(id, param2, text.c_str(), param, target);
        std::vector<UiMessage> got;
        got.swap(gReceived);
        return got;
    }

    static uint64_t StartEditor()
    {
        Lib().AppInit("Quillon8");
        const std::vector<UiMessage> main = Call(5482);
        return main.size() == 1 ? main[0].param : 0;
    }

    static std::vector<QuorvexTestMessage> Recording()
    {
        std::vector<QuorvexTestMessage> out(Lib().GetCount());
        for (size_t i = 0; i < out.size(); ++i)
            Lib().GetMessage(static_cast<int32_t>(i), &out[i]);
        return out;
    }

    MvTempDir dir;
    MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "QUORVEX_LOG", "QUORVEX_SCRIPT"};
};

TEST_F(Quorvex, EditorStartUpAnswersSplashAndMainWindowWithFreshIds)
{
    Lib().AppInit("Quillon8");
    const std::vector<UiMessage> splash = Call(1011);
    const std::vector<UiMessage> main = Call(5482);
    ASSERT_EQ(Ids(splash), std::vector<int32_t>{1011});
    ASSERT_EQ(Ids(main), std::vector<int32_t>{5482});
    EXPECT_EQ(splash[0].target, 0u);
    EXPECT_EQ(main[0].target, 0u);
    EXPECT_NE(splash[0].param, main[0].param);
    for (uint64_t id : {splash[0].param, main[0].param}) {
        EXPECT_GT(id, 100999u); // above every collector id of the front ends
        EXPECT_LT(id, uint64_t(1) << 31);
    }
    EXPECT_EQ(Ids(Call(9000)), std::vector<int32_t>{1010});
    const std::vector<UiMessage> quit = Call(12);
    ASSERT_EQ(Ids(quit), std::vector<int32_t>{12});
    EXPECT_EQ(quit[0].target, 0u);
    // The seeded settings switch the update check off.
    const std::vector<UiMessage> pref = Call(1013, U(-1), 0, 0, "UpdateCheck/UpdateIntervalEnabled");
    ASSERT_EQ(pref.size(), 1u);
    EXPECT_EQ(pref[0].text, "UpdateCheck/UpdateIntervalEnabled = 0");
    EXPECT_EQ(pref[0].target, U(-1));
    EXPECT_NE(MvReadWholeFile(dir.File("config/Quorvex/Quillon8.txt")).find("UpdateIntervalEnabled = 0"),
        std::string::npos);
    // No update server: a version file request fetches nothing, answered to its requester.
    const std::vector<UiMessage> fetched = Call(2016, 4321, 0, 0, "https://updates.example/Quillon8.vdb");
    ASSERT_EQ(Ids(fetched), std::vector<int32_t>{2016});
    EXPECT_EQ(fetched[0].target, 4321u);
    EXPECT_EQ(fetched[0].text, "");
}

TEST_F(Quorvex, ScanletStartUpListsTheDevicesOfThePlugInsBesideTheProgram)
{
    Lib().AppInit("Scanlet");
    const std::vector<UiMessage> start = Call(2310);
    ASSERT_GE(start.size(), 4u);
    EXPECT_EQ(start.front().id, 2310);
    EXPECT_EQ(start.front().target, 0u);
    const uint64_t main = start.front().param;
    EXPECT_EQ(start.back().id, 2311);
    // The device list ends with 7009; the menus' lists and states follow it.
    const auto done
        = std::find_if(start.begin(), start.end(), [](const UiMessage& m) { return m.id == 7009; });
    ASSERT_NE(done, start.end());
    std::vector<std::string> names;
    for (size_t i = 1; i < static_cast<size_t>(done - start.begin()); ++i) {
        EXPECT_EQ(start[i].id, 7001);
        EXPECT_EQ(start[i].target, main);
        EXPECT_EQ(start[i].param, i - 1); // the first with Param 0 empties the list
        names.push_back(start[i].text);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Simulon (printer)"), names.end());
}

TEST_F(Quorvex, StoresAnswerInTheFormsOfTheAccessors)
{
    const uint64_t main = StartEditor();
    struct Case {
        int32_t store;
        std::string key;
        std::string value;
    } cases[] = {
        {1013, "GUI/Main", " 10 20 300 400"},
        {1016, "GeneralSettings/LengthUnitStr", "mm"},
        {1018, "Key/With = Separator", "a = b"}, // the key ends at the first " = "
        {1013, "Empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(Call(c.store, U(-1), 1, 0, c.key + " = " + c.value).empty());
        const std::vector<UiMessage> read = Call(c.store, U(-1), 0, 0, c.key);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].id, c.store);
        EXPECT_EQ(read[0].target, U(-1));
    }
    EXPECT_EQ(Call(1018, U(-1), 0, 0, "Key/With")[0].text, "Key/With = Separator = a = b");
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "GUI/Main")[0].text, "GUI/Main =  10 20 300 400");
    // The stores are apart, and a missing key is answered with an empty text.
    EXPECT_EQ(Call(1016, U(-1), 0, 0, "GUI/Main")[0].text, "");
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "Nowhere")[0].text, "");

    // 1005: 0 stores the first word and the rest; 1 asks, answered to the asker.
    EXPECT_TRUE(Call(1005, 0, 0, 0, "ColorPaneMode 1").empty());
    EXPECT_TRUE(Call(1005, 0, 0, 0, "\tTVIPaneMode\ttrue false").empty());
    const std::vector<UiMessage> mode = Call(1005, main, 1, 0, "ColorPaneMode");
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].target, main);
    EXPECT_EQ(mode[0].text, "ColorPaneMode\t1");
    EXPECT_EQ(Call(1005, 77, 1, 0, "TVIPaneMode")[0].text, "TVIPaneMode\ttrue false");
    EXPECT_TRUE(Call(1005, 77, 1, 0, "NeverStored").empty());
    // The label printer's "key = value" form.
    EXPECT_TRUE(Call(1005, 0, 0, 0, "PrinterName = Label 450").empty());
    EXPECT_EQ(Call(1005, 77, 1, 0, "PrinterName")[0].text, "PrinterName\tLabel 450");

    // Kept across a restart of the program.
    Lib().AppDeInit();
    Lib().AppInit("Quillon8");
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "GUI/Main")[0].text, "GUI/Main =  10 20 300 400");
    EXPECT_EQ(Call(1005, 5, 1, 0, "ColorPaneMode")[0].text, "ColorPaneMode\t1");
    EXPECT_FALSE(std::filesystem::exists(dir.File("config/Quorvex/Quillon8.txt.tmp")));
}

TEST_F(Quorvex, SettingsThatDoNotParseAreKeptAsideAndDefaultsApply)
{
    std::filesystem::create_directories(dir.File("config/Quorvex"));
    MvWriteWholeFile(dir.File("config/Quorvex/Quillon8.txt"), "{\nbroken\n");
    Lib().AppInit("Quillon8");
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "UpdateCheck/UpdateIntervalEnabled")[0].text,
        "UpdateCheck/UpdateIntervalEnabled = 0");
    EXPECT_EQ(MvReadWholeFile(dir.File("config/Quorvex/Quillon8.txt.bad")), "{\nbroken\n");
}

TEST_F(Quorvex, ProgramNameGivesAPlainSettingsFileName)
{
    Lib().AppInit("../../evil/name");
    Call(1013, U(-1), 1, 0, "k = v");
    EXPECT_TRUE(std::filesystem::exists(dir.File("config/Quorvex/______evil_name.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("evil")));
}

TEST_F(Quorvex, CloseRequestsAreEchoedToTheirTargetOnly)
{
    StartEditor();
    const std::vector<UiMessage> close = Call(1101, 77);
    ASSERT_EQ(Ids(close), std::vector<int32_t>{1101});
    EXPECT_EQ(close[0].target, 77u);
    EXPECT_TRUE(Call(1101, 0).empty()); // every window would close
}

TEST_F(Quorvex, ScanletWindowClosesAtTheNextIdleTickNotInsideTheCall)
{
    Lib().AppInit("Scanlet");
    const uint64_t main = Call(2310).front().param;
    for (uint64_t target : {uint64_t(0), main}) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(Call(12, target).empty());
        const std::vector<UiMessage> tick = Call(0);
        ASSERT_EQ(Ids(tick), std::vector<int32_t>{1101});
        EXPECT_EQ(tick[0].target, main);
    }
    EXPECT_TRUE(Call(1101, 0).empty());
    EXPECT_EQ(Call(0).at(0).target, main);
    EXPECT_EQ(Call(1101, main).at(0).target, main);
}

TEST_F(Quorvex, StateQueriesOfferOnlyOpen)
{
    const uint64_t main = StartEditor();
    for (int command : {5504, 5530, 5500, 2008, 5566}) {
        SCOPED_TRACE(command);
        const std::vector<UiMessage> state = Call(3, main, U(command), command == 5530 ? 1 : 0);
        ASSERT_EQ(state.size(), 1u);
        EXPECT_EQ(state[0].target, main);
        EXPECT_EQ(state[0].param, U(command));
        EXPECT_EQ(state[0].text, command == 5504 ? "1" : "0");
    }
}

TEST_F(Quorvex, RepliesArriveOnTheCallingThreadBeforeCallAppReturns)
{
    StartEditor();
    std::vector<UiMessage> got;
    std::thread::id caller;
    std::thread worker([&] {
        caller = std::this_thread::get_id();
        got = Call(1013, U(-1), 0, 0, "UpdateCheck/UpdateIntervalEnabled");
    });
    worker.join();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].thread, caller);
}

TEST_F(Quorvex, NestedCallsAreAnsweredUpToTheLimit)
{
    Lib().SelectFace(1);
    Lib().AppInit("Nesting");
    Lib().SeedStore(1013, "k", "v");
    // The UI asks again inside every reply, as a handler that reads a setting would.
    gReact = [](const UiMessage& m) {
        if (m.id == 1013)
            Lib().CallApp(1013, 0, "k", 0, U(-1));
    };
    const std::vector<UiMessage> replies = Call(1013, U(-1), 0, 0, "k");
    EXPECT_EQ(replies.size(), size_t(kQuorvexNestingLimit));
    const std::vector<QuorvexTestMessage> record = Recording();
    ASSERT_EQ(record.size(), size_t(2 * kQuorvexNestingLimit + 1));
    for (int d = 1; d <= kQuorvexNestingLimit; ++d) {
        const QuorvexTestMessage& ask = record[2 * (d - 1)];
        const QuorvexTestMessage& reply = record[2 * (d - 1) + 1];
        EXPECT_EQ(ask.direction, kQuorvexToApp);
        EXPECT_EQ(ask.depth, d);
        EXPECT_EQ(reply.direction, kQuorvexToUI);
        EXPECT_EQ(reply.depth, d);
        EXPECT_STREQ(reply.text, "k = v");
    }
    EXPECT_EQ(record.back().direction, kQuorvexToApp);
    EXPECT_EQ(record.back().depth, kQuorvexNestingLimit + 1);
}

// A front end's start-up sends right after AppInit: what a test sets up between choosing
// the face and AppInit is in force then; choosing the face again drops it.
TEST_F(Quorvex, TestFaceSetUpBeforeAppInitMeetsTheFirstMessages)
{
    char value[16];
    Lib().SelectFace(1);
    Lib().UsePreset(kQuorvexPresetCloseEcho);
    Lib().SeedStore(1013, "Dropped", "1");
    Lib().SelectFace(1);
    Lib().UsePreset(kQuorvexPresetEditorStart);
    Lib().SeedStore(1013, "UpdateCheck/UpdateIntervalEnabled", "0");
    Lib().AppInit("Quillon8");
    EXPECT_EQ(Ids(Call(1011)), std::vector<int32_t>{1011});
    EXPECT_TRUE(Call(1101, 42).empty());
    EXPECT_EQ(Lib().GetStore(1013, "UpdateCheck/UpdateIntervalEnabled", value, sizeof value), 1);
    EXPECT_EQ(Lib().GetStore(1013, "Dropped", value, sizeof value), -1);
    // After AppInit they act at once again.
    Lib().UsePreset(kQuorvexPresetCloseEcho);
    EXPECT_EQ(Call(1101, 42).at(0).target, 42u);
}

TEST_F(Quorvex, TestFaceAnswersOnlyItsRespondersPresetsAndStores)
{
    Lib().SelectFace(1);
    Lib().AppInit("Quillon8");
    // Nothing of the default mode: no main window, no state answer, no echo.
    EXPECT_TRUE(Call(5482).empty());
    EXPECT_TRUE(Call(3, 5, 5504).empty());
    EXPECT_TRUE(Call(1101, 5).empty());

    const QuorvexTestMatch click{kQuorvexMatchParam2, 0, 0, 0, nullptr};
    const QuorvexTestReply replies[] = {
        {3013, kQuorvexReplyTargetFromTarget | kQuorvexReplyParamFromParam, 0, 0, 2, nullptr},
        {3011, kQuorvexReplyTargetFromParam | kQuorvexReplyTextFromText, 0, 9, 0, nullptr},
    };
    Lib().AddResponder(4605, &click, replies, 2);
    const std::vector<UiMessage> got = Call(4605, 77, 5, 0, "patch");
    ASSERT_EQ(Ids(got), (std::vector<int32_t>{3013, 3011}));
    EXPECT_EQ(got[0].target, 77u);
    EXPECT_EQ(got[0].param, 5u);
    EXPECT_EQ(got[0].param2, 2u);
    EXPECT_EQ(got[1].target, 5u);
    EXPECT_EQ(got[1].param, 9u);
    EXPECT_EQ(got[1].text, "patch");
    EXPECT_TRUE(Call(4605, 77, 5, 1).empty()); // the condition on Param2

    Lib().UsePreset(kQuorvexPresetCloseEcho);
    Lib().UsePreset(kQuorvexPresetEditorStart);
    EXPECT_EQ(Call(1101, 42).at(0).target, 42u);
    EXPECT_TRUE(Call(1101, 0).empty());
    const std::vector<UiMessage> splash = Call(1011);
    const std::vector<UiMessage> main = Call(5482);
    ASSERT_EQ(Ids(splash), std::vector<int32_t>{1011});
    ASSERT_EQ(Ids(main), std::vector<int32_t>{5482});
    EXPECT_NE(splash[0].param, main[0].param);

    Lib().SeedStore(1013, "GUI/Main", " 1 2 3 4");
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "GUI/Main").at(0).text, "GUI/Main =  1 2 3 4");
    Call(1016, U(-1), 1, 0, "Written = yes");
    char value[16];
    EXPECT_EQ(Lib().GetStore(1016, "Written", value, sizeof value), 3);
    EXPECT_STREQ(value, "yes");
    EXPECT_EQ(Lib().GetStore(1018, "Written", value, sizeof value), -1);

    Lib().Reset();
    EXPECT_EQ(Lib().GetCount(), 0);
    EXPECT_TRUE(Call(4605, 77, 5, 0).empty());
    EXPECT_TRUE(Call(1013, U(-1), 0, 0, "GUI/Main").at(0).text.empty());
    // Nothing of the test face reaches the settings files.
    EXPECT_FALSE(std::filesystem::exists(dir.File("config/Quorvex")));
}

TEST_F(Quorvex, TestFacePresetOfTheMeasuringProgram)
{
    Lib().SelectFace(1);
    Lib().AppInit("Scanlet");
    Lib().UsePreset(kQuorvexPresetScanletStart);
    const std::vector<UiMessage> start = Call(2310);
    ASSERT_EQ(Ids(start), (std::vector<int32_t>{2310, 2311}));
    EXPECT_GT(start[0].param, 0u);
    const std::vector<QuorvexTestMessage> record = Recording();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].direction, kQuorvexToApp);
    EXPECT_EQ(record[2].direction, kQuorvexToUI);
}

TEST_F(Quorvex, CallUIIsLoggedAndAnswersZero)
{
    StartEditor();
    gReceived.clear();
    EXPECT_EQ(Lib().CallUI(1011, 0, "x", 0, 0), 0u);
    EXPECT_TRUE(gReceived.empty());
}

struct Ti3Case {
    const char* file;
    int patches;
    int columns; // the smallest c with c * c >= patches: the files give no row length
};

TEST_F(Quorvex, Ti3FilesFillTheDataListAndTheView)
{
    const Ti3Case cases[] = {
        {"/usr/share/color/icc/FOGRA39L.ti3", 1617, 41},
        {"/usr/share/color/icc/FOGRA28L.ti3", 1485, 39},
        {"/usr/share/color/icc/TR002.ti3", 928, 31},
    };
    const uint64_t main = StartEditor();
    for (const Ti3Case& c : cases)
        EXPECT_TRUE(Call(6, 0, 0, 0, c.file).empty()) << c.file;
    const std::vector<UiMessage> list = Call(5504);
    ASSERT_EQ(Ids(list), (std::vector<int32_t>{5487, 5487, 5487, 5487, 5487, 5489, 5489, 5489, 5489, 5614}));
    EXPECT_EQ(list[0].param, U(-1));
    EXPECT_EQ(list[4].param, 0u);
    EXPECT_TRUE(list[4].text.empty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].file);
        const UiMessage& row = list[1 + i];
        EXPECT_EQ(row.target, main);
        EXPECT_EQ(row.param, U(i));
        EXPECT_EQ(row.param2, i == 2 ? 1u : 0u); // the last opened is selected
        MvDataBase record;
        record.Parse(MvString(row.text.c_str()));
        // Index, file, patches, device and CIE space, and the folder the file came from.
        ASSERT_EQ(record.GetCount(), 6);
        EXPECT_EQ(std::string(record.GetString("Folder", MvString()).c_str()), "/usr/share/color/icc");
        EXPECT_EQ(record.GetValueAt(0).ToInt(), i);
        EXPECT_EQ(std::string(record.GetValueAt(1).c_str()), std::filesystem::path(cases[i].file).filename());
        EXPECT_EQ(record.GetValueAt(2).ToInt(), cases[i].patches);
        EXPECT_EQ(std::string(record.GetValueAt(3).c_str()), "CMYK");
        EXPECT_FALSE(record.GetValueAt(4).IsEmpty());
    }
    // The history: each file's opening in turn, the last selected.
    EXPECT_EQ(list[5].param, U(-1));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[6 + i].text, "Open " + std::filesystem::path(cases[i].file).filename().string());
    EXPECT_EQ(list[9].param, 2u);

    const std::vector<UiMessage> all = Call(3010, main);
    ASSERT_EQ(Ids(all), (std::vector<int32_t>{5608, 5485, 5485, 5485, 5485, 5485, 3010, 5488, 3012, 5569, 3011,
                            5486, 5486, 5486, 5486}));
    // The info line: the chosen set's summary.
    EXPECT_EQ(all[8].text, "TR002.ti3: 928 patches, CMYK, Lab");
    const std::vector<UiMessage> view = Without(all, 3012);
    const uint64_t viewId = view[0].param;
    const uint64_t panels = view[6].param;
    // The compare list: every set but the one shown, keyed by its index.
    EXPECT_EQ(view[10].param, U(-1));
    EXPECT_EQ(view[11].param2, 0u);
    EXPECT_EQ(view[12].param2, 1u);
    EXPECT_NE(view[11].text, view[7].text);
    EXPECT_NE(view[12].text, view[7].text);
    EXPECT_EQ(view[13].param, U(-2));
    // The new view is told the chosen (last opened) set, and its panels get its patches.
    EXPECT_EQ(view[7].target, viewId);
    EXPECT_EQ(view[7].text, "TR002.ti3");
    // Its channel boxes: the four inks by name, all ticked.
    EXPECT_EQ(view[8].target, viewId);
    EXPECT_EQ(view[8].param2, 0xFu);
    EXPECT_EQ(std::count(view[8].text.begin(), view[8].text.end(), '\t'), 3) << view[8].text;
    EXPECT_EQ(view[9].target, panels);
    EXPECT_EQ(view[0].target, main);
    EXPECT_EQ(view[1].param, U(-1));
    EXPECT_EQ(view[5].param, U(-2));
    EXPECT_EQ(view[3].param2, 1u);
    EXPECT_EQ(view[3].param, 2u) << "keyed by the selected history entry";
    EXPECT_EQ(view[3].text, "FOGRA28L.ti3");
    EXPECT_EQ(view[6].target, viewId);
    EXPECT_NE(panels, viewId);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].file);
        const std::vector<UiMessage> chosen = Call(5488, viewId, 0, U(i), view[2 + i].text);
        // The info line's summary of the chosen set first, then its channels, patches and
        // the compare list: the two other sets.
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(chosen[0].id, 3012);
        EXPECT_EQ(chosen[0].target, viewId);
        EXPECT_EQ(chosen[0].text.rfind(std::filesystem::path(cases[i].file).filename().string() + ": ", 0), 0u)
            << chosen[0].text;
        const std::vector<UiMessage> data(chosen.begin() + 1, chosen.end());
        ASSERT_EQ(Ids(data), (std::vector<int32_t>{5569, 3011, 5486, 5486, 5486, 5486}));
        EXPECT_NE(data[3].param2, U(i));
        EXPECT_NE(data[4].param2, U(i));
        EXPECT_EQ(data[0].target, viewId);
        EXPECT_EQ(data[1].target, panels);
        const UiMessage& patches = data[1];
        EXPECT_EQ(patches.param, U(-cases[i].columns));
        ASSERT_EQ(patches.text.size(), size_t(cases[i].patches) * 48);
        // Patch 0 against the file's own Lab numbers.
        const std::vector<double> lab = PatchFields(cases[i].file, {"LAB_L", "LAB_A", "LAB_B"});
        ASSERT_EQ(lab.size(), 3u);
        const std::vector<float> record = DecodeRecord(patches.text, 0);
        EXPECT_NEAR(record[3], (lab[1] + 128) / 256, 1e-5);
        EXPECT_NEAR(record[4], lab[0] / 100, 1e-5);
        EXPECT_NEAR(record[5], (lab[2] + 128) / 256, 1e-5);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(record[k], 0.0f);
            EXPECT_LE(record[k], 255.0f);
        }
    }
    // The 3D page asks for the chosen set again.
    EXPECT_EQ(Call(11149, viewId, 0, U(-2)).at(0).text.size(), size_t(928) * 48);
}

TEST_F(Quorvex, EditorAnswersSpectrumAndColourValueRequestsForSpectralSets)
{
    const std::string spectral = MV_SPECTRA_FIXTURE;
    const std::string plain = "/usr/share/color/icc/FOGRA39L.ti3";
    const uint64_t main = StartEditor();
    ASSERT_TRUE(Call(6, 0, 0, 0, plain).empty());
    ASSERT_TRUE(Call(6, 0, 0, 0, spectral).empty());

    // A new view on the spectral set: its spectrum entries and the panels' spectrum on.
    const std::vector<UiMessage> all = Call(3010, main);
    ASSERT_EQ(Ids(all),
        (std::vector<int32_t>{5608, 5485, 5485, 5485, 5485, 3010, 5488, 3012, 3, 3, 5569, 3011, 5486, 5486, 5486}));
    const std::vector<UiMessage> view = Without(all, 3012);
    const uint64_t viewId = view[0].param;
    const uint64_t panels = view[5].param;
    EXPECT_EQ(view[6].text, "Spectra36.txt");
    EXPECT_EQ(view[7].target, viewId);
    EXPECT_EQ(view[7].param, 4691u);
    EXPECT_EQ(view[7].text, "true");
    EXPECT_EQ(view[8].target, panels);
    EXPECT_EQ(view[8].param, 4690u);
    EXPECT_EQ(view[8].text, "true");

    // The spectrum of patch 4 ("B2") and of patch 1 into one spectrum window.
    std::vector<std::string> bands;
    for (int nm = 380; nm <= 730; nm += 10)
        bands.push_back("SPECTRAL_NM_" + std::to_string(nm));
    uint64_t spectrumId = 0;
    for (const auto& [patch, id] : {std::pair<int, const char*>{4, "B2"}, {1, "A2"}}) {
        SCOPED_TRACE(patch);
        const std::vector<UiMessage> got = Call(3013, viewId, U(patch), 9);
        ASSERT_EQ(Ids(got), (std::vector<int32_t>{4690, 4691}));
        EXPECT_EQ(got[0].target, viewId);
        EXPECT_NE(got[0].param, 0u);
        EXPECT_NE(got[0].param, viewId);
        EXPECT_NE(got[0].param, panels);
        if (spectrumId != 0) {
            EXPECT_EQ(got[0].param, spectrumId) << "the same window again";
        }
        spectrumId = got[0].param;
        EXPECT_EQ(got[1].target, spectrumId);
        EXPECT_EQ(got[1].param, U(patch));
        MvDataBase record;
        record.Parse(MvString(got[1].text.c_str()));
        EXPECT_STREQ(record.GetString("PatchId", "").c_str(), id);
        std::istringstream values(record.GetString("Spectrum", "").c_str());
        std::vector<double> sent;
        for (std::string token; values >> token;)
            sent.push_back(ParseNumber(token));
        const std::vector<double> file = PatchFields(spectral, bands, patch);
        ASSERT_EQ(file.size(), 36u);
        ASSERT_EQ(sent.size(), 36u) << record.GetString("Spectrum", "").c_str();
        for (size_t k = 0; k < 36; ++k)
            EXPECT_NEAR(sent[k], file[k], 1e-12) << 380 + 10 * k << " nm";
    }

    // The colour values to edit, two decimals; patches outside the set get no answer.
    const std::vector<UiMessage> edit = Call(3013, viewId, 4, 3);
    ASSERT_EQ(Ids(edit), std::vector<int32_t>{3013});
    EXPECT_EQ(edit[0].target, viewId);
    EXPECT_EQ(edit[0].param, 4u);
    EXPECT_EQ(edit[0].param2, 3u);
    EXPECT_EQ(edit[0].text, "23.40 0.80 -1.20");
    struct Unanswered {
        int64_t patch;
        uint64_t code;
        const char* text;
    };
    for (const Unanswered& u : {Unanswered{-1, 9, ""}, Unanswered{6, 9, ""}, Unanswered{-1, 3, ""},
             Unanswered{6, 3, ""}, Unanswered{-1, 2, ""}, Unanswered{6, 2, ""}}) {
        SCOPED_TRACE(u.patch);
        EXPECT_TRUE(Call(3013, viewId, U(u.patch), u.code, u.text).empty()) << u.code;
    }
    // The view's double click asks for the same; the 3D panel's own copy, addressed to the
    // panels, gets no answer (the dialog would open twice).
    const std::vector<UiMessage> clicked = Call(3013, viewId, 4, 2);
    ASSERT_EQ(Ids(clicked), std::vector<int32_t>{3013});
    EXPECT_EQ(clicked[0].target, viewId);
    EXPECT_EQ(clicked[0].param2, 3u);
    EXPECT_EQ(clicked[0].text, "23.40 0.80 -1.20");
    EXPECT_TRUE(Call(3013, panels, 4, 2).empty());

    // An edited text is the patch's new colour: the main window's list and history and the
    // view's patches follow, and the next edit starts from it.
    const std::vector<UiMessage> edited = Call(3013, viewId, 4, 3, "20 1 2");
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(edited.back().id, 3011);
    bool logged = false;
    for (const UiMessage& m : edited)
        logged = logged || (m.id == 5489 && m.text.find("Edit patch") == 0);
    EXPECT_TRUE(logged);
    EXPECT_EQ(Call(3013, viewId, 4, 3)[0].text, "20.00 1.00 2.00");

    // A set without spectra switches both off once; a spectral set switches them on again.
    EXPECT_EQ(Ids(Call(5488, viewId, 0, 0, "FOGRA39L.ti3")), (std::vector<int32_t>{3012, 3, 3, 5569, 3011, 5486, 5486, 5486}));
    EXPECT_EQ(Ids(Call(5488, viewId, 0, 0, "FOGRA39L.ti3")), (std::vector<int32_t>{3012, 5569, 3011, 5486, 5486, 5486}));
    EXPECT_TRUE(Call(3013, viewId, 4, 9).empty());
    const std::vector<UiMessage> back = Call(5488, viewId, 0, 1, "Spectra36.txt");
    ASSERT_EQ(Ids(back), (std::vector<int32_t>{3012, 3, 3, 5569, 3011, 5486, 5486, 5486}));
    EXPECT_EQ(back[1].text, "true");
    EXPECT_EQ(back[2].text, "true");
}

TEST_F(Quorvex, FilesThatDoNotReadAnswerAnErrorBox)
{
    const uint64_t main = StartEditor();
    const std::string full = MvReadWholeFile("/usr/share/color/icc/FOGRA39L.ti3");
    MvWriteWholeFile(dir.File("cut.ti3"), full.substr(0, 1500));
    MvWriteWholeFile(dir.File("noise.txt"), std::string("\x01\x02\xff\xfe", 4));
    for (const std::string& path : {dir.File("missing.txt"), dir.File("cut.ti3"), dir.File("noise.txt"),
             dir.Path().string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const std::vector<UiMessage> got = Call(6, 0, 0, 0, path);
        ASSERT_EQ(Ids(got), std::vector<int32_t>{1002});
        EXPECT_EQ(got[0].target, 0u);
        EXPECT_NE(got[0].text.find(path), std::string::npos) << "the message names the file: " << got[0].text;
        EXPECT_GT(got[0].text.size(), path.size() + 2) << "and the reader's error";
    }
    const std::vector<UiMessage> list = Call(5504);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{5487, 5487, 5489}));
    EXPECT_EQ(list[0].target, main);
}

TEST_F(Quorvex, LogAndScriptOfTheDefaultMode)
{
    setenv("QUORVEX_LOG", dir.File("log.txt").c_str(), 1);
    setenv("QUORVEX_SCRIPT", dir.File("script.txt").c_str(), 1);
    MvWriteWholeFile(dir.File("script.txt"),
        "# a comment\n1103 @main 0 0 \"Title\\twith \\\"quotes\\\"\"\n"
        "1103 x\n12\n");
    const uint64_t main = StartEditor();
    const std::vector<UiMessage> first = Call(0);
    ASSERT_EQ(Ids(first), std::vector<int32_t>{1103});
    EXPECT_EQ(first[0].target, main);
    EXPECT_EQ(first[0].text, "Title\twith \"quotes\"");
    const std::vector<UiMessage> second = Call(0); // the broken line is skipped
    ASSERT_EQ(Ids(second), std::vector<int32_t>{12});
    EXPECT_EQ(second[0].target, 0u);
    EXPECT_TRUE(Call(0).empty());

    const std::string log = MvReadWholeFile(dir.File("log.txt"));
    const std::string mainText = std::to_string(main);
    EXPECT_NE(log.find("A 1 5482 0 0 0 \"\"\nU 1 5482 0 " + mainText + " 0 \"\"\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("U 1 1103 " + mainText + " 0 0 \"Title\\twith \\\"quotes\\\"\"\n"), std::string::npos);
    EXPECT_NE(log.find("# script: not a number"), std::string::npos);
}

// Lines with '>' play the user's part: the default mode handles them as the front end's
// own messages, all in one tick, until a line for the front end ends the tick.
TEST_F(Quorvex, ScriptLinesPlayTheUsersPartInOneTick)
{
    setenv("QUORVEX_LOG", dir.File("log.txt").c_str(), 1);
    setenv("QUORVEX_SCRIPT", dir.File("script.txt").c_str(), 1);
    MvWriteWholeFile(dir.File("script.txt"),
        "> 7002 @main @device 0 \"Simulon (printer)\"\n"
        "> 8105 @main 1\n"
        "> 7002 @main @device 0 \"No such instrument\"\n"
        "30000\n"
        "> 12 @main\n");
    Lib().AppInit("Scanlet");
    const uint64_t main = Call(2310).front().param;
    const std::vector<UiMessage> first = Call(0);
    ASSERT_EQ(Ids(first),
        (std::vector<int32_t>{10709, 7002, 4611, 4602, 4602, 4602, 4602, 4602, 4602, 10709, 7007, 7007, 7007,
            7007, 7007, 7008, 3, 3, 3, 4601, 3, 8112, 30000}));
    // Nothing of an instrument before stays on show: its serial number goes first.
    EXPECT_EQ(first[0].text, "-");
    EXPECT_EQ(first[1].target, main);
    EXPECT_EQ(first[1].text, "Simulon (printer)");
    EXPECT_EQ(first[7].param, 34u);
    // 12 played: the window closes at the tick after.
    EXPECT_TRUE(Call(0).empty());
    const std::vector<UiMessage> closing = Call(0);
    ASSERT_EQ(Ids(closing), std::vector<int32_t>{1101});
    EXPECT_EQ(closing[0].target, main);
    const std::string log = MvReadWholeFile(dir.File("log.txt"));
    EXPECT_NE(log.find("# played 8105 1 \"\""), std::string::npos) << log;
    EXPECT_NE(log.find("# script: no instrument \"No such instrument\""), std::string::npos);
    // Played lines are no messages of the front end.
    EXPECT_EQ(log.find("A 1 8105"), std::string::npos);
}

// Six patches with device values and reference Lab, laid out in two rows of three.
constexpr const char* kSmallChart = "CGATS.17\n"
                                    "ORIGINATOR \"test\"\n"
                                    "NUMBER_OF_FIELDS 8\n"
                                    "BEGIN_DATA_FORMAT\n"
                                    "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                                    "END_DATA_FORMAT\n"
                                    "NUMBER_OF_SETS 6\n"
                                    "BEGIN_DATA\n"
                                    "1 0 0 0 0 95 0 -2\n"
                                    "2 100 0 0 0 55 -37 -50\n"
                                    "3 0 100 0 0 48 74 -3\n"
                                    "4 0 0 100 0 89 -5 93\n"
                                    "5 0 0 0 100 16 0 0\n"
                                    "6 50 50 50 0 50 0 0\n"
                                    "END_DATA\n";

TEST_F(Quorvex, ScanletMeasuresAChartPatchByPatchAndTransfersIt)
{
    MvWriteWholeFile(dir.File("chart.txt"), kSmallChart);
    Lib().AppInit("Scanlet");
    const std::vector<UiMessage> start = Call(2310);
    const uint64_t main = start.front().param;
    uint64_t printer = 0;
    for (const UiMessage& m : start)
        if (m.id == 7001 && m.text == "Simulon (printer)")
            printer = m.param;

    // The device choice sequence of the device panel.
    EXPECT_TRUE(Call(7002, main, U(-1)).empty());
    const std::vector<UiMessage> chosen = Call(7002, main, printer);
    ASSERT_EQ(Ids(chosen), (std::vector<int32_t>{10709, 7002, 4611, 4602}));
    EXPECT_EQ(chosen[1].text, "Simulon (printer)");
    // The instrument named for its option wizard: the name and the reflectance mode.
    EXPECT_EQ(chosen[2].param, 0u);
    EXPECT_EQ(chosen[2].text, "Simulon (printer);1");
    EXPECT_EQ(chosen[3].param, 409u);
    EXPECT_TRUE(Call(7002, main, U(-3)).empty());
    EXPECT_TRUE(Call(7002, main, U(-1), 1).empty());
    const std::vector<UiMessage> open = Call(8105, main, 1);
    // What the instrument is doing in the status line, cleared when it is done; the state,
    // serial, conditions, then the measure direction choice: cleared, the device's ways
    // (patch by patch, a row per scan), the way chosen; the printer measures ambient light,
    // so the lamp and the Measure Mode items are on.
    ASSERT_EQ(Ids(open),
        (std::vector<int32_t>{4602, 4602, 4602, 4602, 4602, 10709, 7007, 7007, 7007, 7007, 7007, 7008, 3, 3,
            3, 4601, 3, 8112}));
    EXPECT_EQ(open[0].text, "Connecting Simulon (printer)...");
    EXPECT_EQ(open[1].text, "Calibrating Simulon (printer)...");
    EXPECT_EQ(open[2].text, "%EMPTY%");
    EXPECT_EQ(open[3].param, 34u);
    EXPECT_EQ(open[4].param, 204u);
    EXPECT_EQ(open[13].text, "Patch by patch");
    EXPECT_EQ(open[14].text, "Row by row (scan)");
    EXPECT_EQ(open[15].param, 0u);
    EXPECT_EQ(open[16].param, 10450u);
    EXPECT_EQ(open[16].param2, 0x07u); // Transmit shown, not enabled: the light is not kept
    EXPECT_EQ(open[17].param, 1u);
    EXPECT_EQ(open[17].param2, 1u);
    EXPECT_FALSE(open[5].text.empty()); // the instrument's serial number

    // Open with an empty text asks for the file; the chooser answers inside the request.
    uint64_t requester = 0;
    gReact = [&](const UiMessage& m) {
        if (m.id == 1008) {
            requester = m.param;
            const std::string path = dir.File("chart.txt");
            Lib().CallApp(1006, 0, path.c_str(), 1, m.param);
        }
    };
    const std::vector<UiMessage> reference = Call(6, main);
    gReact = nullptr;
    // The marks cleared, the reference in both halves of the grid, its name, what it says
    // of itself, the tool buttons and Save, then the chart at the top of Open Recent.
    ASSERT_EQ(Ids(reference), (std::vector<int32_t>{1008, 3014, 3031, 3011, 3012, 3, 3, 8112, 4390, 4391}));
    EXPECT_EQ(reference[1].text, "");
    // The reference's information: its path, its patches and its ORIGINATOR.
    EXPECT_EQ(reference[5].param, 2312u);
    EXPECT_EQ(reference[5].text, dir.File("chart.txt") + "\n6 patches\ntest");
    // The tool buttons: add (bit 1); no imported references to choose (bit 5); nothing
    // measured yet, so Save stays disabled.
    EXPECT_EQ(reference[6].param, 2313u);
    EXPECT_EQ(reference[6].param2, 0x02u);
    EXPECT_EQ(reference[7].param2, 0u);
    EXPECT_EQ(reference[9].text, dir.File("chart.txt"));
    EXPECT_NE(requester, 0u);
    EXPECT_EQ(reference[2].text.size(), 6u * 48);
    EXPECT_EQ(reference[2].param, U(-3));
    EXPECT_EQ(reference[3].text, reference[2].text);
    EXPECT_EQ(reference[3].param, U(-3));
    EXPECT_EQ(reference[4].param, U(-1));
    EXPECT_EQ(reference[4].text, "chart.txt, 6 patches");

    // Each reading sends what changed: its patch's record from that patch on (Param2 the
    // patch + 1), its mark, the count; a good reading clears the status line, the last one
    // says the chart is complete.
    for (int patch = 0; patch < 6; ++patch) {
        SCOPED_TRACE(patch);
        const std::vector<UiMessage> measured = Call(4605, main, U(patch));
        ASSERT_GE(measured.size(), 4u);
        EXPECT_EQ(measured[0].id, 3011);
        EXPECT_EQ(measured[0].param, U(-3)); // the grid's layout, three patches a row
        EXPECT_EQ(measured[0].param2, U(patch + 1));
        ASSERT_EQ(measured[0].text.size(), 48u);
        EXPECT_NE(measured[0].text, reference[2].text.substr(size_t(patch) * 48, 48));
        EXPECT_EQ(measured[1].id, 3014);
        EXPECT_EQ(measured[1].param2, 1u);
        EXPECT_EQ(measured[1].text, "0 170 0 " + std::to_string(patch));
        EXPECT_EQ(measured[2].id, 3012);
        EXPECT_EQ(measured[2].text, "chart.txt, 6 patches, " + std::to_string(patch + 1) + " measured");
        EXPECT_EQ(measured[3].id, 4602);
        if (patch < 5) {
            EXPECT_EQ(Ids(measured), (std::vector<int32_t>{3011, 3014, 3012, 4602}));
            EXPECT_EQ(measured[3].text, "%EMPTY%");
        } else {
            // The complete chart is said and is an entry of the overview.
            ASSERT_EQ(Ids(measured), (std::vector<int32_t>{3011, 3014, 3012, 4602, 2313, 2313, 2313, 3, 8112}));
            EXPECT_EQ(measured[3].param, 1000u); // the information sign
            EXPECT_EQ(measured[3].text, "chart.txt is complete: all 6 patches measured.");
            EXPECT_EQ(measured[7].param2, 0x1Bu); // delete, add and transfer
            EXPECT_EQ(measured[8].param2, 1u); // Save enabled
            EXPECT_EQ(measured[4].param, U(-1));
            EXPECT_EQ(measured[5].param, 1u);
            std::vector<std::string> lines;
            std::istringstream in(measured[5].text);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            ASSERT_EQ(lines.size(), 7u);
            EXPECT_EQ(lines[0], "1");
            EXPECT_EQ(lines[2], "6 patches");
            EXPECT_EQ(lines[6], "Measured");
            EXPECT_TRUE(measured[6].text.empty());
        }
    }
    // The next reading begins the next measurement: the reference and no marks again, then
    // the reading.
    const std::vector<UiMessage> next = Call(4605, main, U(3));
    ASSERT_EQ(Ids(next), (std::vector<int32_t>{3011, 3014, 3011, 3014, 3012, 4602}));
    EXPECT_EQ(next[0].text, reference[2].text);
    EXPECT_EQ(next[0].param2, 0u);
    EXPECT_EQ(next[1].text, "");
    EXPECT_EQ(next[2].param2, 4u);
    EXPECT_EQ(next[4].text, "chart.txt, 6 patches, 1 measured");

    Call(2314, main, 0, 0, "TransferData");
    MvFileSpec transferred;
    transferred.SetPath(dir.File("docs/Quorvex/Transfer/Measurement-1.txt").c_str());
    MvColorChart back(transferred);
    EXPECT_EQ(back.GetDataSetByType(MvColorType::DeviceClass).GetCols(), 6);
    const MvMatrix readings = back.GetDataSetByType(MvColorType::CIEClass);
    EXPECT_EQ(readings.GetCols(), 6);
    EXPECT_GT(readings.GetRows(), 0);

    // The overview asks for its rows; a save goes through the save chooser.
    EXPECT_EQ(Ids(Call(2315, main)), (std::vector<int32_t>{2313, 2313, 2313, 3, 8112}));
    gReact = [&](const UiMessage& m) {
        if (m.id == 1007) {
            const std::string path = dir.File("saved.txt");
            Lib().CallApp(1006, 0, path.c_str(), 1, m.param);
        }
    };
    const std::vector<UiMessage> save = Call(7, main);
    ASSERT_EQ(Ids(save), (std::vector<int32_t>{1007, 4607}));
    EXPECT_EQ(save[1].text, "Saved to " + dir.File("saved.txt"));
    gReact = nullptr;
    MvFileSpec saved;
    saved.SetPath(dir.File("saved.txt").c_str());
    EXPECT_EQ(MvColorChart(saved).GetDataSetByType(MvColorType::DeviceClass).GetCols(), 6);

    // Closed: the lamp and the Measure Mode items go off with the instrument.
    const std::vector<UiMessage> closed = Call(8105, main, 0);
    ASSERT_EQ(Ids(closed), (std::vector<int32_t>{4602, 3, 8112}));
    EXPECT_EQ(closed[0].param, 403u);
    EXPECT_EQ(closed[1].param, 10450u);
    EXPECT_EQ(closed[1].param2, 0u);
    EXPECT_EQ(closed[2].param2, 0u);
    EXPECT_EQ(Call(4605, main, 0).at(0).param, U(-1001)); // nothing connected
}

// Connecting fills the condition choice with the instrument's own conditions and selects
// its current one; the user's choice is set on the instrument, which gives it back at the
// next connection.
TEST_F(Quorvex, ScanletConditionsComeFromTheConnectedInstrument)
{
    Lib().AppInit("Scanlet");
    const std::vector<UiMessage> start = Call(2310);
    const uint64_t main = start.front().param;
    std::map<std::string, uint64_t> devices;
    for (const UiMessage& m : start)
        if (m.id == 7001)
            devices[m.text] = m.param;
    ASSERT_EQ(devices.count("Simulon (printer)"), 1u);
    ASSERT_EQ(devices.count("Simulon (manual)"), 1u);
    // The condition messages of a connection, as "id param text".
    const auto connect = [&](const std::string& device) {
        Call(8105, main, 0);
        Call(7002, main, devices[device]);
        std::vector<std::string> got;
        for (const UiMessage& m : Call(8105, main, 1)) {
            EXPECT_EQ(m.target, main);
            if (m.id == 7007 || m.id == 7008)
                got.push_back(std::to_string(m.id) + " " + std::to_string(static_cast<int64_t>(m.param)) + " "
                    + m.text);
        }
        return got;
    };

    EXPECT_EQ(connect("Simulon (printer)"),
        (std::vector<std::string>{
            "7007 -1 ", "7007 0 M0", "7007 1 M1", "7007 2 M2", "7007 3 M0/M1/M2", "7008 0 M0"}));
    // Set on the instrument: the choice shows what it keeps.
    const std::vector<UiMessage> set = Call(7008, main, 2, 0, "M2");
    ASSERT_EQ(Ids(set), std::vector<int32_t>{7008});
    EXPECT_EQ(set[0].param, 2u);
    EXPECT_EQ(set[0].text, "M2");
    EXPECT_EQ(Ids(Call(8105, main, 0)), (std::vector<int32_t>{4602, 3, 8112})); // closed, the lamp off
    // Chosen while disconnected: not set.
    EXPECT_TRUE(Call(7008, main, 1, 0, "M1").empty());
    const std::vector<UiMessage> again = Call(8105, main, 1);
    const auto condition = std::find_if(again.begin(), again.end(), [](const UiMessage& m) { return m.id == 7008; });
    ASSERT_NE(condition, again.end());
    EXPECT_EQ(condition->param, 2u);
    EXPECT_EQ(condition->text, "M2");

    // Another instrument, its own list: the manual one has no combined condition.
    EXPECT_EQ(connect("Simulon (manual)"),
        (std::vector<std::string>{"7007 -1 ", "7007 0 M0", "7007 1 M1", "7007 2 M2", "7008 0 M0"}));
}

// Monitor measuring: the dialog opened on the command, the patches shown one per step and
// read by the connected instrument in emission mode, the run kept as a measurement.
TEST_F(Quorvex, ScanletMonitorMeasuringShowsEachPatchAndKeepsTheReadings)
{
    Lib().AppInit("Scanlet");
    const std::vector<UiMessage> start = Call(2310);
    const uint64_t main = start.front().param;
    uint64_t spectral = 0;
    for (const UiMessage& m : start)
        if (m.id == 7001 && m.text == "Simulon (spectral)")
            spectral = m.param;
    // Nothing connected: a warning and no dialog.
    const std::vector<UiMessage> refused = Call(4100, main);
    ASSERT_EQ(Ids(refused), std::vector<int32_t>{4602});
    EXPECT_EQ(refused[0].param, U(-1001));
    Call(7002, main, spectral);
    Call(8105, main, 1);

    const std::vector<UiMessage> opened = Call(4100, main);
    ASSERT_EQ(Ids(opened), (std::vector<int32_t>{4100, 4102, 4105, 4104, 4103}));
    EXPECT_EQ(opened[0].target, main);
    const uint64_t dialog = opened[0].param;
    EXPECT_NE(dialog, 0u);
    EXPECT_NE(dialog, main);
    for (size_t i = 1; i < opened.size(); ++i)
        EXPECT_EQ(opened[i].target, dialog);
    EXPECT_EQ(opened[1].text, "Start");
    EXPECT_EQ(opened[2].param, 1000u); // one second, Repeat checked
    EXPECT_EQ(opened[3].param, 0u);
    EXPECT_EQ(opened[4].text, "-1 0 0"); // the pattern the instrument is placed on
    EXPECT_TRUE(Call(4100, main).empty()) << "one dialog at a time";
    EXPECT_TRUE(Call(4107, 0, main).empty());
    // The dialog's interval is taken without an echo: 0 ms, stepping on by itself.
    EXPECT_TRUE(Call(4105, dialog, 0, 1).empty());

    const std::vector<UiMessage> started = Call(4101, dialog);
    ASSERT_EQ(Ids(started), (std::vector<int32_t>{4102, 4104, 4103}));
    EXPECT_EQ(started[0].text, "Stop");
    std::vector<std::string> shown = {started[2].text};
    std::vector<uint64_t> progress;
    std::vector<UiMessage> last;
    for (int tick = 0; tick < 20 && last.empty(); ++tick) {
        const std::vector<UiMessage> step = Call(0);
        ASSERT_GE(step.size(), 2u);
        EXPECT_EQ(step[0].id, 4104);
        progress.push_back(step[0].param);
        if (step[1].id == 4103)
            shown.push_back(step[1].text);
        else
            last = step;
    }
    EXPECT_EQ(shown,
        (std::vector<std::string>{"255 255 255", "255 0 0", "0 255 0", "0 0 255", "0 255 255", "255 0 255",
            "255 255 0", "0 0 0", "64 64 64", "128 128 128", "191 191 191"}));
    ASSERT_EQ(progress.size(), shown.size());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1000u);
    // The end: Start again, the pattern, and the run as an entry of the overview.
    ASSERT_EQ(Ids(last), (std::vector<int32_t>{4104, 4102, 4103, 2313, 2313, 2313, 3, 8112}));
    EXPECT_EQ(last[1].text, "Start");
    EXPECT_EQ(last[2].text, "-1 0 0");
    std::vector<std::string> lines;
    std::istringstream entry(last[4].text);
    for (std::string line; std::getline(entry, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "11 patches");
    EXPECT_EQ(lines[3], "Monitor patches");
    EXPECT_EQ(lines[4], "Simulon (spectral)");
    EXPECT_EQ(lines[5], "Emission");
    EXPECT_TRUE(Call(0).empty());

    // The transferred run: RGB values and emission spectra whose colours are those of the
    // patches (the simulated instrument reads the colour library's light of an RGB value).
    Call(2314, main, 0, 0, "TransferData");
    MvFileSpec transferred;
    transferred.SetPath(dir.File("docs/Quorvex/Transfer/Measurement-1.txt").c_str());
    MvColorChart back(transferred);
    const MvMatrix rgb = back.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix spectra = back.GetDataSetByType(MvColorType::CIEClass);
    ASSERT_EQ(rgb.GetCols(), 11);
    ASSERT_EQ(spectra.GetCols(), 11);
    EXPECT_EQ(spectra.GetColorType(), MvColorType::Emission);
    for (int i : {0, 1, 9}) {
        SCOPED_TRACE(i);
        const MvVector expected = ColorConvert(MvColorType::XYZ,
            ColorConvert(MvColorType::Emission,
                MvVector(
                    3, MvColorType::RGB, rgb.GetColumn(i)[0], rgb.GetColumn(i)[1], rgb.GetColumn(i)[2])));
        const MvVector got = ColorConvert(MvColorType::XYZ, spectra.GetColumn(i));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], expected[k], 0.05);
    }

    // Repeat off: each Start reads the patch on show; the heartbeat steps nothing.
    EXPECT_TRUE(Call(4105, dialog, 2000, 0).empty());
    const std::vector<UiMessage> manual = Call(4101, dialog);
    ASSERT_EQ(Ids(manual), (std::vector<int32_t>{4102, 4104, 4103}));
    EXPECT_EQ(manual[0].text, "Measure");
    EXPECT_TRUE(Call(0).empty());
    const std::vector<UiMessage> next = Call(4101, dialog);
    ASSERT_EQ(Ids(next), (std::vector<int32_t>{4104, 4103}));
    EXPECT_EQ(next[1].text, "255 0 0");
    // Repeat on again, and Start during the run stops it.
    Call(4105, dialog, 0, 1);
    const std::vector<UiMessage> stopped = Call(4101, dialog);
    ASSERT_EQ(Ids(stopped), (std::vector<int32_t>{4102, 4104, 4103}));
    EXPECT_EQ(stopped[0].text, "Start");
    EXPECT_EQ(stopped[1].param, 0u);
    EXPECT_EQ(stopped[2].text, "-1 0 0");
    EXPECT_TRUE(Call(0).empty());

    // The close box asks; the library closes the dialog and tells the main window.
    const std::vector<UiMessage> closed = Call(1101, dialog);
    ASSERT_EQ(Ids(closed), (std::vector<int32_t>{1101, 4106}));
    EXPECT_EQ(closed[0].target, dialog);
    EXPECT_EQ(closed[1].target, main);
    EXPECT_TRUE(Call(4101, dialog).empty());

    // Full screen: on the first monitor, always stepping on (no Repeat box).
    const std::vector<UiMessage> full = Call(4107, 0, main);
    ASSERT_EQ(Ids(full), (std::vector<int32_t>{4107, 4102, 4105, 4104, 4103}));
    EXPECT_EQ(full[0].target, main);
    EXPECT_EQ(full[0].text, "0");
    EXPECT_NE(full[0].param, dialog);
    EXPECT_EQ(full[2].param, 0u);
    const uint64_t second = full[0].param;
    EXPECT_EQ(Call(4101, second).at(0).text, "Stop");
    EXPECT_EQ(Ids(Call(0)), (std::vector<int32_t>{4104, 4103}));
    EXPECT_EQ(Ids(Call(1101, second)), (std::vector<int32_t>{1101, 4106}));
    // The instrument is back in reflectance mode for the chart.
    MvWriteWholeFile(dir.File("chart.txt"), kSmallChart);
    Call(6, main, 0, 0, dir.File("chart.txt"));
    for (int patch = 0; patch < 6; ++patch)
        Call(4605, main, U(patch));
    Call(2314, main, 0, 0, "TransferData");
    MvFileSpec reflectance;
    reflectance.SetPath(dir.File("docs/Quorvex/Transfer/Measurement-2.txt").c_str());
    EXPECT_EQ(MvColorChart(reflectance).GetDataSetByType(MvColorType::CIEClass).GetColorType(),
        MvColorType::Reflectance);
}

TEST_F(Quorvex, ScanletTransferAndQuitClosesTheWindowAtTheNextTick)
{
    Lib().AppInit("Scanlet");
    const uint64_t main = Call(2310).front().param;
    EXPECT_TRUE(Call(2316, main, 0, 1, "").empty());
    EXPECT_EQ(Call(0).at(0).id, 1101);
    // A cancelled chooser is no file.
    gReact = [&](const UiMessage& m) {
        if (m.id == 1008)
            Lib().CallApp(1006, 0, "", 0, m.param);
    };
    EXPECT_EQ(Ids(Call(6, main)), std::vector<int32_t>{1008});
}

TEST_F(Quorvex, EditorAnswersTheReportSettingsTheDiagnosticsAndTheHistoryLog)
{
    const uint64_t main = StartEditor();
    // 5592 and 5593 keep the report title and logo; a reset empties them and answers empty.
    EXPECT_TRUE(Call(5592, main, 0, 0, "My report").empty());
    EXPECT_TRUE(Call(5593, main, 0, 0, "/tmp/logo.tif").empty());
    EXPECT_TRUE(Call(5593, main, U(-1), 0, "").empty()); // a refusal of the front end
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "ReportTitle")[0].text, "ReportTitle = My report");
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "ReportLogoPath")[0].text, "ReportLogoPath = /tmp/logo.tif");
    for (int32_t id : {5592, 5593}) {
        SCOPED_TRACE(id);
        const std::vector<UiMessage> reset = Call(id, main, 1);
        ASSERT_EQ(reset.size(), 1u);
        EXPECT_EQ(reset[0].id, id);
        EXPECT_EQ(reset[0].target, main);
        EXPECT_EQ(reset[0].text, "");
    }
    EXPECT_EQ(Call(1013, U(-1), 0, 0, "ReportTitle")[0].text, "ReportTitle = ");

    // 33: one report, the messages handled so far (the last 100), and its reset.
    const std::vector<UiMessage> list = Call(33, 0, 0, 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].param, U(-1));
    EXPECT_EQ(list[1].param, 1u);
    EXPECT_EQ(list[1].param2, 2u);
    EXPECT_EQ(list[1].text, "Message log");
    const std::vector<UiMessage> lines = Call(33, 0, 1, 0, "");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().text, "5482 0 0 0 ");
    EXPECT_EQ(lines.back().text, std::to_string(5593) + " " + std::to_string(main) + " 1 0 ");
    for (const UiMessage& line : lines) {
        EXPECT_EQ(line.param, 1u);
        EXPECT_EQ(line.param2, 0u);
    }
    EXPECT_TRUE(Call(33, 0, 7, 0, "").empty()) << "no such report";
    for (int i = 0; i < 120; ++i)
        Call(5611, main, 3);
    EXPECT_EQ(Call(33, 0, 1, 0, "").size(), 100u);
    EXPECT_TRUE(Call(33, 0, 0, 1).empty());
    EXPECT_TRUE(Call(33, 0, 1, 0, "").empty());

    // 5611: the page of a history entry, to the asker.
    EXPECT_TRUE(Call(6, 0, 0, 0, "/usr/share/color/icc/FOGRA39L.ti3").empty());
    Call(5504);
    const std::vector<UiMessage> page = Call(5611, main, 0);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].target, main);
    EXPECT_EQ(page[0].param, 0u);
    EXPECT_NE(page[0].text.find("Open FOGRA39L.ti3"), std::string::npos);
    EXPECT_EQ(Call(5611, main, 4)[0].text, "<html><body></body></html>");
}

// A box's text is looked up through the front end (1014, answered inside its delivery):
// the translation with the arguments put in, else the English text when nobody answers.
TEST_F(Quorvex, BoxTextsAreLookedUpInTheFrontEndsStringFiles)
{
    const uint64_t main = StartEditor();
    // Not among the installed charts: refused with a box naming the file. The "%1" of the
    // file name stays as it is.
    const std::string path = dir.File("100%1.ti3");
    const std::string record = "ChartName = \"" + path + "\"";
    struct Case {
        const char* name;
        const char* translation; // the front end's answer; null for none
        std::string shown;
    };
    const Case cases[] = {
        {"no answer", nullptr, path + " is not a predefined chart."},
        {"German", "%1 ist keine vordefinierte Messdatei.", path + " ist keine vordefinierte Messdatei."},
        {"argument twice", "%1 (%1)", path + " (" + path + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UiMessage> answers;
        gReact = [&](const UiMessage& m) {
            if (m.id == 1014 && c.translation) {
                const size_t before = gReceived.size();
                Lib().CallApp(1014, 0, c.translation, 0, 0);
                answers.assign(gReceived.begin() + long(before), gReceived.end());
            }
        };
        const std::vector<UiMessage> got = Call(5505, main, 0, 0, record);
        gReact = nullptr;
        ASSERT_EQ(Ids(got), (std::vector<int32_t>{1014, 1002}));
        EXPECT_EQ(got[0].target, 0u);
        EXPECT_EQ(got[0].text, "%1 is not a predefined chart.");
        EXPECT_EQ(got[1].target, main);
        EXPECT_EQ(got[1].text, c.shown);
        // A translated box arrives inside the answer's own call.
        EXPECT_EQ(answers.size(), c.translation ? 1u : 0u);
    }
    // An answer outside a lookup's delivery is dropped.
    EXPECT_TRUE(Call(1014, 0, 0, 0, "Stray text").empty());
}

// A set without colorimetric data has no colour values to edit: a box says so.
TEST_F(Quorvex, ColourValuesOfASetWithoutThemAreRefusedWithABox)
{
    const std::string path = dir.File("device.txt");
    MvWriteWholeFile(path,
        "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0\n2 100 0 0 0\nEND_DATA\n");
    const uint64_t main = StartEditor();
    ASSERT_TRUE(Call(6, 0, 0, 0, path).empty());
    const std::vector<UiMessage> all = Call(3010, main);
    ASSERT_FALSE(all.empty());
    const uint64_t viewId = all[0].param;
    for (uint64_t code : {2u, 3u}) {
        SCOPED_TRACE(code);
        const std::vector<UiMessage> got = Call(3013, viewId, 1, code);
        ASSERT_EQ(Ids(got), (std::vector<int32_t>{1014, 1000}));
        EXPECT_EQ(got[1].target, main);
        EXPECT_EQ(got[1].text, "device.txt holds no colour values to edit.");
    }
}

// A CMYK profile chosen as the view's reference answers with a box when it does not fit;
// a set chosen later that it does not fit says so in the view's info line, never in
// another box.
TEST_F(Quorvex, ReferenceProfileThatDoesNotFitTheChosenSetIsBoxedOnlyWhenChosen)
{
    const char* cmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    const std::string rgb = dir.File("rgb.txt");
    MvWriteWholeFile(rgb,
        "CGATS.17\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 255 255 255 100 0 0\n2 0 0 0 0 0 0\nEND_DATA\n");
    const uint64_t main = StartEditor();
    ASSERT_TRUE(Call(6, 0, 0, 0, "/usr/share/color/icc/FOGRA39L.ti3").empty());
    ASSERT_TRUE(Call(6, 0, 0, 0, rgb).empty());
    const std::vector<UiMessage> view = Call(3010, main);
    ASSERT_GE(view.size(), 2u);
    const uint64_t viewId = view[0].param;
    uint64_t panels = 0;
    for (const UiMessage& m : view)
        if (m.id == 3010)
            panels = m.param;
    ASSERT_NE(panels, 0u);
    auto boxes = [](const std::vector<UiMessage>& got) {
        std::vector<std::string> texts;
        for (const UiMessage& m : got)
            if (m.id == 1002)
                texts.push_back(m.text);
        return texts;
    };
    auto info = [&](const std::vector<UiMessage>& got) {
        std::string text;
        for (const UiMessage& m : got)
            if (m.id == 3012 && m.target == panels)
                text = m.text;
        return text;
    };
    Call(5488, viewId, 0, 0);
    ASSERT_EQ(boxes(Call(5591, viewId, 0, 0, cmykProfile)), std::vector<std::string>());
    const std::string unfit = "The profile default_cmyk.icc is not available: the profile is not for the data set's "
                              "device colours";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Call(5488, viewId, 0, 1);
        const std::vector<UiMessage> got = Call(5591, viewId, 0, 0, cmykProfile);
        EXPECT_EQ(boxes(got), std::vector<std::string>());
        EXPECT_EQ(info(got), unfit);
        Call(5488, viewId, 0, 0);
        EXPECT_EQ(boxes(Call(5591, viewId, 0, 0, cmykProfile)), std::vector<std::string>());
    }
    // Chosen anew for the set it does not fit, the profile gets its box.
    Call(5488, viewId, 0, 1);
    Call(5591, viewId, U(-1), 0, {});
    EXPECT_EQ(boxes(Call(5591, viewId, 0, 0, cmykProfile)), std::vector<std::string>{unfit});
}

// A tool's result names the colour data it holds in its COLOR_REP: the ICC
// transformation to Lab keeps the set's CMYK beside the new Lab.
TEST_F(Quorvex, ToolResultsKeepAColorRepOfTheirOwnColumns)
{
    const uint64_t main = StartEditor();
    ASSERT_TRUE(Call(6, 0, 0, 0, "/usr/share/color/icc/FOGRA39L.ti3").empty());
    MvDataBase record;
    record.SetBool("ConvertFromLab", false);
    record.SetBool("Active0", true);
    record.SetString("Profile0", "/usr/share/color/icc/ghostscript/default_cmyk.icc");
    record.SetInt("RI0", 1);
    record.SetBool("Active1", false);
    record.SetBool("ConvertToLab", true);
    const std::vector<UiMessage> got = Call(5536, main, 0, 0, record.ToString().c_str());
    for (const UiMessage& m : got)
        EXPECT_NE(m.id, 1002) << m.text;
    const std::string path = dir.File("lab.txt");
    MvDataBase save;
    save.SetString("Name", path.c_str());
    ASSERT_TRUE(Call(8, main, 1, 0, save.ToString().c_str()).empty());
    const std::string text = MvReadWholeFile(path);
    const size_t rep = text.find("\nCOLOR_REP");
    ASSERT_NE(rep, std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.substr(rep + 1, text.find('\n', rep + 1) - rep - 1).find("\"CMYK_LAB\""), 10u) << text.substr(rep, 40);
    EXPECT_NE(text.find("CMYK_C"), std::string::npos);
}

// The proof dialog's reference data sets are the other open sets, keyed by their index,
// and its reference profiles the data view's list for the set, while the evaluation
// itself is not available.
TEST_F(Quorvex, ProofReferenceListsAreTheViewsLists)
{
    const uint64_t main = StartEditor();
    ASSERT_TRUE(Call(6, 0, 0, 0, "/usr/share/color/icc/FOGRA39L.ti3").empty());
    ASSERT_TRUE(Call(6, 0, 0, 0, "/usr/share/color/icc/FOGRA40L.ti3").empty());
    Call(5504, main);
    const std::vector<UiMessage> data = Call(5574, main, 5519, 0);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].target, main);
    EXPECT_EQ(data[0].param, 0u);
    EXPECT_EQ(data[0].param2, 5519u);
    EXPECT_EQ(data[0].text, "FOGRA39L.ti3");

    const uint64_t viewId = Call(3010, main).at(0).param;
    Call(5488, viewId, 0, 1);
    std::vector<std::string> viewList;
    for (const UiMessage& m : Call(2004, viewId))
        if (m.id == 2004)
            viewList.push_back(m.text);
    ASSERT_GT(viewList.size(), 2u) << "a heading and the CMYK profiles";
    const std::vector<UiMessage> proof = Call(2004, main, 5519, U(-1));
    std::vector<std::string> proofList;
    for (const UiMessage& m : proof)
        if (m.id == 2004)
            proofList.push_back(m.text);
    EXPECT_EQ(proofList, viewList);
    ASSERT_FALSE(proof.empty());
    EXPECT_EQ(proof.back().id, 2006);
}

// Save Support Data (34) of either program writes the support file where the user chose:
// the versions, the program named as its banner names it (name and version looked up in
// the front end's string files), the program's settings and the session's messages,
// which the front end's idle ticks (four a second) do not push out; a folder that does
// not exist is said in the error box and writes nothing.
TEST_F(Quorvex, SupportDataOfBothProgramsIsWrittenWhereChosen)
{
    struct Case {
        std::string program;
        std::map<std::string, std::string> strings; // the front end's answers to 1014
        std::string named;
    };
    const Case cases[] = {
        {"Quillon8", {{"AppName", "Quillon"}, {"AppVersion", "8.1.2"}}, "Quillon 8.1.2 (Quillon8)"},
        {"Scanlet", {{"AppName", "Scanlet"}, {"AppVersion", "4.0"}}, "Scanlet 4.0"},
    };
    for (const Case& c : cases) {
        const std::string& program = c.program;
        SCOPED_TRACE(program);
        Lib().AppInit(program.c_str());
        Call(1013, 0, 1, 0, "Support/Marker = " + program + "-value");
        Call(5482);
        for (int tick = 0; tick < 1000; ++tick) // four minutes of an idle program
            Call(0);
        std::vector<std::string> lookups;
        gReact = [&](const UiMessage& m) {
            if (m.id != 1014)
                return;
            lookups.push_back(m.text);
            const auto found = c.strings.find(m.text);
            Lib().CallApp(1014, 0, found == c.strings.end() ? m.text.c_str() : found->second.c_str(), 0, 0);
        };
        const std::string path = dir.File(program + "-support.txt");
        EXPECT_EQ(Ids(Call(34, 0, 0, 0, path)), (std::vector<int32_t>{1014, 1014}));
        gReact = nullptr;
        EXPECT_EQ(lookups, (std::vector<std::string>{"AppName", "AppVersion"}));
        const std::string text = MvReadWholeFile(path);
        EXPECT_EQ(text.rfind("[Versions]\nProgram: " + c.named + "\n", 0), 0u) << text.substr(0, 200);
        EXPECT_NE(text.find("Application library: Quorvex "), std::string::npos);
        const size_t settings = text.find("\n[Settings]\n");
        const size_t messages = text.find("\n[Messages]\n");
        ASSERT_NE(settings, std::string::npos);
        ASSERT_NE(messages, std::string::npos);
        EXPECT_NE(text.find(program + "-value"), std::string::npos) << "the stored setting";
        EXPECT_NE(text.find("A 1 5482 0 0 0 \"\"", messages), std::string::npos) << text.substr(messages);

        // Nobody answers the lookups: the keys stand for the texts.
        const std::string missing = dir.File("no/such/folder/support.txt");
        std::vector<UiMessage> refused = Call(34, 0, 0, 0, missing);
        ASSERT_EQ(Ids(refused), (std::vector<int32_t>{1014, 1014, 1002}));
        refused.erase(refused.begin(), refused.begin() + 2);
        EXPECT_EQ(refused[0].text.rfind("The support data were not saved: ", 0), 0u) << refused[0].text;
        EXPECT_FALSE(std::filesystem::exists(missing));
        Lib().AppDeInit();
    }
}

} // namespace
