// The PDF inspector: the walk over pages and their resources, the colour-space
// inventory, spot colours and colorant values, printing order, spectral data, optional
// content and the output-intent profile.
#include "MvPDF/PDFInfo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvTrafoList.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFTools.h"
#include "Mvio/MvBuffer.h"

namespace {

// Spectral data texts held in memory: bytes per stream.
constexpr int64_t kMaxSpectralData = int64_t(64) << 20;
// Forms nested in forms: the walk recurses once per level.
constexpr int kMaxFormDepth = 64;

// "None" and "All" stand beside the four process inks because PDF reserves them: they address no
// plate or every plate, so neither is an ink of its own.
const char* const kProcessNames[] = {"None", "Cyan", "Magenta", "Yellow", "Black", "All"};

// The comparison is exact and case-sensitive: "Cyan" matches, "cyan" does not and would be listed
// as a spot colour.
bool IsProcessName(const MvString& name)
{
    for (const char* p : kProcessNames)
        if (std::string(name.c_str()) == p)
            return true;
    return false;
}

bool IsArrayOf(const PDFObj& cs, PDFName family, int minSize)
{
    // The order of the tests matters: kind and size are settled before item 0 is read. Callers
    // pass the size that covers the items they read next, such as 2 for the base of an Indexed
    // space.
    return cs.GetKind() == pdfArray && cs.GetArraySize() >= minSize && cs.GetArrayItem(0).IsName(family);
}

MvChannelNames ColorantNames(const PDFObj& cs)
{
    MvChannelNames names = PDFTools::GetChannelNames(cs);
    // The colour type is forced to 0 for every list made here, so GetColorantValue hands type 0 to
    // GetPrimaryColor and CollectSpotColorNames sets the same type on its result.
    names.SetColorType(0);
    return names;
}

// A "PrintingOrder" array: names, or references to names.
MvChannelNames ReadNameList(const PDFObj& array)
{
    MvChannelNames names;
    const int count = array.GetArraySize();
    for (int i = 0; i < count; ++i) {
        const PDFObj item = array.GetArrayItem(i);
        // An item that is no name raises instead of being skipped, so one malformed PrintingOrder
        // array ends the whole Collect.
        if (item.GetKind() != pdfName)
            MV_PDF_RAISE_OBJ(pdfErrExpectedName, "pdfErrExpectedName", PDFErrorAt::kGetName);
        names.AddName(MvString(item.GetName()));
    }
    return names;
}

}  // namespace

// ---- PDFObjList

PDFObjList::Key PDFObjList::KeyOf(const PDFObj& value)
{
    // The raw kind keeps a reference a reference, where GetKind answers for the object behind it.
    // Two references to object 12 therefore share a key, while a direct copy of the same
    // dictionary gets another one.
    const PDFObjKind kind = value.GetRawKind();
    if (kind == pdfRef)
        return Key{kind, uint64_t(uint32_t(value.GetObjNum()))};
    return Key{kind, value.GetPayload()};
}

int PDFObjList::Find(const PDFObj& value) const
{
    // The hash set answers the common miss at once. It holds no positions, so a hit still costs a
    // linear scan for the index.
    if (mKeys.find(KeyOf(value)) == mKeys.end())
        return -1;
    for (int i = 0; i < mValues.GetSize(); ++i)
        if (KeyOf(mValues.At(i)) == KeyOf(value))
            return i;
    return -1;
}

bool PDFObjList::Add(const PDFObj& value)
{
    // The insert is both test and registration. Every value appended below has its key in the set,
    // and Find relies on the two staying in step.
    if (!mKeys.insert(KeyOf(value)).second)
        return false;
    mValues.Append(value);
    return true;
}

void PDFObjList::Clear()
{
    mValues.RemoveAll();
    mKeys.clear();
}

// ---- PDFInfo

PDFInfo::PDFInfo() = default;
PDFInfo::~PDFInfo() = default;

// The order of steps is fixed by data: the page walk fills the lists of resources, images and
// shadings, the colour-space inventory is built from those, spot names and DeviceN colorants come
// from the inventory, and the printing order needs both inventory and spot names.
void PDFInfo::Collect(PDFDoc* document, bool adopt)
{
    if (!document)
        MV_RAISE(ArgErr, "PDFInfo::Collect without document");
    if (!document->CanRead())
        MV_PDF_RAISE(pdfErrNoKey, "");
    // This takes a reference of its own before the caller's is released, so the document stays
    // alive when the caller held the last one. The checks above raise earlier, and then the caller
    // still owns its reference.
    MvObjectPtr<PDFDoc> held(document);
    if (adopt)
        document->Release();
    mDocument = held;
    // The cached name lists of GetColorantValue were built from the inventory as it stood, so they
    // are marked stale before it changes.
    std::fill(std::begin(mNamedSpacesBuilt), std::end(mNamedSpacesBuilt), false);
    PDFTools::GetPages(document, mPages);
    // Page groups are visited in a pass of their own, so they precede the groups of forms in the
    // list.
    for (int i = 0; i < mPages.GetSize(); ++i)
        VisitGroup(mPages.At(i).GetDictEntry(pdfName_Group));
    for (int i = 0; i < mPages.GetSize(); ++i)
        ScanResources(mPages.At(i));
    CollectColorSpaces();
    CollectSpotColorNames();
    CollectDeviceNColorants();
    CollectPrintingOrder();
    CollectSpectralData();
    CollectOptionalContent();
    CollectOutputProfile();
}

void PDFInfo::ScanResources(const PDFObj& owner)
{
    // In PDF a page may inherit its resources from a parent node, so pages go through
    // GetPageResources. Other owners, here forms, are read from their own Resources entry.
    PDFObj resources = owner.GetDictEntry(pdfName_Type).IsName(pdfName_Page) ? PDFTools::GetPageResources(owner)
                                                                              : owner.GetDictEntry(pdfName_Resources);
    // A dictionary already listed ends the walk here, so resources shared by many pages are
    // scanned once.
    if (resources.IsNull() || mResourceDicts.Find(resources) >= 0)
        return;
    resources = resources.IsRef() ? resources : resources.Duplicate(false, false);
    mResourceDicts.Add(resources);
    const PDFObj xobjects = resources.GetDictEntry(pdfName_XObject);
    if (xobjects.GetKind() == pdfDict) {
        for (int i = xobjects.FirstDictIndex(); xobjects.IsDictIndex(i); i = xobjects.NextDictIndex(i)) {
            const PDFObj x = xobjects.GetDictValue(i);
            if (x.GetKind() != pdfStream)
                continue;
            const PDFObj subtype = x.GetDictEntry(pdfName_Subtype);
            if (subtype.IsName(pdfName_Form))
                VisitForm(x);
            else if (subtype.IsName(pdfName_Image))
                VisitImage(x);
        }
    }
    const PDFObj shadings = resources.GetDictEntry(pdfName_Shading);
    if (shadings.GetKind() == pdfDict)
        for (int i = shadings.FirstDictIndex(); shadings.IsDictIndex(i); i = shadings.NextDictIndex(i))
            mShadings.Add(shadings.GetDictValue(i));
    const PDFObj patterns = resources.GetDictEntry(pdfName_Pattern);
    if (patterns.GetKind() == pdfDict) {
        for (int i = patterns.FirstDictIndex(); patterns.IsDictIndex(i); i = patterns.NextDictIndex(i)) {
            const PDFObj p = patterns.GetDictValue(i);
            const PDFObj type = p.GetDictEntry(pdfName_PatternType);
            // PatternType 1 with PaintType 1 is a coloured tiling pattern, which sets colours from
            // its own resources. Its dictionary is listed so that CollectColorSpaces reads the
            // spaces in it.
            if (type.IsInt(1) && p.GetDictEntry(pdfName_PaintType).IsInt(1)) {
                PDFObj r = p.GetDictEntry(pdfName_Resources);
                if (r.GetKind() == pdfDict && mResourceDicts.Find(r) < 0)
                    mResourceDicts.Add(r.IsRef() ? r : r.Duplicate(false, false));
            } else if (type.IsInt(2)) {
                // A shading pattern (PatternType 2) brings its shading and graphics state along
                // directly, outside the Shading and ExtGState resources, so both are picked up
                // here.
                const PDFObj shading = p.GetDictEntry(pdfName_Shading);
                if (!shading.IsNull())
                    mShadings.Add(shading);
                const PDFObj state = p.GetDictEntry(pdfName_ExtGState);
                if (state.GetKind() == pdfDict)
                    VisitExtGState(state);
            }
        }
    }
    const PDFObj states = resources.GetDictEntry(pdfName_ExtGState);
    if (states.GetKind() == pdfDict)
        for (int i = states.FirstDictIndex(); states.IsDictIndex(i); i = states.NextDictIndex(i))
            VisitExtGState(states.GetDictValue(i));
}

void PDFInfo::VisitForm(const PDFObj& form)
{
    // Add returning false means the form was met before, and its contents are already walked or
    // being walked further up the call chain.
    if (form.IsNull() || !mForms.Add(form))
        return;
    // Forms are recorded before they are walked, so forms using each other end; the depth
    // bound covers long chains of distinct forms.
    if (mFormDepth >= kMaxFormDepth)
        MV_PDF_RAISE(pdfErrInvalidData, "Forms nested too deep");
    ++mFormDepth;
    // The counter is a member, not a parameter, because the recursion passes through ScanResources
    // and VisitExtGState. It has to be restored on a raise too, or the levels left behind would
    // count against later forms.
    try {
        VisitGroup(form.GetDictEntry(pdfName_Group));
        ScanResources(form);
    } catch (...) {
        --mFormDepth;
        throw;
    }
    --mFormDepth;
}

void PDFInfo::VisitGroup(const PDFObj& group)
{
    if (group.IsNull() || !mGroups.Add(group))
        return;
    // Group spaces go to a list of their own and not into the inventory, so by themselves they
    // give no usage flags and no spot names.
    const PDFObj cs = group.GetDictEntry(pdfName_CS);
    if (!cs.IsNull())
        mGroupColorSpaces.Add(cs);
}

void PDFInfo::VisitImage(const PDFObj& image)
{
    // Soft masks of soft masks are followed in a loop, not by recursion.
    PDFObj current = image;
    // Only references are recorded. Add returns false for an image already seen, which also ends a
    // chain of masks that leads back to itself.
    while (current.IsRef() && mImages.Add(current)) {
        const PDFObj mask = current.GetDictEntry(pdfName_SMask);
        if (mask.GetKind() != pdfStream || !mask.GetDictEntry(pdfName_Subtype).IsName(pdfName_Image))
            break;
        current = mask;
    }
}

void PDFInfo::VisitExtGState(const PDFObj& state)
{
    if (state.IsNull() || !mExtGStates.Add(state))
        return;
    const PDFObj mask = state.GetDictEntry(pdfName_SMask);
    // The SMask of a graphics state may also be the name None, which leaves nothing to visit.
    if (mask.GetKind() != pdfDict)
        return;
    const PDFObj subtype = mask.GetDictEntry(pdfName_Subtype);
    if (subtype.IsName(pdfName_Image))
        VisitImage(mask);
    else if (subtype.IsName(pdfName_Form))
        VisitForm(mask);
    // In a soft-mask dictionary the entry G holds the transparency group drawn as the mask,
    // normally a form. Walking it brings colour spaces used only inside masks into the inventory.
    const PDFObj g = mask.GetDictEntry(pdfName_G);
    const PDFObj gType = g.GetDictEntry(pdfName_Subtype);
    if (gType.IsName(pdfName_Image))
        VisitImage(g);
    else if (gType.IsName(pdfName_Form))
        VisitForm(g);
}

void PDFInfo::AddColorSpace(const PDFObj& cs, int32_t flag)
{
    if (cs.IsNull())
        return;
    // mColorSpaceUsage runs parallel to mColorSpaces: index i in one belongs to index i in the
    // other, so spaces must be added through this method alone. A space met in resources (2) and
    // then on an image (1) keeps one entry with usage 3.
    const int at = mColorSpaces.Find(cs);
    if (at >= 0) {
        mColorSpaceUsage[at] |= flag;
        return;
    }
    mColorSpaces.Add(cs);
    mColorSpaceUsage.Append(flag);
}

void PDFInfo::CollectColorSpaces()
{
    for (int r = 0; r < mResourceDicts.GetCount(); ++r) {
        const PDFObj spaces = mResourceDicts.At(r).GetDictEntry(pdfName_ColorSpace);
        if (spaces.GetKind() != pdfDict)
            continue;
        for (int i = spaces.FirstDictIndex(); spaces.IsDictIndex(i); i = spaces.NextDictIndex(i)) {
            // Entries under these two keys are not taken as colour spaces.
            const PDFName key = spaces.GetDictKey(i);
            if (key != pdfName__Mv_VALUES && key != pdfName__Mv_MAP)
                AddColorSpace(spaces.GetDictValue(i), CSUsageResources);
        }
    }
    for (int i = 0; i < mImages.GetCount(); ++i) {
        const PDFObj image = mImages.At(i);
        PDFObj cs = image.GetDictEntry(pdfName_ColorSpace);
        // CS is the short form of the ColorSpace key. An image with neither, such as a stencil
        // mask, passes a null value on, which AddColorSpace ignores.
        if (cs.IsNull())
            cs = image.GetDictEntry(pdfName_CS);
        AddColorSpace(cs, CSUsageImage);
    }
    for (int i = 0; i < mShadings.GetCount(); ++i) {
        const PDFObj shading = mShadings.At(i);
        // The walk adds shadings without looking at their kind, so it is checked here before the
        // entry is read.
        const PDFObjKind kind = shading.GetKind();
        if (kind == pdfDict || kind == pdfStream)
            AddColorSpace(shading.GetDictEntry(pdfName_ColorSpace), CSUsageShading);
    }
    // Counting down from the size at the start keeps bases appended during the loop out of it. The
    // base inherits its user's flags: an Indexed space used by an image (1) gives its base 1 | 8 =
    // 9, merged into the base's entry if it is already listed.
    for (int m = mColorSpaces.GetCount() - 1; m >= 0; --m) {
        // A copy is taken, not the reference At returns, because AddColorSpace may grow the list
        // while the value is in use.
        const PDFObj cs = mColorSpaces.At(m);
        if (IsArrayOf(cs, pdfName_Indexed, 2)) {
            const PDFObj base = cs.GetArrayItem(1);
            if (!base.IsNull())
                AddColorSpace(base, mColorSpaceUsage[m] | CSUsageIndexedBase);
        }
    }
}

void PDFInfo::CollectSpotColorNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < mColorSpaces.GetCount(); ++i) {
        const PDFObj cs = mColorSpaces.At(i);
        // Indexed spaces need no case here, since CollectColorSpaces has already listed their
        // bases as entries of their own.
        if (!IsArrayOf(cs, pdfName_Separation, 2) && !IsArrayOf(cs, pdfName_DeviceN, 2))
            continue;
        const MvChannelNames colorants = ColorantNames(cs);
        for (int k = 0; k < colorants.GetCount(); ++k) {
            const MvString name = colorants.GetName(k);
            const std::string text = name.c_str();
            if (IsProcessName(name) || std::find(names.begin(), names.end(), text) != names.end())
                continue;
            names.push_back(text);
        }
    }
    // Ascending unsigned byte order: upper case before lower case.
    std::sort(names.begin(), names.end());
    MvArray<MvString> sorted;
    for (const std::string& n : names)
        sorted.Append(MvString(n.c_str()));
    mSpotColorNames = MvChannelNames();
    mSpotColorNames.SetNames(sorted);
    mSpotColorNames.SetColorType(0);
}

void PDFInfo::CollectDeviceNColorants()
{
    mColorantSpaces.Clear();
    for (int i = 0; i < mColorSpaces.GetCount(); ++i) {
        const PDFObj cs = mColorSpaces.At(i);
        if (PDFTools::GetColorSpaceFamily(cs, false) != pdfName_DeviceN)
            continue;
        // A DeviceN array holds family, names, alternate space and tint transform; the attributes
        // dictionary is an optional fifth item, so an array of 4 has no Colorants.
        if (cs.GetArraySize() <= 4)
            continue;
        const PDFObj colorants = cs.GetArrayItem(4).GetDictEntry(pdfName_Colorants);
        if (colorants.GetKind() != pdfDict)
            continue;
        for (int k = colorants.FirstDictIndex(); colorants.IsDictIndex(k); k = colorants.NextDictIndex(k))
            mColorantSpaces.Add(colorants.GetDictValue(k));
    }
}

// The method is const but fills mutable caches, which is why even plain lookups must stay on one
// thread. The returned reference holds until a Collect marks the set stale and it is rebuilt.
const std::vector<PDFInfo::NamedSpace>& PDFInfo::NamedSpaces(NamedSpaceSet set) const
{
    std::vector<NamedSpace>& spaces = mNamedSpaces[set];
    if (mNamedSpacesBuilt[set])
        return spaces;
    spaces.clear();
    if (set == kColorantSpaces) {
        for (int i = 0; i < mColorantSpaces.GetCount(); ++i)
            spaces.push_back({mColorantSpaces.At(i), ColorantNames(mColorantSpaces.At(i))});
    } else {
        const PDFName family = set == kSeparationSpaces ? pdfName_Separation : pdfName_DeviceN;
        for (int i = 0; i < mColorSpaces.GetCount(); ++i) {
            const PDFObj cs = mColorSpaces.At(i);
            if (cs.GetKind() == pdfArray && PDFTools::GetColorSpaceFamily(cs, false) == family)
                spaces.push_back({cs, ColorantNames(cs)});
        }
    }
    // The flag is set last: if reading names raises midway, the set stays unbuilt, and the next
    // call clears the partial list and starts again.
    mNamedSpacesBuilt[set] = true;
    return spaces;
}

MvVector PDFInfo::GetColorantValue(const MvString& name, int colorType, int search, bool strict) const
{
    std::vector<PDFObj> candidates;
    // Candidates are queued in order of preference, since the first one wins by default: Colorants
    // entries, Separation spaces, DeviceN spaces with a single colorant, then all DeviceN spaces.
    // The last pass queues single-colorant spaces a second time, which does not change which match
    // comes first.
    auto inventory = [&](NamedSpaceSet set, bool oneColorant) {
        for (const NamedSpace& space : NamedSpaces(set))
            if ((!oneColorant || space.names.GetCount() == 1) && space.names.HasName(name))
                candidates.push_back(space.cs);
    };
    if (search & SearchColorants)
        inventory(kColorantSpaces, false);
    if (search & SearchSeparation)
        inventory(kSeparationSpaces, false);
    if (search & SearchDeviceN) {
        inventory(kDeviceNSpaces, true);
        inventory(kDeviceNSpaces, false);
    }
    if (candidates.empty()) {
        if (strict)
            MV_RAISE_AT(NotFound, "No colour space holds the colorant " + name, PDFErrorAt::kInfoFile,
                PDFErrorAt::kStrictColorant);
        return MvVector();
    }
    PDFObj chosen = candidates.front();
    if (colorType != 0) {
        for (const PDFObj& c : candidates) {
            // Item 2 of a Separation or DeviceN array is the alternate space, which the tint
            // transform delivers. The first candidate of the wanted type is taken; if none has it,
            // the front one stays.
            if (PDFTools::GetColorType(c.GetArrayItem(2), 0) == colorType) {
                chosen = c;
                break;
            }
        }
    }
    // The index must be the colorant's position in the chosen space: Gold in a DeviceN of Cyan,
    // Black, Gold has index 2.
    const MvChannelNames names = ColorantNames(chosen);
    const MvVector tint = MvColors::GetPrimaryColor(names.GetColorType(), names.FindName(name));
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(PDFTools::CreateTintTrafo(chosen));
    return chain->Apply(tint);
}

// Two sources are merged: first the hints of PDF/X output intents, then, if those name fewer
// colours than there are spot colours, the hints of DeviceN spaces. Spot colours named by no hint
// are left out of the result.
void PDFInfo::CollectPrintingOrder()
{
    mPrintingOrder = MvChannelNames();
    const PDFObj catalog = mDocument->GetRoot();
    if (catalog.GetKind() == pdfDict) {
        const PDFObj intents = catalog.GetDictEntry(pdfName_OutputIntents);
        if (intents.GetKind() == pdfArray) {
            for (int i = 0; i < intents.GetArraySize(); ++i) {
                const PDFObj intent = intents.GetArrayItem(i);
                if (intent.GetKind() != pdfDict || !intent.GetDictEntry(pdfName_Type).IsName(pdfName_OutputIntent)
                    || !intent.GetDictEntry(pdfName_S).IsName(pdfName_GTS_PDFX))
                    continue;
                const PDFObj hints = intent.GetDictEntry(pdfName_MixingHints);
                if (hints.GetKind() != pdfDict)
                    continue;
                const PDFObj order = hints.GetDictEntry(pdfName_PrintingOrder);
                if (order.GetKind() != pdfArray)
                    continue;
                const MvChannelNames names = ReadNameList(order);
                // The first appearance fixes a name's place: intents with A, B and then B, C give
                // A, B, C.
                for (int k = 0; k < names.GetCount(); ++k)
                    if (!mPrintingOrder.HasName(names.GetName(k)))
                        mPrintingOrder.AddName(names.GetName(k));
            }
        }
    }
    if (mPrintingOrder.GetCount() >= mSpotColorNames.GetCount())
        return;
    std::vector<MvChannelNames> orders;
    for (int i = 0; i < mColorSpaces.GetCount(); ++i) {
        PDFObj cs = mColorSpaces.At(i);
        if (IsArrayOf(cs, pdfName_Indexed, 2))
            cs = cs.GetArrayItem(1);
        // MixingHints sit in the attributes dictionary, so only five-item DeviceN arrays can carry
        // them.
        if (cs.GetKind() != pdfArray || cs.GetArraySize() != 5 || !cs.GetArrayItem(0).IsName(pdfName_DeviceN))
            continue;
        const PDFObj attributes = cs.GetArrayItem(4);
        if (attributes.GetKind() != pdfDict)
            continue;
        const PDFObj hints = attributes.GetDictEntry(pdfName_MixingHints);
        if (hints.GetKind() != pdfDict)
            continue;
        const PDFObj order = hints.GetDictEntry(pdfName_PrintingOrder);
        if (order.GetKind() == pdfArray)
            orders.push_back(ReadNameList(order));
    }
    MvChannelNames all;
    for (const MvChannelNames& o : orders)
        all.AddNames(o);
    MvChannelNames remaining;
    for (int i = 0; i < mSpotColorNames.GetCount(); ++i)
        remaining.AddName(mSpotColorNames.GetName(i));
    remaining.RemoveNames(mPrintingOrder);
    // Each order is cut down to spot colours, or a process ink would block the merge: in Cyan,
    // Gold the name Gold stands at 1 and reaches the front only once Cyan is gone.
    for (MvChannelNames& o : orders)
        o.RetainNames(mSpotColorNames);
    // Only names that some order mentions stay in play. With spots A, B, C, D, A already placed,
    // and orders naming B and C, the list is B, C and D is dropped.
    remaining.RetainNames(all);
    for (const MvChannelNames& o : orders) {
        // One order that covers every remaining name settles the sequence by itself, so no merge
        // is needed.
        if (o.ContainsAll(remaining)) {
            mPrintingOrder.AddNames(o);
            return;
        }
    }
    // A topological merge: a name goes next when no order still holds a name before it.
    while (remaining.GetCount() > 0) {
        // Index 0 is the fallback when the orders contradict each other. With A, B and B, C and C,
        // A every name is blocked, so A is taken, which frees B and then C. Without it the loop
        // would never end.
        int pick = 0;
        for (int r = 0; r < remaining.GetCount(); ++r) {
            const MvString candidate = remaining.GetName(r);
            bool first = true;
            // Position 0 means at the front and a negative one means not in this order; neither
            // blocks. With orders C, A and A, B the names A and B both stand at 1, so C goes
            // first, then A, then B.
            for (const MvChannelNames& o : orders)
                if (o.FindName(candidate) > 0)
                    first = false;
            if (first) {
                pick = r;
                break;
            }
        }
        const MvString name = remaining.GetName(pick);
        mPrintingOrder.AddName(name);
        // Taking the name out of every order moves its successors forward, which is what unblocks
        // them in the next round.
        for (MvChannelNames& o : orders) {
            const int at = o.FindName(name);
            if (at >= 0)
                o.RemoveName(at);
        }
        remaining.RemoveName(pick);
    }
}

void PDFInfo::CollectSpectralData()
{
    const PDFObj catalog = mDocument->GetRoot();
    if (catalog.GetKind() != pdfDict)
        return;
    const PDFObj intents = catalog.GetDictEntry(pdfName_OutputIntents);
    if (intents.IsNull())
        return;
    const int count = intents.GetArraySize();
    for (int i = 0; i < count; ++i) {
        const PDFObj data = intents.GetArrayItem(i).GetDictEntry(pdfName_SpectralData);
        if (data.IsNull())
            continue;
        for (int k = data.FirstDictIndex(); data.IsDictIndex(k); k = data.NextDictIndex(k)) {
            MvObjectPtr<MvStream> stream;
            // Adopt takes over the opened stream, so it is released at the end of each pass and
            // also when a raise leaves the loop.
            stream.Adopt(data.GetDictValue(k).OpenStreamData(1, 0));
            if (!stream)
                MV_RAISE(PtrInvalid, "SpectralData entry without data");
            MvObjectPtr<MvBuffer> buffer;
            // The cap is 64 << 20 = 67108864 bytes and applies to each stream separately, not to
            // their sum.
            buffer.Adopt(PDFTools::ReadCapped(stream.Get(), kMaxSpectralData));
            // Name and text are stored only after the read has succeeded, so a stream that raises
            // leaves neither behind.
            mSpectralDataNames.AddName(MvString(data.GetDictKey(k)));
            mSpectralData.Append(buffer->GetString());
        }
    }
}

void PDFInfo::CollectOptionalContent()
{
    const PDFObj catalog = mDocument->GetRoot();
    if (catalog.GetKind() != pdfDict)
        return;
    const PDFObj properties = catalog.GetDictEntry(pdfName_OCProperties);
    if (properties.IsNull())
        return;
    const PDFObj groups = properties.GetDictEntry(pdfName_OCGs);
    if (groups.IsNull())
        return;
    const int count = groups.GetArraySize();
    // Groups are kept in the order of the OCGs array, and a group listed twice appears twice.
    for (int i = 0; i < count; ++i)
        mOptionalContentGroups.Append(groups.GetArrayItem(i));
}

void PDFInfo::CollectOutputProfile()
{
    MvICCProfileRef profileRef;
    PDFTools::GetOutputIntentProfile(mDocument.Get(), profileRef);
    // Without an output profile both members stay as they were, so GetOutputProfile returns null
    // after a first Collect and the channel list is empty.
    if (!profileRef.HasProfile())
        return;
    mOutputProfile.Adopt(profileRef.GetProfile());
    if (mOutputProfile)
        mOutputProfileChannels = GetColorantNames(*mOutputProfile, false, false);
}
