/*
 * Shows a spot ink record in text fields and choices, and builds a record back from them. The
 * constructor lays out the controls, translates the labels and copies the three word tables into
 * the lists while renaming the choice items. From then on only positions link the two: item i of a
 * choice stands for word i of its list. SetValues therefore turns a word into an index and
 * GetValues turns the selected index back into a word, so translated text does not enter the
 * record. Reordering a list or a choice alone would silently change the exported words.
 */
#include "Projects/MvDorvik/Charts/MvwxSpotInkPanel.h"

#include <iterator>

#include <wx/choice.h>
#include <wx/sizer.h>

#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

constexpr int kGrowBy = 10000;
constexpr const char* kSubstratePrefix = "Substrate Type: ";
constexpr const char* kProcessPrefix = "Print Process: ";
constexpr const char* kFinishPrefix = "Surface Finish: ";

// FillChoice pairs word i with item i, so a table that is longer or shorter than its expected
// count stops the build here instead of shifting or losing words at run time.
static_assert(std::size(MvwxSpotInkPanel::kSubstrateTypes) == kSpotSubstrateTypeCount);
static_assert(std::size(MvwxSpotInkPanel::kPrintProcesses) == kSpotProcessCount);
static_assert(std::size(MvwxSpotInkPanel::kSurfaceFinishes) == kSpotFinishCount);

// The words into list, and item i of the choice id shows the text of prefix + word i.
template <size_t N>
void FillChoice(
    wxWindow* panel, int id, const char* const (&words)[N], const char* prefix, MvArray<MvString>& list)
{
    auto* choice = dynamic_cast<wxChoice*>(panel->FindWindow(id));
    for (size_t i = 0; i < N; ++i) {
        // The word enters the list even when the choice is missing or has too few items, so list
        // indices do not depend on the layout. Only items that exist are renamed.
        list.Append(words[i]);
        if (choice && i < choice->GetCount()) {
            // The prefix is part of the lookup key, so "Other" is looked up as "Print Process:
            // Other" and as "Surface Finish: Other" and can be translated differently for each.
            const MvString key = MvString(prefix) + words[i];
            choice->SetString(unsigned(i), MvwxToWxString(MvLanguage::Get()->GetString(key, key, false)));
        }
    }
}

void SelectWord(wxWindow* panel, int id, int index)
{
    // An index beyond the items clears the selection, and GetValues then writes its fallback word.
    if (auto* choice = dynamic_cast<wxChoice*>(panel->FindWindow(id)))
        choice->SetSelection(index < int(choice->GetCount()) ? index : wxNOT_FOUND);
}

int Selection(wxWindow* panel, int id)
{
    auto* choice = dynamic_cast<wxChoice*>(panel->FindWindow(id));
    return choice ? choice->GetSelection() : wxNOT_FOUND;
}

} // namespace

MvwxSpotInkPanel::MvwxSpotInkPanel(wxWindow* parent, wxWindowID id) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    SurfaceFinishes.SetGrowBy(kGrowBy);
    PrintProcesses.SetGrowBy(kGrowBy);
    SubstrateTypes.SetGrowBy(kGrowBy);
    SpotInkPanelFunc(this, true, true);
    for (int label : {ID_SPOT_INVENTORY_LABEL, ID_SPOT_NAME_LABEL, ID_SPOT_SUBSTRATE_LABEL,
             ID_SPOT_SUBSTRATE_TYPE_LABEL, ID_SPOT_PROCESS_LABEL, ID_SPOT_FINISH_LABEL}) {
        if (wxWindow* text = FindWindow(label)) {
            const MvString key = MvwxToMvString(text->GetLabel());
            text->SetLabel(MvwxToWxString(MvLanguage::Get()->GetString(key, key, true)));
        }
    }
    // This has to follow SpotInkPanelFunc, which creates the choices that are looked up here by
    // id.
    FillChoice(this, ID_SPOT_SUBSTRATE_TYPE, kSubstrateTypes, kSubstratePrefix, SubstrateTypes);
    FillChoice(this, ID_SPOT_PROCESS, kPrintProcesses, kProcessPrefix, PrintProcesses);
    FillChoice(this, ID_SPOT_FINISH, kSurfaceFinishes, kFinishPrefix, SurfaceFinishes);
    if (wxSizer* sizer = GetSizer()) {
        const wxSize size = sizer->ComputeFittingClientSize(this);
        SetClientSize(size);
        SetMinClientSize(size);
    }
}

MvwxSpotInkPanel::~MvwxSpotInkPanel()
{
    SurfaceFinishes.RemoveAll();
    PrintProcesses.RemoveAll();
    SubstrateTypes.RemoveAll();
}

int MvwxSpotInkPanel::IndexOf(const MvArray<MvString>& list, const MvString& word, int fallback)
{
    // The comparison is exact and the first match wins, so a translated text is not found.
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == word)
            return i;
    return fallback;
}

MvString MvwxSpotInkPanel::WordAt(const MvArray<MvString>& list, int index, const MvString& fallback)
{
    return index >= 0 && index < list.GetSize() ? list[index] : fallback;
}

void MvwxSpotInkPanel::SetValues(const MvDataBase& record)
{
    MvwxControlAccessor(this, ID_SPOT_INVENTORY).ChangeValue(record.GetString("InventoryID", MvString()));
    MvwxControlAccessor(this, ID_SPOT_NAME).ChangeValue(record.GetString("Name", MvString()));
    MvwxControlAccessor(this, ID_SPOT_SUBSTRATE).ChangeValue(record.GetString("SubstrateName", MvString()));
    // The last of the 18 words is "Other", so an unknown or absent type selects index 17. The
    // print process works alike with index 7 of 8.
    SelectWord(this, ID_SPOT_SUBSTRATE_TYPE,
        IndexOf(SubstrateTypes, record.GetString("SubstrateType", MvString()), SubstrateTypes.GetSize() - 1));
    SelectWord(this, ID_SPOT_PROCESS,
        IndexOf(PrintProcesses, record.GetString("PrintProcess", MvString()), PrintProcesses.GetSize() - 1));
    // Here the fallback is the first word, "None", although this list also ends in "Other".
    SelectWord(
        this, ID_SPOT_FINISH, IndexOf(SurfaceFinishes, record.GetString("SurfaceFinish", MvString()), 0));
}

MvDataBase MvwxSpotInkPanel::GetValues()
{
    MvDataBase record;
    record.SetString("Name", MvwxControlAccessor(this, ID_SPOT_NAME).GetValue());
    record.SetString("SubstrateName", MvwxControlAccessor(this, ID_SPOT_SUBSTRATE).GetValue());
    // With no selection or no control the index is wxNOT_FOUND, which is -1, so WordAt returns the
    // fallback.
    record.SetString(
        "SubstrateType", WordAt(SubstrateTypes, Selection(this, ID_SPOT_SUBSTRATE_TYPE), "Other"));
    record.SetString("InventoryID", MvwxControlAccessor(this, ID_SPOT_INVENTORY).GetValue());
    record.SetString("PrintProcess", WordAt(PrintProcesses, Selection(this, ID_SPOT_PROCESS), "Other"));
    record.SetString("SurfaceFinish", WordAt(SurfaceFinishes, Selection(this, ID_SPOT_FINISH), "None"));
    return record;
}
