#pragma once

// The tool dialogs the main window's launcher opens, found by command id or tool-panel
// button id. The dialog families register their rows here; the launcher and the message
// handler (for the primaries editor) make a dialog through its row. A command without a
// row opens nothing.
#include <cstdint>

#include <wx/string.h>

class wxDialog;
class wxWindow;

// Makes the dialog for its owner (the comm id its messages carry), on parent, with the
// localised title; it is run modally and destroyed by the caller.
using MvwxDorvikToolFactory = wxDialog* (*)(uint64_t ownerId, wxWindow* parent, const wxString& title);

struct MvwxDorvikToolRow {
    int commandId;
    int buttonId; // 0 when no tool-panel button opens it
    const char* titleKey;
    MvwxDorvikToolFactory factory;
};

// A later row for the same command replaces the earlier one; a null factory removes it.
void MvwxRegisterDorvikTool(const MvwxDorvikToolRow& row);
// The row of a command id or of a button id; null when none is registered.
const MvwxDorvikToolRow* MvwxFindDorvikTool(int id);

// The report dialog takes the proposed report name and the data set besides.
using MvwxDorvikReportFactory = wxDialog* (*)(uint64_t ownerId, wxWindow* parent, const wxString& title,
    const wxString& defaultReportName, int dataSetIndex);
void MvwxRegisterDorvikReport(MvwxDorvikReportFactory factory);
MvwxDorvikReportFactory MvwxGetDorvikReport();
