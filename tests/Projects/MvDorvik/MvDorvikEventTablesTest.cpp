// The static event tables of the tool dialogs, their panels, the dialogs on wxDialog, the
// label panels and the window bases: each class's entries in their order with the table
// they fall through to, every tool dialog of the launcher among them; then synthesised
// events through the built dialogs: help by button and by menu, Start and the other
// buttons with the messages they send, the colour-pick ranges with the ids just outside
// them, and skipped events going on to the later entries and the base.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxToolDlgTestSupport.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryNameDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimarySearchDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEmbedCxFX4Dlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportCxFX4Dlg.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRows.h"
#include "Projects/MvDorvik/MainWindow/MvwxSaveColorSpaceDlg.h"
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"
#include "Projects/MvDorvik/Printing/MvwxPrintLabelPanel.h"
#include "Projects/MvDorvik/Proof/MvwxProofDlg.h"
#include "Projects/MvDorvik/Proof/MvwxProofResultPanel.h"
#include "Projects/MvDorvik/Proof/MvwxReportDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAutoDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAverageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAverageMethodPanel.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhitePanel.h"
#include "Projects/MvDorvik/Tools/MvwxBrightenerDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCombineDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCombineMethodPanel.h"
#include "Projects/MvDorvik/Tools/MvwxCorrectDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCustomToneValueDlg.h"
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"
#include "Projects/MvDorvik/Tools/MvwxLayoutDlg.h"
#include "Projects/MvDorvik/Tools/MvwxMergeDlg.h"
#include "Projects/MvDorvik/Tools/MvwxPatchesFromImageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRemoveDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRescaleDlg.h"
#include "Projects/MvDorvik/Tools/MvwxSmoothDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValuePanel.h"

namespace {

using namespace MvToolTest;

// The class's own static table and the hash table's source, read through a derived name.
template <class T> struct TableOf : T {
    // wx declares sm_eventTable as a protected static, which a class derived from T may name; no
    // TableOf object is made. If T declares no table of its own, the name finds the inherited one,
    // so Get then returns the base's table.
    static const wxEventTable* Get() { return &T::sm_eventTable; }
};

// One expected entry: the event type, the first and last id (wxID_ANY for any, and as
// the last id of a single id) and the handler; a null handler is not compared (a
// private operation of its class).
struct Entry {
    wxEventType type;
    int first;
    int last;
    // wx's handler macros convert each operation to this one member-pointer type, the form
    // GetEvtMethod returns, so operations with different event parameters can sit in one list and
    // be compared with ==.
    wxObjectEventFunction handler;
};

// Pairs what a class should have with the tables it really has. table and base are addresses of
// static objects, so they stay valid after the list is gone; type lets a dialog made by a factory
// be looked up by its dynamic type.
struct ClassTable {
    const char* name;
    std::type_index type;
    const wxEventTable* table;
    const wxEventTable* base;
    std::vector<Entry> entries;
};

// T and Base come as types so that both real tables are found at compile time. Base has to be the
// class named in T's table macro, since the test compares addresses; if Base has no table of its
// own, the one it inherits is used, just as in the macro.
template <class T, class Base> ClassTable Table(const char* name, std::vector<Entry> entries)
{
    return {name, typeid(T), TableOf<T>::Get(), TableOf<Base>::Get(), std::move(entries)};
}

constexpr int kAny = wxID_ANY;

Entry Any(wxEventType type, wxObjectEventFunction handler)
{
    return {type, kAny, kAny, handler};
}

// The last id stays wxID_ANY, as wx writes it for a single-id entry. A range from 7 to 7 would
// match the same events but describe itself as "7 to 7" and so fail the comparison.
Entry One(wxEventType type, int id, wxObjectEventFunction handler)
{
    return {type, id, kAny, handler};
}

// The help entry that begins every tool dialog's table.
template <class T> Entry Help()
{
    // The tool dialogs' tables repeat this entry because they are searched before MvwxToolDlg's: a
    // class's own entry for any button would otherwise get the help click first. If T inherits
    // OnHelp, &T::OnHelp is the inherited operation and still compares equal.
    return One(wxEVT_BUTTON, MvHelpId, wxCommandEventHandler(T::OnHelp));
}

std::string TypeName(wxEventType type)
{
    // The wx event types get their numbers while the program starts, so they are no constants for
    // a switch; the map is built at the first call, when they are set.
    static const std::map<wxEventType, const char*> names = {{wxEVT_BUTTON, "button"}, {wxEVT_MENU, "menu"},
        {wxEVT_CHOICE, "choice"}, {wxEVT_CHECKBOX, "check box"}, {wxEVT_COMBOBOX, "combo box"},
        {wxEVT_RADIOBUTTON, "radio"}, {wxEVT_TOGGLEBUTTON, "toggle"}, {wxEVT_TEXT, "text"},
        {wxEVT_TEXT_ENTER, "enter"}, {wxEVT_SEARCH, "search"}, {wxEVT_SEARCH_CANCEL, "search cancel"},
        {wxEVT_SPINCTRL, "spin control"}, {wxEVT_SLIDER, "slider"}, {wxEVT_TIMER, "timer"},
        {wxEVT_ACTIVATE, "activate"}, {wxEVT_CHAR_HOOK, "char hook"}, {wxEVT_KEY_UP, "key up"},
        {wxEVT_CLOSE_WINDOW, "close"}, {wxEVT_MOVE, "move"}, {wxEVT_SIZE, "size"}, {wxEVT_PAINT, "paint"},
        {wxEVT_LIST_ITEM_SELECTED, "item selected"}, {wxEVT_LIST_ITEM_DESELECTED, "item deselected"},
        {wxEVT_LIST_BEGIN_LABEL_EDIT, "label edit"}, {wxEVT_LIST_COL_CLICK, "column click"},
        {wxEVT_GRID_CELL_CHANGED, "cell changed"}};
    const auto found = names.find(type);
    return found != names.end() ? found->second : "type " + std::to_string(type);
}

std::string Describe(wxEventType type, int first, int last)
{
    // Examples: "button any", "menu 10450 to 10499", and for a single id its number alone.
    // Handlers are left out, since the first test compares them separately.
    std::string text = TypeName(type) + " ";
    text += first == kAny ? std::string("any") : std::to_string(first);
    if (last != kAny)
        text += " to " + std::to_string(last);
    return text;
}

// Per Part of the data editor's event tables; where a tool's own item followed another
// statement on purpose, the entry says so.
std::vector<ClassTable> Tables()
{
    // Built anew at each call. Within a class the order of entries is part of the expectation: wx
    // tries them from first to last and, once these are through, goes on to the base's table,
    // stopping at the first handler that does not skip the event.
    std::vector<ClassTable> tables;
    // The window bases.
    for (const char* name : {"MvwxModalDialog", "MvwxDialog", "MvwxFrame"}) {
        std::vector<Entry> entries = {Any(wxEVT_MENU, nullptr), Any(wxEVT_CLOSE_WINDOW, nullptr),
            Any(wxEVT_MOVE, nullptr), Any(wxEVT_SIZE, nullptr)};
        if (std::string(name) == "MvwxModalDialog")
            tables.push_back(Table<MvwxModalDialog, wxDialog>(name, entries));
        else if (std::string(name) == "MvwxDialog")
            tables.push_back(Table<MvwxDialog, wxDialog>(name, entries));
        else
            tables.push_back(Table<MvwxFrame, wxFrame>(name, entries));
    }
    // The menu entry for help stands here and in none of the tool dialogs' tables below, so a help
    // command from a menu has to get past the derived table first. The dialogs with an entry for
    // any menu id rely on that handler to skip it.
    tables.push_back(Table<MvwxToolDlg, MvwxModalDialog>("MvwxToolDlg",
        {One(wxEVT_MENU, MvHelpId, wxCommandEventHandler(MvwxToolDlg::OnHelp)), Help<MvwxToolDlg>()}));

    // The tool dialogs.
    tables.push_back(Table<MvwxAutoDlg, MvwxToolDlg>(
        "MvwxAutoDlg", {Help<MvwxAutoDlg>(), Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxAutoDlg::OnButton))}));
    // For a click on help both entries match, and the one for MvHelpId wins as it comes first; the
    // any-button entry gets the remaining ids, Start and Cancel among them.
    tables.push_back(Table<MvwxAverageDlg, MvwxToolDlg>("MvwxAverageDlg",
        {Help<MvwxAverageDlg>(), Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxAverageDlg::OnButton))}));
    tables.push_back(Table<MvwxBrightenerDlg, MvwxToolDlg>("MvwxBrightenerDlg",
        {Help<MvwxBrightenerDlg>(), Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxBrightenerDlg::OnButton))}));
    tables.push_back(Table<MvwxCombineDlg, MvwxToolDlg>("MvwxCombineDlg",
        {Help<MvwxCombineDlg>(), Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxCombineDlg::OnButton))}));
    tables.push_back(Table<MvwxRemoveDlg, MvwxToolDlg>("MvwxRemoveDlg",
        {Help<MvwxRemoveDlg>(), Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxRemoveDlg::OnButton))}));
    tables.push_back(Table<MvwxPatchesFromImageDlg, MvwxToolDlg>("MvwxPatchesFromImageDlg",
        {Help<MvwxPatchesFromImageDlg>(),
            Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxPatchesFromImageDlg::OnButtonClicked))}));
    tables.push_back(Table<MvwxExportCxFX4Dlg, MvwxToolDlg>("MvwxExportCxFX4Dlg",
        {Help<MvwxExportCxFX4Dlg>(), Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxExportCxFX4Dlg::OnCommand))}));
    {
        const auto command = wxCommandEventHandler(MvwxBlackWhiteDlg::OnCommand);
        tables.push_back(Table<MvwxBlackWhiteDlg, MvwxToolDlg>("MvwxBlackWhiteDlg",
            {Help<MvwxBlackWhiteDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHOICE, command)}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxCorrectDlg::OnButton);
        tables.push_back(Table<MvwxCorrectDlg, MvwxToolDlg>("MvwxCorrectDlg",
            {Help<MvwxCorrectDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHECKBOX, command)}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxMergeDlg::OnButton);
        tables.push_back(Table<MvwxMergeDlg, MvwxToolDlg>("MvwxMergeDlg",
            {Help<MvwxMergeDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHECKBOX, command)}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxSmoothDlg::OnButton);
        tables.push_back(Table<MvwxSmoothDlg, MvwxToolDlg>("MvwxSmoothDlg",
            {Help<MvwxSmoothDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHOICE, command)}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxEmbedCxFX4Dlg::OnCommand);
        tables.push_back(Table<MvwxEmbedCxFX4Dlg, MvwxToolDlg>("MvwxEmbedCxFX4Dlg",
            {Help<MvwxEmbedCxFX4Dlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHECKBOX, command)}));
    }
    tables.push_back(Table<MvwxLayoutDlg, MvwxToolDlg>("MvwxLayoutDlg",
        {Help<MvwxLayoutDlg>(), Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxLayoutDlg::OnButton)),
            Any(wxEVT_SPINCTRL, wxSpinEventHandler(MvwxLayoutDlg::OnSizeChanged))}));
    {
        // The rescale tool's own table adds its combo box selections to the command
        // operation.
        const auto command = wxCommandEventHandler(MvwxRescaleDlg::OnButton);
        // Here help stands second. The first two entries differ in event type, so routing is not
        // affected, but the test compares positions and wants the choice entry first.
        tables.push_back(Table<MvwxRescaleDlg, MvwxToolDlg>("MvwxRescaleDlg",
            {Any(wxEVT_CHOICE, command), Help<MvwxRescaleDlg>(), Any(wxEVT_CHECKBOX, command),
                Any(wxEVT_BUTTON, command), Any(wxEVT_COMBOBOX, command),
                Any(wxEVT_ACTIVATE, wxActivateEventHandler(MvwxRescaleDlg::OnActivate))}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxReportDlg::OnCommand);
        tables.push_back(Table<MvwxReportDlg, MvwxToolDlg>("MvwxReportDlg",
            {Help<MvwxReportDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHECKBOX, command),
                Any(wxEVT_COMBOBOX, command),
                Any(wxEVT_ACTIVATE, wxActivateEventHandler(MvwxReportDlg::OnActivate))}));
    }
    {
        // The proof dialog's close box runs its Cancel through the base's close entry.
        const auto command = wxCommandEventHandler(MvwxProofDlg::OnCommand);
        // A char hook event arrives before the focused control gets its key-down event, so
        // OnCharHook sees keys ahead of the fields and has to skip those it does not use, or they
        // are lost to them.
        tables.push_back(Table<MvwxProofDlg, MvwxToolDlg>("MvwxProofDlg",
            {Help<MvwxProofDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHECKBOX, command),
                Any(wxEVT_COMBOBOX, command), Any(wxEVT_CHOICE, command), Any(wxEVT_RADIOBUTTON, command),
                Any(wxEVT_ACTIVATE, wxActivateEventHandler(MvwxProofDlg::OnActivate)),
                Any(wxEVT_CHAR_HOOK, wxKeyEventHandler(MvwxProofDlg::OnCharHook))}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxICCDlg::OnButton);
        // The last entry takes any menu id, MvHelpId included, ahead of MvwxToolDlg's table. Help
        // by menu therefore works as far as OnRecentProfile skips ids that are not its own.
        tables.push_back(Table<MvwxICCDlg, MvwxToolDlg>("MvwxICCDlg",
            {Help<MvwxICCDlg>(), Any(wxEVT_BUTTON, command),
                Any(wxEVT_CHAR_HOOK, wxKeyEventHandler(MvwxICCDlg::OnCharHook)), Any(wxEVT_CHOICE, command),
                Any(wxEVT_COMBOBOX, command), Any(wxEVT_CHECKBOX, command), Any(wxEVT_RADIOBUTTON, command),
                Any(wxEVT_ACTIVATE, wxActivateEventHandler(MvwxICCDlg::OnActivate)),
                Any(wxEVT_MENU, wxCommandEventHandler(MvwxICCDlg::OnRecentProfile))}));
    }
    {
        // The tone value tool's own table: the profile box's selections go to the command
        // operation; it runs no display timer.
        const auto command = wxCommandEventHandler(MvwxToneValueDlg::OnButton);
        // The combo box entry is bound to ID_TV_PROFILE; a selection in another combo box finds no
        // entry in this table and goes on to the base. The menu entry for any id works as in the
        // ICC table: ids it does not use must be skipped.
        tables.push_back(Table<MvwxToneValueDlg, MvwxToolDlg>("MvwxToneValueDlg",
            {Help<MvwxToneValueDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHECKBOX, command),
                Any(wxEVT_CHOICE, command), One(wxEVT_COMBOBOX, ID_TV_PROFILE, command),
                Any(wxEVT_RADIOBUTTON, command),
                Any(wxEVT_ACTIVATE, wxActivateEventHandler(MvwxToneValueDlg::OnActivate)),
                Any(wxEVT_MENU, wxCommandEventHandler(MvwxToneValueDlg::OnRecentFile))}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxCIEConversionDlg::OnCommand);
        tables.push_back(Table<MvwxCIEConversionDlg, MvwxToolDlg>("MvwxCIEConversionDlg",
            {Help<MvwxCIEConversionDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHOICE, command),
                Any(wxEVT_TEXT_ENTER, command),
                Any(wxEVT_TIMER, wxTimerEventHandler(MvwxCIEConversionDlg::OnMeasureTimer)),
                Any(wxEVT_MENU, wxCommandEventHandler(MvwxCIEConversionDlg::OnRecentFileMenu))}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxColorEditorDlg::OnCommand);
        // Selecting and deselecting are bound to ID_CE_LIST, while label edits and column clicks
        // are taken from any list. Text changes, Enter, search and search cancel are separate
        // event types and need an entry each, though one operation takes them all.
        tables.push_back(Table<MvwxColorEditorDlg, MvwxToolDlg>("MvwxColorEditorDlg",
            {Help<MvwxColorEditorDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_CHOICE, command),
                Any(wxEVT_COMBOBOX, command), Any(wxEVT_CHECKBOX, command), Any(wxEVT_TEXT_ENTER, command),
                Any(wxEVT_SEARCH_CANCEL, command), Any(wxEVT_SEARCH, command), Any(wxEVT_TEXT, command),
                One(wxEVT_LIST_ITEM_SELECTED, ID_CE_LIST, wxListEventHandler(MvwxColorEditorDlg::OnItemSelected)),
                One(wxEVT_LIST_ITEM_DESELECTED, ID_CE_LIST,
                    wxListEventHandler(MvwxColorEditorDlg::OnItemDeselected)),
                Any(wxEVT_LIST_BEGIN_LABEL_EDIT, wxListEventHandler(MvwxColorEditorDlg::OnBeginLabelEdit)),
                Any(wxEVT_LIST_COL_CLICK, wxListEventHandler(MvwxColorEditorDlg::OnColumnClick)),
                Any(wxEVT_MENU, wxCommandEventHandler(MvwxColorEditorDlg::OnRecentProfileMenu))}));
    }
    {
        // The patch count is a spin control: its value changes arrive as spin-control events.
        const auto command = wxCommandEventHandler(MvwxCustomChartDlg::OnCommand);
        const auto pick = wxCommandEventHandler(MvwxCustomChartDlg::OnColorMenu);
        // Written as plain Entry values because One and Any cannot give a last id. Both ends of a
        // range count: the first covers 50 ids, 10450 to 10499, the second 1001, 10500 to 11500,
        // with no gap between them. Menu ids outside both go on to the base.
        tables.push_back(Table<MvwxCustomChartDlg, MvwxToolDlg>("MvwxCustomChartDlg",
            {{wxEVT_MENU, 10450, 10499, pick}, {wxEVT_MENU, 10500, 11500, pick}, Help<MvwxCustomChartDlg>(),
                Any(wxEVT_BUTTON, command), Any(wxEVT_TOGGLEBUTTON, command), Any(wxEVT_CHOICE, command),
                One(wxEVT_SPINCTRL, ID_CC_PATCHES, wxSpinEventHandler(MvwxCustomChartDlg::OnPatchCount))}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxCustomToneValueDlg::OnCommand);
        tables.push_back(Table<MvwxCustomToneValueDlg, MvwxToolDlg>("MvwxCustomToneValueDlg",
            {Help<MvwxCustomToneValueDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_MENU, command),
                Any(wxEVT_GRID_CELL_CHANGED, wxGridEventHandler(MvwxCustomToneValueDlg::OnCellChanged))}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxEditPrimariesDlg::OnCommand);
        tables.push_back(Table<MvwxEditPrimariesDlg, MvwxToolDlg>("MvwxEditPrimariesDlg",
            {Help<MvwxEditPrimariesDlg>(), Any(wxEVT_BUTTON, command), Any(wxEVT_TEXT, command),
                Any(wxEVT_TEXT_ENTER, command), Any(wxEVT_CHECKBOX, command),
                Any(wxEVT_MENU, wxCommandEventHandler(MvwxEditPrimariesDlg::OnMenu)),
                Any(wxEVT_TIMER, wxTimerEventHandler(MvwxEditPrimariesDlg::OnDisplayTimer))}));
    }
    {
        const auto command = wxCommandEventHandler(MvwxExportChartDlg::OnCommand);
        tables.push_back(Table<MvwxExportChartDlg, MvwxToolDlg>("MvwxExportChartDlg",
            {Help<MvwxExportChartDlg>(), Any(wxEVT_KEY_UP, wxKeyEventHandler(MvwxExportChartDlg::OnSizeFieldKey)),
                Any(wxEVT_BUTTON, command), Any(wxEVT_TOGGLEBUTTON, command), Any(wxEVT_CHOICE, command),
                Any(wxEVT_CHECKBOX, command), Any(wxEVT_TEXT, command),
                Any(wxEVT_SPINCTRL, wxSpinEventHandler(MvwxExportChartDlg::OnSpin))}));
    }

    // The panels of the tool dialogs.
    tables.push_back(Table<MvwxAverageMethodPanel, wxPanel>("MvwxAverageMethodPanel",
        {Any(wxEVT_RADIOBUTTON, wxCommandEventHandler(MvwxAverageMethodPanel::OnMethodSelected))}));
    tables.push_back(Table<MvwxCombineMethodPanel, wxPanel>("MvwxCombineMethodPanel",
        {Any(wxEVT_RADIOBUTTON, nullptr)}));
    {
        const auto value = wxCommandEventHandler(MvwxBlackWhitePanel::OnCommand);
        // Command events climb from the control through its parents, so the panel's entries see
        // them before the dialog's table does; what the panel does not skip stays here. Timer
        // events do not climb: OnEditTimer serves timers owned by the panel.
        tables.push_back(Table<MvwxBlackWhitePanel, wxPanel>("MvwxBlackWhitePanel",
            {Any(wxEVT_TEXT, value), Any(wxEVT_TEXT_ENTER, value), Any(wxEVT_BUTTON, value), Any(wxEVT_SLIDER, value),
                Any(wxEVT_TIMER, wxTimerEventHandler(MvwxBlackWhitePanel::OnEditTimer)),
                Any(wxEVT_MENU, wxCommandEventHandler(MvwxBlackWhitePanel::OnPipetteMenu))}));
    }
    // A channel row is a plain window.
    tables.push_back(Table<MvwxCustomChartPanel, wxWindow>("MvwxCustomChartPanel", {Any(wxEVT_BUTTON, nullptr)}));
    {
        const auto forward = wxCommandEventHandler(MvwxCustomToneValuePanel::ForwardToParent);
        tables.push_back(Table<MvwxCustomToneValuePanel, wxScrolledWindow>("MvwxCustomToneValuePanel",
            {Any(wxEVT_BUTTON, forward), Any(wxEVT_CHOICE, forward), Any(wxEVT_CHECKBOX, forward)}));
    }
    tables.push_back(Table<MvwxEditPrimariesPanel, wxScrolledWindow>("MvwxEditPrimariesPanel",
        {Any(wxEVT_BUTTON, nullptr), Any(wxEVT_CHOICE, nullptr), Any(wxEVT_CHECKBOX, nullptr)}));
    {
        const auto command = wxCommandEventHandler(MvwxToneValuePanel::OnCommand);
        tables.push_back(Table<MvwxToneValuePanel, wxPanel>("MvwxToneValuePanel",
            {Any(wxEVT_CHOICE, command), Any(wxEVT_BUTTON, command), Any(wxEVT_CHECKBOX, command)}));
    }
    // Paint events go to the window being painted and do not climb, so the panel needs this entry
    // in its own table.
    tables.push_back(Table<MvwxProofResultPanel, wxPanel>("MvwxProofResultPanel",
        {Any(wxEVT_PAINT, nullptr)}));

    // The dialogs on wxDialog.
    tables.push_back(Table<MvwxEditPrimaryNameDlg, wxDialog>("MvwxEditPrimaryNameDlg",
        {Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxEditPrimaryNameDlg::OnButton)),
            Any(wxEVT_TEXT, wxCommandEventHandler(MvwxEditPrimaryNameDlg::OnText))}));
    {
        const auto search = wxCommandEventHandler(MvwxEditPrimarySearchDlg::OnSearch);
        // Built on wxDialog, not on MvwxToolDlg, so there is no help entry and nothing of the tool
        // base behind it. OnSearch is reached by all four text and search events; it must skip
        // text changes, as the skipping test below checks.
        tables.push_back(Table<MvwxEditPrimarySearchDlg, wxDialog>("MvwxEditPrimarySearchDlg",
            {Any(wxEVT_SEARCH_CANCEL, search), Any(wxEVT_SEARCH, search), Any(wxEVT_TEXT_ENTER, search),
                Any(wxEVT_TEXT, search),
                Any(wxEVT_ACTIVATE, wxActivateEventHandler(MvwxEditPrimarySearchDlg::OnActivate)),
                Any(wxEVT_CHAR_HOOK, wxKeyEventHandler(MvwxEditPrimarySearchDlg::OnCharHook))}));
    }
    tables.push_back(Table<MvwxSaveColorSpaceDlg, wxDialog>(
        "MvwxSaveColorSpaceDlg", {Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxSaveColorSpaceDlg::OnButton))}));

    // The label panels of the proof report; the print panel is the proof dialog's label
    // page with its preview, print and page set-up buttons.
    tables.push_back(Table<MvwxLabelPreviewPanel, wxPanel>("MvwxLabelPreviewPanel", {Any(wxEVT_PAINT, nullptr)}));
    tables.push_back(Table<MvwxPrintLabelPanel, MvwxBasePanel>(
        "MvwxPrintLabelPanel", {Any(wxEVT_BUTTON, wxCommandEventHandler(MvwxPrintLabelPanel::OnButton))}));
    return tables;
}

// Compares each table in two passes: first type and ids of the entries as text, in order, then the
// handlers by pointer where one is given. MvwxLayoutDlg, for instance, must give three lines: help
// by its id, "button any" and "spin control any".
TEST(EventTables, EachClassHasItsEntriesInOrderAndFallsThroughToItsBase)
{
    for (const ClassTable& expected : Tables()) {
        SCOPED_TRACE(expected.name);
        ASSERT_NE(expected.table, nullptr);
        // Each class has one static table, so equal addresses prove that unhandled events go on to
        // the expected base.
        EXPECT_EQ(expected.table->baseTable, expected.base) << "the base class's table";
        EXPECT_NE(expected.table, expected.base) << "a table of the class's own";
        std::vector<std::string> got, want;
        // wx ends an entry array with one whose m_fn is null; the array stores no length, so this
        // is the stop.
        for (const wxEventTableEntry* entry = expected.table->entries; entry->m_fn; ++entry)
            got.push_back(Describe(entry->m_eventType, entry->m_id, entry->m_lastId));
        for (const Entry& entry : expected.entries)
            want.push_back(Describe(entry.type, entry.first, entry.last));
        EXPECT_EQ(got, want);
        // The handler loop uses one index for both lists, so it may run just when lengths and
        // order agree; the EXPECT above has already reported the difference.
        if (got != want)
            continue;
        for (size_t i = 0; i < expected.entries.size(); ++i) {
            if (!expected.entries[i].handler)
                continue;
            SCOPED_TRACE(want[i]);
            EXPECT_TRUE(expected.table->entries[i].m_fn->GetEvtMethod() == expected.entries[i].handler)
                << "the listed operation";
        }
    }
}

TEST(EventTables, SharedForwardingOperationsOfThePanels)
{
    // The rows' forwarding and the channel rows' clicks go to one operation each.
    for (const ClassTable& table : Tables()) {
        // The three names must be spelled as in Tables(), as the filter goes by text. Their
        // handlers are null there, so this is where the operations get checked, against each other
        // rather than against a known pointer.
        const std::string name = table.name;
        if (name != "MvwxEditPrimariesPanel" && name != "MvwxCombineMethodPanel" && name != "MvwxCustomChartPanel")
            continue;
        SCOPED_TRACE(name);
        const wxEventTableEntry* first = table.table->entries;
        // A null m_fn in the first place would mean an empty table, and the next line would
        // dereference it.
        ASSERT_NE(first->m_fn, nullptr);
        const wxObjectEventFunction handler = first->m_fn->GetEvtMethod();
        // The first entry is the yardstick: all three of MvwxEditPrimariesPanel's, button, choice
        // and check box, must have its operation.
        for (const wxEventTableEntry* entry = first; entry->m_fn; ++entry)
            EXPECT_TRUE(entry->m_fn->GetEvtMethod() == handler);
    }
}

class EventRouting : public ToolDialogTest { };

// A tool added to the launcher without an entry in Tables() fails here, because each row's factory
// is run and the class of the resulting dialog looked up.
TEST_F(EventRouting, EveryToolOfTheLauncherHasItsTable)
{
    std::set<std::type_index> known;
    for (const ClassTable& table : Tables())
        known.insert(table.type);
    int count = 0;
    const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].titleKey);
        wxDialog* dialog = rows[i].factory(kOwner, mParent, rows[i].titleKey);
        // typeid of a polymorphic object gives its dynamic class, so what counts is the class the
        // factory really made, not wxDialog.
        EXPECT_TRUE(known.count(typeid(*dialog))) << typeid(*dialog).name();
        dialog->Destroy();
    }
    EXPECT_TRUE(known.count(typeid(MvwxReportDlg))) << "the report dialog, opened by its own factory";
}

// A tool dialog whose help operation is observed.
template <class T> class Observed : public T {
public:
    using T::T;
    // Counts the call in place of the base's work, so no help page opens. Observed declares no
    // event table, so wx routes its events by T's table, and the virtual call ends here.
    void ShowHelp(const MvString& /*topic*/) override { ++helps; }
    int helps = 0;
};

// Hands the event straight to the dialog's handler and returns when it is done. It starts at the
// dialog, not at the control, so tables of panels in between are passed by.
void Send(wxWindow* dialog, wxEventType type, int id)
{
    wxCommandEvent event(type, id);
    wxWindow* control = dialog->FindWindow(id);
    // A button event names its control as the source, as a real click does; a menu or text event,
    // or a button id without a control, names the dialog.
    event.SetEventObject(control && type == wxEVT_BUTTON ? control : dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
}

// The lines of the messages with that id.
std::vector<std::string> Lines(int32_t id)
{
    std::vector<std::string> out;
    // The blank after the number keeps 550 from matching a line that begins with 5500; rfind from
    // position 0 looks at the start of the line and nowhere else.
    for (const std::string& line : SentLessSettings())
        if (line.rfind(std::to_string(id) + " ", 0) == 0)
            out.push_back(line);
    return out;
}

struct Simple {
    const char* name;
    int32_t start;
    // The reference receives the address of the counter inside the new dialog. The counter goes
    // when the dialog is deleted, so it must be read before that; the next open sets the pointer
    // anew.
    std::function<MvwxToolDlg*(wxWindow*, int*&)> open; // with the dialog's help counter
};

template <class T> Simple SimpleTool(const char* name, int32_t start)
{
    return {name, start, [](wxWindow* parent, int*& helps) -> MvwxToolDlg* {
                auto* dialog = new Observed<T>(kOwner, parent, "Tool");
                helps = &dialog->helps;
                return dialog;
            }};
}

const std::vector<Simple>& SimpleTools()
{
    // Each row ties a class to the message its Start must send, such as 5501 for MvwxLayoutDlg.
    // These dialogs are started without a file or a message box answer being prepared.
    static const std::vector<Simple> tools = {SimpleTool<MvwxAutoDlg>("MvwxAutoDlg", 5500),
        SimpleTool<MvwxAverageDlg>("MvwxAverageDlg", 5533), SimpleTool<MvwxBrightenerDlg>("MvwxBrightenerDlg", 5525),
        SimpleTool<MvwxCombineDlg>("MvwxCombineDlg", 5534), SimpleTool<MvwxLayoutDlg>("MvwxLayoutDlg", 5501),
        SimpleTool<MvwxRemoveDlg>("MvwxRemoveDlg", 5521), SimpleTool<MvwxSmoothDlg>("MvwxSmoothDlg", 5523)};
    return tools;
}

TEST_F(EventRouting, TheSimplestToolsHelpStartAndEveryOtherButton)
{
    for (const Simple& tool : SimpleTools()) {
        SCOPED_TRACE(tool.name);
        int* helps = nullptr;
        // Help by button and by menu: the tool's help page, nothing sent, the dialog open.
        MvwxToolDlg* dialog = tool.open(mParent, helps);
        // Cleared after the dialog is built, so that messages sent while opening do not count.
        DialogStandIn().Reset();
        Send(dialog, wxEVT_BUTTON, MvHelpId);
        EXPECT_EQ(*helps, 1);
        // The button is caught by the class's own table; the menu command finds nothing there and
        // reaches MvwxToolDlg's.
        Send(dialog, wxEVT_MENU, MvHelpId);
        EXPECT_EQ(*helps, 2);
        EXPECT_EQ(SentLessSettings(), std::vector<std::string>{});
        dialog->Destroy();

        // Start sends the tool's message, every other button 5496, and the dialog ends.
        struct Way {
            int id;
        };
        // Start and three other ids: Cancel, 5001 and 4242, which reach the any-button entry
        // alike. Each way gets a new dialog, as the previous one has ended.
        for (const Way way : {Way{ID_TOOL_START}, Way{ID_TOOL_CANCEL}, Way{5001}, Way{4242}}) {
            SCOPED_TRACE(way.id);
            dialog = tool.open(mParent, helps);
            DialogStandIn().Reset();
            const int result = RunModal(dialog, [&] { Send(dialog, wxEVT_BUTTON, way.id); });
            EXPECT_NE(result, kStillOpen);
            // The button's message, then the close step's 5496.
            const std::vector<std::string> started = Lines(tool.start);
            const std::vector<std::string> closed = Lines(5496);
            if (way.id == ID_TOOL_START) {
                ASSERT_EQ(started.size(), 1u);
                EXPECT_EQ(started[0].rfind(std::to_string(tool.start) + " 4711 ", 0), 0u) << started[0];
                EXPECT_EQ(closed, std::vector<std::string>{"5496 4711 0 0 "});
            } else {
                EXPECT_TRUE(started.empty());
                // Two equal lines: one from the button, one from the close step. Start gives one
                // 5496, since its button message is the tool's own.
                EXPECT_EQ(closed, std::vector<std::string>(2, "5496 4711 0 0 "));
            }
            ASSERT_FALSE(SentLessSettings().empty());
            // 5496 is the last message whichever button was used, so on Start the tool's message
            // goes out first.
            EXPECT_EQ(SentLessSettings().back(), "5496 4711 0 0 ");
            EXPECT_EQ(*helps, 0);
            dialog->Destroy();
        }
    }
}

// The custom chart dialog with its colour-pick and command operations observed.
class ObservedCustomChart : public MvwxCustomChartDlg {
public:
    using MvwxCustomChartDlg::MvwxCustomChartDlg;
    // The event table holds a pointer to the virtual MvwxCustomChartDlg::OnCommand; a call through
    // it picks this override. The id is noted first and the event passed on, so the dialog behaves
    // as without the observer.
    void OnCommand(wxCommandEvent& event) override
    {
        commands.push_back(event.GetId());
        MvwxCustomChartDlg::OnCommand(event);
    }
    void ShowHelp(const MvString& /*topic*/) override { ++helps; }
    std::vector<int> commands;
    int helps = 0;
};

TEST_F(EventRouting, TheCustomChartsColourPickRangesAndWhatLiesOutside)
{
    auto* dialog = new ObservedCustomChart(kOwner, mParent, "Custom Chart");
    // The menu ids of the two ranges and next to them; the command operation sees only
    // what the ranges leave to the base's menu operation.
    struct Case {
        int id;
        bool toCommand;
    };
    // The numbers sit on both sides of each edge: 10449 and 11501 lie just outside, 10499 and
    // 10500 at the seam of the two ranges. 5100 is far from both and shows that an ordinary menu
    // id goes to the command operation.
    const Case cases[] = {{10449, true}, {10450, false}, {10499, false}, {10500, false}, {11500, false},
        {11501, true}, {5100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case is compared with a whole list, so ids of the previous case have to go; an
        // event delivered twice would show as two ids.
        dialog->commands.clear();
        Send(dialog, wxEVT_MENU, c.id);
        EXPECT_EQ(dialog->commands, c.toCommand ? std::vector<int>{c.id} : std::vector<int>{});
    }
    // The help command stops at the tool base's help entry; the help button too, before
    // the dialog's own entry for any button.
    dialog->commands.clear();
    Send(dialog, wxEVT_MENU, MvHelpId);
    Send(dialog, wxEVT_BUTTON, MvHelpId);
    EXPECT_EQ(dialog->helps, 2);
    EXPECT_EQ(dialog->commands, std::vector<int>{});
    Send(dialog, wxEVT_BUTTON, 10189);
    EXPECT_EQ(dialog->commands, std::vector<int>{10189});
    dialog->Destroy();
}

TEST_F(EventRouting, SkippedEventsGoOnToTheLaterEntriesAndTheBase)
{
    // Ids outside the recent-files menus pass on: the help command reaches the tool
    // base's help entry after the dialog's menu entry let it go.
    {
        auto* dialog = new Observed<MvwxCIEConversionDlg>(kOwner, mParent, "CIE");
        // OnRecentFileMenu matches MvHelpId first, as its entry takes any menu id; the count
        // reaches 1 if it skips the event and the search goes on to the base.
        Send(dialog, wxEVT_MENU, MvHelpId);
        EXPECT_EQ(dialog->helps, 1);
        dialog->Destroy();
    }
    {
        auto* dialog = new Observed<MvwxToneValueDlg>(kOwner, mParent, "Tone Value");
        Send(dialog, wxEVT_MENU, MvHelpId);
        EXPECT_EQ(dialog->helps, 1);
        dialog->Destroy();
    }
    // The search dialog lets every text change pass on after looking at it.
    {
        MvwxEditPrimarySearchDlg dialog(mParent, "Find");
        wxCommandEvent text(wxEVT_TEXT, dialog.GetSearchField()->GetId());
        text.SetEventObject(dialog.GetSearchField());
        // ProcessEvent returns false when each handler that ran has skipped the event; a dialog
        // does not pass command events up to its parent window, so mParent has no say.
        EXPECT_FALSE(dialog.GetEventHandler()->ProcessEvent(text));
        EXPECT_TRUE(text.GetSkipped());
        wxCommandEvent enter(wxEVT_TEXT_ENTER, 4242);
        enter.SetEventObject(&dialog);
        EXPECT_TRUE(dialog.GetEventHandler()->ProcessEvent(enter)) << "taken by the search operation";
    }
    // The export chart: a text change of a size field reaches the command operation,
    // which ignores it; a spin-control change of any id reports the ink limit.
    {
        auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
        DialogStandIn().Reset();
        Send(dialog, wxEVT_TEXT, ID_EC_CHART_WIDTH);
        EXPECT_EQ(Lines(5596), std::vector<std::string>{});
        wxSpinEvent spin(wxEVT_SPINCTRL, 4242);
        spin.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(spin);
        ASSERT_EQ(Lines(5596).size(), 1u);
        EXPECT_EQ(Lines(5596)[0].rfind("5596 4711 0 1 Unit = Millimeter\nInkLimit = ", 0), 0u) << Lines(5596)[0];
        // Enter let go anywhere in the dialog compares the size fields exactly.
        FromLibrary(5595, 0,
            "ChartWidth = 210\r\nChartHeight = 297\r\nPatchWidth = 5\r\nPatchHeight = 5\r\nLeftMargin = 0\r\n"
            "RightMargin = 0\r\nTopMargin = 0\r\nBottomMargin = 0\r\n");
        // The sizes just given stand as the known values; the reset drops what was sent so far, so
        // the counts below start at zero.
        DialogStandIn().Reset();
        // ChangeValue sets the text without a wxEVT_TEXT, which SetValue would send, so the key
        // event alone causes the report. LeftMargin was 0 and is now 12; the other fields still
        // hold the given sizes, which is why the message below names LeftMargin alone.
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_EC_LEFT_MARGIN))->ChangeValue("12");
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = WXK_RETURN;
        up.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(up);
        ASSERT_EQ(Lines(5596).size(), 1u);
        EXPECT_EQ(Lines(5596)[0], "5596 4711 0 1 Unit = Millimeter\nLeftMargin = 12\n");
        EXPECT_EQ(Lines(5595).size(), 1u);
        dialog->Destroy();
    }
}

// The other tools with a Start button 5100, each opened without further set-up: one
// chosen file for those that ask for it, every message box answered.
struct Starting {
    const char* name;
    int32_t start;
    std::function<wxDialog*(wxWindow*)> open;
    // True where Start leaves the dialog open, so that RunModal has to end it with kStillOpen.
    bool staysOpen = false;
};

template <class T> Starting StartOf(const char* name, int32_t start, bool staysOpen = false)
{
    return {name, start, [](wxWindow* parent) -> wxDialog* { return new T(kOwner, parent, "Tool"); }, staysOpen};
}

TEST_F(EventRouting, StartOfEveryOtherToolSendsItsMessage)
{
    const Starting tools[] = {StartOf<MvwxBlackWhiteDlg>("MvwxBlackWhiteDlg", 5524),
        StartOf<MvwxCorrectDlg>("MvwxCorrectDlg", 5522), StartOf<MvwxMergeDlg>("MvwxMergeDlg", 5538),
        StartOf<MvwxRescaleDlg>("MvwxRescaleDlg", 5527),
        StartOf<MvwxCIEConversionDlg>("MvwxCIEConversionDlg", 5537), StartOf<MvwxICCDlg>("MvwxICCDlg", 5536),
        StartOf<MvwxToneValueDlg>("MvwxToneValueDlg", 5526),
        StartOf<MvwxColorEditorDlg>("MvwxColorEditorDlg", 5531),
        StartOf<MvwxCustomChartDlg>("MvwxCustomChartDlg", 5506),
        StartOf<MvwxEditPrimariesDlg>("MvwxEditPrimariesDlg", 5530),
        StartOf<MvwxExportChartDlg>("MvwxExportChartDlg", 5509, true), // open after an export
        StartOf<MvwxExportCxFX4Dlg>("MvwxExportCxFX4Dlg", 5516),
        StartOf<MvwxEmbedCxFX4Dlg>("MvwxEmbedCxFX4Dlg", 5517),
        StartOf<MvwxPatchesFromImageDlg>("MvwxPatchesFromImageDlg", 5507),
        {"MvwxReportDlg", 5518,
            [](wxWindow* parent) -> wxDialog* { return new MvwxReportDlg(kOwner, parent, "Report", "Job", 0); }},
        StartOf<MvwxCustomToneValueDlg>("MvwxCustomToneValueDlg", 5586)};
    for (const Starting& tool : tools) {
        SCOPED_TRACE(tool.name);
        wxDialog* dialog = tool.open(mParent);
        DialogStandIn().Reset();
        // Lives to the end of the round, so boxes raised during the modal run are answered with
        // the default wxID_OK; one left waiting would hold up the step before RunModal could end
        // the dialog.
        BoxRecorder boxes;
        ChooserAnswers answers({{testing::TempDir() + "routing.txt", 0}});
        const int result = RunModal(dialog, [&] { Send(dialog, wxEVT_BUTTON, ID_TOOL_START); });
        // Both sides are bool: the result must be kStillOpen exactly for the tool marked as
        // staying open, MvwxExportChartDlg.
        EXPECT_EQ(result == kStillOpen, tool.staysOpen);
        const std::vector<std::string> started = Lines(tool.start);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].rfind(std::to_string(tool.start) + " 4711 ", 0), 0u) << started[0];
        dialog->Destroy();
    }
}

TEST_F(EventRouting, TheCustomToneValueDialogsOtherWaysOutSend5588)
{
    // 5006 is a second id besides Cancel. Either way one 5588 goes out and no 5586, the message
    // Start sends in the test above.
    for (const int id : {ID_TOOL_CANCEL, 5006}) {
        SCOPED_TRACE(id);
        auto* dialog = new MvwxCustomToneValueDlg(kOwner, mParent, "Custom");
        DialogStandIn().Reset();
        const int result = RunModal(dialog, [&] { Send(dialog, wxEVT_BUTTON, id); });
        EXPECT_NE(result, kStillOpen);
        EXPECT_EQ(Lines(5588).size(), 1u);
        EXPECT_TRUE(Lines(5586).empty());
        dialog->Destroy();
    }
}

} // namespace
