#pragma once

// One spot colour of a CxF/X-4 export: inventory id, name, substrate name and type, print
// process and surface finish. Each choice stands for a word of the panel's lists: the
// words are stored and exchanged, the items show the localised prefix and word.
#include <wx/panel.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class MvDataBase;

class MvwxSpotInkPanel : public wxPanel {
public:
    static constexpr const char* kSurfaceFinishes[]
        = {"None", "Gloss Laminated", "Matt Laminated", "Gloss Varnished", "Matt Varnished", "Other"};
    static constexpr const char* kPrintProcesses[] = {"ElectroInk", "Electrophotography", "Flexography",
        "Rotogravure", "InkJet", "OffsetLithography", "ScreenPrinting", "Other"};
    static constexpr const char* kSubstrateTypes[] = {"Coated Paper", "Uncoated Paper", "Cardboard",
        "Glossy White Paper", "Transparent Film", "Metallic Film", "Transparent Film (reversed)", "Leather",
        "Metal", "Paint", "Paper", "Plastic", "Textile", "Tile", "Vinyl", "Wood", "Ceramic", "Other"};

    // Laid out, labels localised, items named, at its fitted size; fields empty, no
    // choice selected.
    MvwxSpotInkPanel(wxWindow* parent, wxWindowID id);
    ~MvwxSpotInkPanel() override;

    // The fields from a spot ink record ("InventoryID", "Name", "SubstrateName" as text,
    // the three words); a word not in its list selects "Other" (substrate type, print
    // process) or "None" (surface finish).
    void SetValues(const MvDataBase& record);
    // The record of the export: "Name", "SubstrateName", "SubstrateType", "InventoryID",
    // "PrintProcess", "SurfaceFinish"; a choice without a listed selection gives "Other"
    // or "None".
    MvDataBase GetValues();

    // The index of word in list; fallback when it is not listed.
    static int IndexOf(const MvArray<MvString>& list, const MvString& word, int fallback);
    // The word at index; fallback outside the list.
    static MvString WordAt(const MvArray<MvString>& list, int index, const MvString& fallback);

    MvArray<MvString> SurfaceFinishes;
    MvArray<MvString> PrintProcesses;
    MvArray<MvString> SubstrateTypes;
};
