// The colour editor's entries, the texts the library sends about them, and how they are
// drawn into the list rows, the edit fields and the information box.
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxColorPane.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"

using Entry = MvwxColorEditorDlg::ColorListEntry;

namespace {

constexpr int kNoImage = -1;
// Info kinds of message 12575.
enum : int {
    kInfoMeasured = 1,
    kInfoCurrentLab = 2,
    kInfoCurrentDeltas = 3,
    kInfoReferenceColour = 5,
    kInfoCurrentColour = 6,
    kInfoProfileColour = 7,
    kInfoProfileLab = 8,
    kInfoProfileDeltas = 9,
    kInfoKinds = 10, // requested 0 to 9
};
// The grey of a colour text that is not three numbers.
constexpr unsigned char kGrey = 128;

// Gives one decimal, so 2.04 becomes "2.0". ShowDeltaValue turns this text back into a number, so
// the label colours follow the rounded value.
MvString DeltaText(double value)
{
    return MvString::Format("%.1f", value);
}

// A difference text the library sends for "none".
bool IsNoDelta(const MvString& text)
{
    return text.IsEmpty() || text == "-";
}

// An empty part matches everything, which is how an empty search field lets all entries pass the
// filter.
bool ContainsNoCase(const MvString& text, const MvString& part)
{
    return part.IsEmpty() || text.Find(part.c_str(), 0, true) >= 0;
}

} // namespace

// ---- Entry ------------------------------------------------------------------------------

Entry::ColorListEntry(int32_t id, const MvString& name) : Id(id), Texts(kTextCount)
{
    SetName(name);
}

// A text with '=' is tried as a record: the first key becomes the name for editing and the first
// value the name shown in the list. A text that fails to parse, or gives an empty record, falls
// through to the end, where the whole text serves as both names.
void Entry::SetName(const MvString& text)
{
    if (text.Find('=') >= 0) {
        try {
            MvDataBase record;
            record.Parse(text);
            if (record.GetCount() > 0) {
                Texts[kDisplayName] = record.GetValueAt(0);
                Texts[kEditName] = record.GetKeyAt(0);
                return;
            }
        } catch (const MvError&) {
            // Not a record: the whole text is the name.
        }
    }
    Texts[kDisplayName] = text;
    Texts[kEditName] = text;
}

// The second value of the pair. Without differences it is 0.0, so Compare sorts such an entry like
// one with a difference of zero.
double Entry::CurrentDeltaE00() const
{
    return HasCurrentDeltas ? CurrentDeltas[1] : 0.0;
}

double Entry::ProfileDeltaE00() const
{
    return HasProfileDeltas ? ProfileDeltas[1] : 0.0;
}

// ---- Collection -------------------------------------------------------------------------

int MvwxColorEditorDlg::ColorListEntries::Compare(int a, int b)
{
    const Entry& x = At(a);
    const Entry& y = At(b);
    int result = 0;
    // Column 4 is compared as numbers, since as text "10.0" would come before "9.0". Sorting by
    // another column goes by display name.
    if (SortColumn == 4) {
        const double dx = x.CurrentDeltaE00(), dy = y.CurrentDeltaE00();
        result = dx < dy ? -1 : (dy < dx ? 1 : 0);
    } else {
        const int c = x.DisplayName().CompareNoCase(y.DisplayName());
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Each column has its own direction bit: with SortColumn 4, a set bit 0x10 reverses the order.
    // The range test comes first because shifting by a negative count or by 32 is undefined.
    if (SortColumn >= 0 && SortColumn < 32 && (DescendingMask & (1u << SortColumn)))
        result = -result;
    return result;
}

// The index is marked stale instead of being corrected here, so a sort with many swaps costs one
// rebuild, at the next IndexOfId.
void MvwxColorEditorDlg::ColorListEntries::Swap(int a, int b)
{
    Entry copy = At(a);
    At(a) = At(b);
    At(b) = copy;
    mIndexValid = false;
}

// Finds an entry's position through a map that is rebuilt on demand, or gives -1. While the index
// is marked valid, a missing id is answered without looking at the array, so new entries have to
// come in through Append, which keeps the map in step.
int MvwxColorEditorDlg::ColorListEntries::IndexOfId(int32_t id) const
{
    if (mIndexValid) {
        const auto found = mIndex.find(id);
        if (found == mIndex.end())
            return -1;
        // A hit is checked against the array before it is used; a position that no longer holds
        // this id leads to the rebuild below.
        if (found->second < GetSize() && (*this)[found->second].Id == id)
            return found->second;
    }
    // An entry moved (a sort) or the array was changed behind the index: one pass.
    mIndex.clear();
    for (int i = 0; i < GetSize(); ++i)
        mIndex.emplace((*this)[i].Id, i); // the first position of an id stays
    mIndexValid = true;
    const auto found = mIndex.find(id);
    return found == mIndex.end() ? -1 : found->second;
}

// For a repeated id emplace keeps the earlier position, the same choice as the rebuild makes. A
// stale index is left alone, as the next lookup reads the whole array anyway.
void MvwxColorEditorDlg::ColorListEntries::Append(const ColorListEntry& entry)
{
    MvArray<ColorListEntry>::Append(entry);
    if (mIndexValid)
        mIndex.emplace(entry.Id, GetSize() - 1);
}

void MvwxColorEditorDlg::ColorListEntries::RemoveAll()
{
    MvArray<ColorListEntry>::RemoveAll();
    mIndex.clear();
    // An empty map describes an empty array exactly, so the index counts as valid and Append can
    // extend it from here.
    mIndexValid = true;
}

// ---- Texts from the library -----------------------------------------------------------

wxColour MvwxColorEditorDlg::ParseColor(const MvString& text)
{
    MvArray<MvString> parts;
    text.Split(parts, ' ');
    if (parts.GetSize() != 3)
        return wxColour(kGrey, kGrey, kGrey, wxALPHA_OPAQUE);
    // Only the low byte is kept: "255 128 0" gives those three channels, while 300 would become
    // 44.
    auto channel = [&parts](int i) { return static_cast<unsigned char>(parts[i].ToInt() & 0xFF); };
    return wxColour(channel(0), channel(1), channel(2), wxALPHA_OPAQUE);
}

// Splits a text such as "1.8/1.2" into {1.8, 1.2}: the first value is shown in the DE76 fields,
// the second in the DE00 fields and the list. A '-' in the first part leaves both at 0.0.
MvArray<double> MvwxColorEditorDlg::ParseDeltaPair(const MvString& text)
{
    MvArray<double> pair(2, 0.0);
    MvArray<MvString> parts;
    text.Split(parts, '/');
    if (parts.GetSize() >= 1 && parts[0].Find('-') < 0) {
        pair[0] = parts[0].ToDouble();
        pair[1] = parts[1].ToDouble(); // one part: MvErr::IndexError
    }
    return pair;
}

// Stores one answer in its entry; an id without an entry is ignored. Apart from the reference
// colour, which goes straight to the row, the values become visible when UpdateRow or ShowInfoBox
// next runs.
void MvwxColorEditorDlg::SetEntryInfo(int32_t id, int kind, const MvString& text)
{
    const int p = Entries.IndexOfId(id);
    if (p < 0)
        return;
    Entry& e = Entries[p];
    switch (kind) {
    case kInfoMeasured:
        e.SetMeasuredText(text);
        break;
    case kInfoCurrentLab:
        e.Texts[Entry::kCurrentLab] = text;
        break;
    case kInfoCurrentDeltas:
        // A "none" text leaves the stored pair and its flag as they were.
        if (!IsNoDelta(text)) {
            e.CurrentDeltas = ParseDeltaPair(text);
            e.HasCurrentDeltas = true;
            e.Texts[Entry::kCurrentDelta] = DeltaText(e.CurrentDeltaE00());
        }
        break;
    case kInfoReferenceColour: {
        e.ReferenceColour = ParseColor(text);
        const wxColour colour = e.ReferenceColour;
        const int row = RowOfId(id);
        // The entry may have no row, for instance when the search text kept FillList from adding
        // it.
        if (row >= 0)
            SetRowSwatch(colour, row);
        break;
    }
    case kInfoCurrentColour:
        e.CurrentColour = ParseColor(text);
        break;
    case kInfoProfileColour:
        e.ProfileColour = ParseColor(text);
        break;
    case kInfoProfileLab:
        e.Texts[Entry::kProfileLab] = text;
        break;
    case kInfoProfileDeltas:
        if (!IsNoDelta(text)) {
            e.ProfileDeltas = ParseDeltaPair(text);
            e.HasProfileDeltas = true;
        }
        break;
    default:
        break;
    }
}

// ---- Rows -------------------------------------------------------------------------------

MvString MvwxColorEditorDlg::SearchText() const
{
    // The cast is needed because the accessor is built on a non-const window; the field is only
    // read here.
    return MvwxControlAccessor(const_cast<MvwxColorEditorDlg*>(this), ID_CE_SEARCH).GetValue();
}

bool MvwxColorEditorDlg::PassesFilter(const ColorListEntry& entry, const MvString& filter) const
{
    return ContainsNoCase(entry.DisplayName(), filter);
}

// Merges the entries that pass the search text into the list: an id that already has a row is
// redrawn in place, another is appended. Rows whose entries do not pass are not removed, so
// narrowing the list requires emptying it beforehand.
void MvwxColorEditorDlg::FillList()
{
    if (!List)
        return;
    const MvString filter = SearchText();
    // Rows by the id they carry, once; rows are only appended below.
    std::unordered_map<int32_t, int> rows;
    int rowCount = List->GetItemCount();
    rows.reserve(size_t(rowCount));
    for (int r = 0; r < rowCount; ++r)
        rows.emplace(int32_t(List->GetItemData(r)), r);
    for (int i = 0; i < Entries.GetCount(); ++i) {
        const Entry& entry = Entries[i];
        if (!PassesFilter(entry, filter))
            continue;
        const auto found = rows.find(entry.Id);
        const int row = found == rows.end() ? rowCount : found->second;
        UpdateRow(i, row);
        if (row == rowCount) {
            // Recording the new row makes a later entry with the same id reuse it. With rows 0 to
            // 2 present, a new id gets row 3 and the count becomes 4.
            rows.emplace(entry.Id, row);
            rowCount = List->GetItemCount();
        }
    }
}

// Draws the entry at a valid position of Entries into a row; a row equal to the item count appends
// one.
void MvwxColorEditorDlg::UpdateRow(int position, int row)
{
    if (!List)
        return;
    const Entry e = Entries[position];
    // The row number is also the index of its swatch image, so the swatch is set before the item
    // refers to it.
    SetRowSwatch(e.ReferenceColour, row);
    if (row < List->GetItemCount()) {
        List->SetItem(row, 0, MvwxToWxString(e.DisplayName()), row);
    } else {
        row = int(List->InsertItem(row, MvwxToWxString(e.DisplayName()), row));
    }
    // The id ties the row to its entry; the other methods look entries up by it, as positions
    // change with sorting.
    List->SetItemData(row, e.Id);
    for (int c = 1; c <= 4; ++c)
        List->SetItem(row, c, MvwxToWxString(e.Texts[c]));
    // The warning picture is the last image, so its index shifts when images are added and is
    // worked out anew each time.
    const int warning = Images->GetImageCount() - 1;
    // The profile difference marks column 3 and the current one column 2. A value equal to DeLimit
    // gets no warning.
    if (e.HasProfileDeltas)
        List->SetItemColumnImage(row, 3, e.ProfileDeltaE00() > DeLimit ? warning : kNoImage);
    if (e.HasCurrentDeltas) {
        const double v = e.CurrentDeltaE00();
        List->SetItemColumnImage(row, 2, v > DeLimit ? warning : kNoImage);
        List->SetItem(row, 4, MvwxToWxString(DeltaText(v)));
    }
}

void MvwxColorEditorDlg::UpdateAllRows()
{
    if (!List || List->GetItemCount() == 0)
        return;
    for (int r = 0; r < List->GetItemCount(); ++r)
        UpdateRow(Entries.IndexOfId(int32_t(List->GetItemData(r))), r);
    const int selected = FirstSelectedRow();
    if (selected >= 0 && selected < List->GetItemCount()) {
        const int p = Entries.IndexOfId(int32_t(List->GetItemData(selected)));
        ShowDeltaValues(Entries[p]);
    }
}

// Asks the library for a colour's data. The short form leaves out the name and asks for one info
// kind, the current differences; the full form asks for kinds 0 to 9, of which SetEntryInfo
// ignores 0 and 4.
void MvwxColorEditorDlg::RequestColorData(int32_t id, bool detailsOnly)
{
    // Widening keeps the sign: -1 becomes all one bits and is -1 again when cut back to 32 bits.
    const uint64_t param = uint64_t(int64_t(id));
    SendEditorMessage(MvDkColorEditorMeasured, param);
    SendEditorMessage(MvDkColorEditorProfileDcs, param);
    SendEditorMessage(MvDkColorEditorCurrentDcs, param);
    if (detailsOnly) {
        SendEditorMessage(MvDkColorEditorInfo, param, MvString(), kInfoCurrentDeltas);
        return;
    }
    SendEditorMessage(MvDkColorEditorName, param);
    for (int kind = 0; kind < kInfoKinds; ++kind)
        SendEditorMessage(MvDkColorEditorInfo, param, MvString(), uint64_t(kind));
}

void MvwxColorEditorDlg::RefreshRow(int row, bool detailsOnly)
{
    if (!List || List->GetItemCount() == 0 || row < 0 || row >= List->GetItemCount())
        return;
    const int32_t id = int32_t(List->GetItemData(row));
    const int p = Entries.IndexOfId(id);
    // The requests go first, so that answers arriving during the sends are already in what is
    // drawn next. The edit fields and the box follow the selection, not the row given here.
    RequestColorData(id, detailsOnly);
    ShowEditFields();
    ShowInfoBox();
    UpdateRow(p, row);
}

// Picks the row that the fields and the box describe: the first selected one or, with nothing
// selected, the list's sole row. Otherwise it is -1. With three rows selected the first is
// returned and single is false.
int MvwxColorEditorDlg::ConcernedRow(bool* single) const
{
    *single = false;
    if (!List)
        return -1;
    const int first = FirstSelectedRow();
    if (first < 0) {
        *single = List->GetItemCount() == 1;
        return *single ? 0 : -1;
    }
    *single = List->GetSelectedItemCount() == 1;
    return first;
}

void MvwxColorEditorDlg::ShowEditFields()
{
    const bool usable = !MvwxControlAccessor(this, ID_CE_PROFILE).GetValue().IsEmpty();
    bool single = false;
    const int row = ConcernedRow(&single);
    MvString device, cie;
    MvArray<MvString> tokens;
    if (row >= 0) {
        const int p = Entries.IndexOfId(int32_t(List->GetItemData(row)));
        if (p >= 0) {
            device = Entries[p].Texts[Entry::kCurrentDcs];
            cie = Entries[p].Texts[Entry::kMeasured];
            device.Split(tokens, ' ');
        }
    }
    // The number of device values limits the loop, so channel controls beyond it keep their state.
    // With no row there are no tokens, and just the two text fields below are emptied.
    for (int k = 0; k < kCeChannels && k < tokens.GetSize(); ++k) {
        const int step = kCeChannelStep * k;
        MvwxControlAccessor(this, ID_CE_CHANNEL_LABEL + step).Enable(usable);
        MvwxControlAccessor(this, ID_CE_CHANNEL_CHECK + step).Enable(usable);
        MvwxControlAccessor field(this, ID_CE_CHANNEL_VALUE + step);
        // A channel value can be edited for one colour alone; with several selected, its label and
        // check box stay usable.
        field.Enable(usable && single);
        if (field.IsEnabled() && single)
            field.ChangeValue(tokens[k]);
    }
    MvwxControlAccessor(this, ID_CE_DCS).ChangeValue(device);
    MvwxControlAccessor(this, ID_CE_CIE).ChangeValue(cie);
    for (int id : {ID_CE_AUTOMATIC, ID_CE_DE76, ID_CE_DE00})
        MvwxControlAccessor(this, id).Enable(usable);
}

// Shows the concerned entry's details, or dashes and no colours when there is none. In that case
// the box's controls are also disabled, as defined stays false, and the name field keeps its text.
void MvwxColorEditorDlg::ShowInfoBox()
{
    bool defined = false;
    int p = -1;
    bool single = false;
    const int row = ConcernedRow(&single);
    if (row >= 0) {
        // The profile field is compared with the localised "undefined" text, so whatever fills
        // that field must use the same language key.
        const MvString undefined = MvLanguage::Get()->GetString(kProfileUndefined, kProfileUndefined, true);
        defined = MvwxControlAccessor(this, ID_CE_PROFILE).GetValue() != undefined;
        p = Entries.IndexOfId(int32_t(List->GetItemData(row)));
    }
    // The box has no id here; it is reached as the colour pane's parent, and its children are
    // switched together.
    if (wxWindow* pane = FindWindow(ID_CE_PANE))
        if (auto* box = dynamic_cast<wxStaticBox*>(pane->GetParent()))
            for (wxWindow* child : box->GetChildren())
                child->Enable(defined);
    auto* pane = dynamic_cast<MvwxColorPane*>(FindWindow(ID_CE_PANE));
    if (p >= 0) {
        const Entry e = Entries[p];
        MvwxControlAccessor(this, ID_CE_NAME).ChangeValue(e.Texts[Entry::kEditName]);
        MvwxControlAccessor(this, ID_CE_REFERENCE_LAB).SetText(e.Texts[Entry::kMeasured]);
        MvwxControlAccessor(this, ID_CE_CURRENT_LAB).SetText(e.Texts[Entry::kCurrentLab]);
        MvwxControlAccessor(this, ID_CE_PROFILE_LAB).SetText(e.Texts[Entry::kProfileLab]);
        ShowDeltaValues(e);
        if (pane) {
            pane->SetFillColour(e.ReferenceColour);
            pane->SetBorderColour(e.ProfileColour);
            pane->SetThirdColour(e.CurrentColour);
        }
        return;
    }
    for (int id : {ID_CE_REFERENCE_LAB, ID_CE_CURRENT_LAB, ID_CE_PROFILE_LAB, ID_CE_CURRENT_DE76,
             ID_CE_CURRENT_DE00, ID_CE_PROFILE_DE76, ID_CE_PROFILE_DE00})
        MvwxControlAccessor(this, id).SetText("--");
    if (pane) {
        // A default wxColour is invalid, which stands for "no colour" rather than black.
        pane->SetFillColour(wxColour());
        pane->SetBorderColour(wxColour());
        pane->SetThirdColour(wxColour());
    }
}

// The flags decide between number and dash, so a true difference of zero reads "0.0" and a missing
// one "-".
void MvwxColorEditorDlg::ShowDeltaValues(const ColorListEntry& entry)
{
    auto show = [this](bool has, const MvArray<double>& deltas, int de76, int de00) {
        ShowDeltaValue(de76, has ? DeltaText(deltas[0]) : MvString("-"));
        ShowDeltaValue(de00, has ? DeltaText(deltas[1]) : MvString("-"));
    };
    show(entry.HasCurrentDeltas, entry.CurrentDeltas, ID_CE_CURRENT_DE76, ID_CE_CURRENT_DE00);
    show(entry.HasProfileDeltas, entry.ProfileDeltas, ID_CE_PROFILE_DE76, ID_CE_PROFILE_DE00);
}

void MvwxColorEditorDlg::ShowDeltaValue(int labelId, const MvString& text)
{
    wxWindow* label = FindWindow(labelId);
    if (!label)
        return;
    // A dash keeps the label's previous colour. With a limit of 3, a difference of 3.04 arrives as
    // "3.0" and is shown in mGreen.
    if (text != "-")
        label->SetForegroundColour(text.ToDouble() > DeLimit ? mRed : mGreen);
    MvwxControlAccessor(label).SetText(text);
}
