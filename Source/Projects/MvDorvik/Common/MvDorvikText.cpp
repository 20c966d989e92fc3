/*
 * Looks up window texts in the string database and switches off help buttons that have no address
 * behind them. Text lookups fall back to the key itself, so a missing entry still shows something.
 * The help checks read the same database with an empty default and without recording, so an absent
 * address stays empty.
 */
#include "Projects/MvDorvik/Common/MvDorvikText.h"

#include <wx/window.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {

} // namespace

bool MvDorvikIsOpenableAddress(const MvString& address)
{
    // Only a match at position 0 counts; a scheme further inside the text is refused.
    return address.Find("http://", 0, true) == 0 || address.Find("https://", 0, true) == 0
        || address.Find("file://", 0, true) == 0;
}

MvString MvDorvikString(const MvString& key, const MvString& defaultText, bool recordMissing)
{
    return MvLanguage::Get()->GetString(key, defaultText.IsEmpty() ? key : defaultText, recordMissing);
}

wxString MvDorvikText(const MvString& key, const MvString& defaultText, bool recordMissing)
{
    return MvwxToWxString(MvDorvikString(key, defaultText, recordMissing));
}

wxString MvDorvikNoHelpText()
{
    return MvDorvikText("NoHelpToolTip", "Help is not available: no help address is set.");
}

wxString MvDorvikHistoryLogUnavailableText()
{
    return MvDorvikText("HistoryLogUnavailableToolTip", "Saving the history log is not available in this version.");
}

bool MvDorvikHasHelp(const MvString& topic)
{
    MvLanguage* strings = MvLanguage::Get();
    // A prefix alone settles it, whatever the topic is.
    if (!strings->GetString("HelpPrefix", MvString(), false).IsEmpty())
        return true;
    return !topic.IsEmpty() && MvDorvikIsOpenableAddress(strings->GetString(topic, MvString(), false));
}

void MvDorvikDisableDeadHelp(wxWindow* window, const MvString& topic)
{
    if (!window || MvDorvikHasHelp(topic))
        return;
    if (window->GetId() == MvHelpId && !window->IsTopLevel()) {
        window->Enable(false);
        window->SetToolTip(MvDorvikNoHelpText());
    }
    // The walk goes through nested panels but stops at top-level children, so a dialog owned by
    // this window keeps its help button as it is.
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            MvDorvikDisableDeadHelp(child, topic);
}
