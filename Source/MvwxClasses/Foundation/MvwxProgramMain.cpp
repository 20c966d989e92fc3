/*
 * Sends wxWidgets assertion failures to the log, then runs the application through wxEntry and
 * returns its exit code.
 */
#include "MvwxClasses/Foundation/MvwxProgramMain.h"

#include <wx/log.h>

#include "MvCore/MvLog.h"

namespace {

void LogToolkitAssertion(const wxString& file, int line, const wxString& function,
    const wxString& condition, const wxString& message)
{
    LogPrintf(0, "Toolkit assertion \"%s\" in %s (%s:%d): %s\n", condition.utf8_str().data(),
        function.utf8_str().data(), file.utf8_str().data(), line, message.utf8_str().data());
}

} // namespace

int MvwxProgramMain(int argc, char** argv)
{
    // Set before wxEntry, so assertions during toolkit start-up are already logged.
    wxSetAssertHandler(LogToolkitAssertion);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
