#pragma once

// Shared by the colour-view tests: the stand-in library as recorder, patch colour text
// and a modal hook answer for text entry.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxTestSupport.h"
#include "QuorvexLoader.h"

inline const QuorvexLibrary& StandIn() { return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY); }

struct SentMessage {
    int32_t id;
    uint64_t target, param, param2;
    std::string text;
};

// What the front end sent to the library with this id since the last reset.
inline std::vector<SentMessage> SentWithId(int32_t id)
{
    std::vector<SentMessage> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        if (m.direction == kQuorvexToApp && m.id == id)
            out.push_back({m.id, m.target, m.param, m.param2, m.text ? m.text : ""});
    }
    return out;
}

// The library bound with its test face for every test of a fixture.
class MvwxStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        StandIn().Reset();
    }
    void TearDown() override
    {
        MvwxPump(30);
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
    }
};

// Hex records of six little-endian floats: red, green, blue (0 to 255), then 0, 0, 0.
inline std::string PatchHex(const std::vector<std::array<float, 3>>& colours)
{
    std::string hex;
    char byte[3];
    for (const auto& c : colours)
        for (float value : {c[0], c[1], c[2], 0.0f, 0.0f, 0.0f}) {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            for (int i = 0; i < 4; ++i) {
                std::snprintf(byte, sizeof byte, "%02x", unsigned(uint8_t(bits >> (8 * i))));
                hex += byte;
            }
        }
    return hex;
}

// Answers a text entry dialog; records that it appeared.
class AnswerTextEntry : public wxExpectModalBase<wxTextEntryDialog, AnswerTextEntry> {
public:
    AnswerTextEntry(std::function<int(wxTextEntryDialog*)> answer) : mAnswer(std::move(answer)) { }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override { return mAnswer(dialog); }

private:
    std::function<int(wxTextEntryDialog*)> mAnswer;
};

// A key-down event as the toolkit makes it for the window.
inline wxKeyEvent KeyDown(wxWindow* window, int key, int modifiers)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.m_uniChar = key < 128 ? key : 0;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    event.SetAltDown(modifiers & wxMOD_ALT);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    return event;
}
