// The program Scanlet: toolkit assertions go to the debug log, never to the user.
#include <wx/log.h>

#include "MvCore/MvLog.h"
#include "ScanletUI.h"

namespace {

void LogAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
    const wxString& message)
{
    LogPrintf(0, "Toolkit assertion \"%s\" in %s (%s:%d): %s\n", condition.utf8_str().data(),
        function.utf8_str().data(), file.utf8_str().data(), line, message.utf8_str().data());
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(ScanletUI);

int main(int argc, char** argv)
{
    wxSetAssertHandler(LogAssertion);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
