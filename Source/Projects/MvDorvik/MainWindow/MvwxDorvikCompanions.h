#pragma once

// What the main window asks of the windows it references but does not own: the data
// view window and the colour comparison window. Those windows implement these
// interfaces beside their window class; the main window reaches them only after the
// alive checks (registered on the bus, not being deleted, answering their class name).
#include <cstdint>

#include <wx/clntdata.h>

#include "MvCore/MvString.h"

class wxCommandEvent;

// The key of a data set in the data editor's windows: history index and data-set index.
struct MvwxDorvikViewDataObject : public wxClientData {
    MvwxDorvikViewDataObject(int32_t historyIndex, int32_t dataIndex) :
        HistoryIndex(historyIndex), DataIndex(dataIndex)
    {
    }
    int32_t HistoryIndex;
    int32_t DataIndex;
};

class MvwxDorvikViewLink {
public:
    static constexpr const char* kClassName = "MvwxDorvikViewDlg";

    virtual ~MvwxDorvikViewLink() = default;
    // The data set keyed by (history index, data-set index), or found by its list text.
    virtual void SelectDataSet(int historyIndex, int dataIndex) = 0;
    virtual void SelectDataSetByName(const MvString& name) = 0;
    virtual void SaveViewGeometry() = 0;
    // True while the owning main window has a modal tool dialog open.
    virtual bool IsToolDialogOpen() = 0;
    virtual void ShowHelp(const MvString& topic) = 0;
    // The view's own menu handling (the find command among others).
    virtual void OnMenuCommand(wxCommandEvent& event) = 0;
    // Re-reads the preferences after the preferences dialog ended with OK.
    virtual void ApplyPreferences() = 0;
};

class MvwxDorvikCmpLink {
public:
    static constexpr const char* kClassName = "MvwxDorvikCmpDlg";

    virtual ~MvwxDorvikCmpLink() = default;
    virtual void SaveCmpGeometry() = 0;
    virtual void ShowHelp(const MvString& topic) = 0;
};
