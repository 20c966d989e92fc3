#pragma once

// What the tests of the measuring program's dialogs share, over the dialog tests'
// stand-in fixture and its box recorder: the main window's comm id, messages from the
// library, the exchange as comparable lines and the user's actions.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/debug.h>

#include "MvDorvikDialogsTestSupport.h"

class wxDialog;
class wxWindow;

namespace MvScTest {

// The main window's comm id, which both dialogs share.
constexpr uint64_t kMain = 4711;

// The messages sent since the last reset as "id target param param2 text", without the
// reads and writes of the settings stores.
std::vector<std::string> Sent();
// A message from the library through the front end's UI handler.
void FromLibrary(int32_t id, int64_t param = 0, const std::string& text = std::string(), int64_t param2 = 0,
    uint64_t target = kMain);
// A reply of the stand-in addressed to the main window.
QuorvexTestReply ToMain(int32_t id, int64_t param, const char* text = nullptr, int64_t param2 = 0);

// A user following the link id.
void FollowLink(wxWindow* parent, int id);
// The text of a static text, button or text field.
std::string Label(wxWindow* parent, int id);

// The layouts keep their sizer flags as designed: while it lives, the toolkit's reports
// of ignored flags are dropped and every other assertion reaches the handler before.
class SizerFlagsAllowed {
public:
    SizerFlagsAllowed();
    ~SizerFlagsAllowed();
    SizerFlagsAllowed(const SizerFlagsAllowed&) = delete;
    SizerFlagsAllowed& operator=(const SizerFlagsAllowed&) = delete;
};

} // namespace MvScTest
