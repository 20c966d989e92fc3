#pragma once

// The curve of one colour channel as a table of points, ink value and tone value
// increase, opened from a curve row of the tone value dialog with that dialog's comm id.
// The library sends the points and takes every edit at once; the graph beside the table
// shows the curve. Points can be added, deleted and smoothed, and the curve saved under
// a name.
#include <wx/colour.h>

#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxTVIGraphPane;
class wxGrid;
class wxGridEvent;

class MvwxCustomToneValueDlg : public MvwxToolDlg {
public:
    static constexpr const char* kHelpTopic = "CustomToneValueHelp";

    MvwxCustomToneValueDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // The table's columns and headers, then the channel record asked for.
    void SetUpGrid();
    // The channel of the opener's row, then the channel record asked for.
    void SetRowIndex(int row);
    // The text of a point of the table: "channel ink increase".
    MvString PointText(int row) const;

    void OnCommand(wxCommandEvent& event);
    void OnCellChanged(wxGridEvent& event);
    // Only the channel record, the curve, the range, the points and the second curves.
    void HandleMessage(const MvAppMessage& message) override;
    // The close box ends the dialog with MvCloseId and tells the library nothing.
    void RequestClose(wxCloseEvent& event) override;
    void ShowHelp(const MvString& topic) override;

    MvString TitleText;
    wxColour ChannelColour;
    int RowIndex = 0;
    bool Filling = false;
    bool Adding = false;
    MvString CurveName; // the title given, or the name saved under
    MvwxTVIGraphPane* Graph = nullptr; // 10204
    wxGrid* Grid = nullptr; // 10205

private:
    void FillPoints(const MvString& text);
    void AddPoint();
    void DeletePoints();
    void SaveAs();
    void RequestCurve(const char* format);

    wxDECLARE_EVENT_TABLE();
};
