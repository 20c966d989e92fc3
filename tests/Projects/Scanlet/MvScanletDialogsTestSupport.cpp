#include "MvScanletDialogsTestSupport.h"

#include <wx/hyperlink.h>
#include <wx/textctrl.h>

#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/Mvwx.h"

namespace MvScTest {

namespace {
// Holds one handler only, so one SizerFlagsAllowed may live at a time: a second would save
// DropSizerFlagReports here, and that would then call itself.
wxAssertHandler_t gPreviousHandler = nullptr;

void DropSizerFlagReports(const wxString& file, int line, const wxString& function, const wxString& condition,
    const wxString& message)
{
    if (!MvwxIsSizerFlagsAssertion(message) && gPreviousHandler)
        gPreviousHandler(file, line, function, condition, message);
}
} // namespace

SizerFlagsAllowed::SizerFlagsAllowed()
{
    gPreviousHandler = wxSetAssertHandler(DropSizerFlagReports);
}

SizerFlagsAllowed::~SizerFlagsAllowed()
{
    wxSetAssertHandler(gPreviousHandler);
}

std::vector<std::string> Sent()
{
    std::vector<std::string> out;
    // The space after 1013 keeps an id such as 10130 in the list.
    for (const std::string& line : SentWithoutReads())
        if (line.rfind("1013 ", 0) != 0)
            out.push_back(line);
    return out;
}

void FromLibrary(int32_t id, int64_t param, const std::string& text, int64_t param2, uint64_t target)
{
    // The handler takes param2 before the text and param after it.
    HandleUiCall(id, uint64_t(param2), text.c_str(), uint64_t(param), target);
}

QuorvexTestReply ToMain(int32_t id, int64_t param, const char* text, int64_t param2)
{
    return {id, 0, kMain, uint64_t(param), uint64_t(param2), text};
}

void FollowLink(wxWindow* parent, int id)
{
    wxWindow* link = parent->FindWindow(id);
    ASSERT_NE(link, nullptr) << "no link " << id;
    wxHyperlinkEvent event(link, id, wxString());
    link->ProcessWindowEvent(event);
}

std::string Label(wxWindow* parent, int id)
{
    wxWindow* window = parent->FindWindow(id);
    if (!window)
        return "<missing>";
    // A text field's content is its value, not its label.
    if (auto* field = dynamic_cast<wxTextCtrl*>(window))
        return std::string(field->GetValue().utf8_str());
    return std::string(window->GetLabel().utf8_str());
}

} // namespace MvScTest
