#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "MvColor/Science/MvChannelNames.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvVector.h"
#include "MvPDF/PDFObj.h"

class MvICCProfile;
class PDFDoc;

// Where a colour space of the inventory was met (flags, combined).
constexpr int32_t CSUsageImage = 1;        // "ColorSpace" or "CS" of an image XObject
constexpr int32_t CSUsageResources = 2;    // a value of a "ColorSpace" resource dictionary
constexpr int32_t CSUsageShading = 4;      // "ColorSpace" of a shading
constexpr int32_t CSUsageIndexedBase = 8;  // the base of an Indexed space of the inventory

// Candidates of PDFInfo::GetColorantValue (flags, combined).
constexpr int SearchColorants = 1;   // the spaces of DeviceN "Colorants" dictionaries
constexpr int SearchSeparation = 2;  // the Separation spaces of the inventory
constexpr int SearchDeviceN = 4;     // the DeviceN spaces of the inventory

// A list of PDF values, each at most once. Two values are the same when they have the
// same kind and payload: references by object number, composite values by body, names
// by interned text, numbers by value; a number never equals a reference. Membership is
// a hash lookup, so long lists stay fast; the order is the order of first appearance.
class MV_EXPORT PDFObjList {
public:
    int Find(const PDFObj& value) const;
    // False when the value was there already.
    bool Add(const PDFObj& value);
    void Clear();
    int GetCount() const { return mValues.GetSize(); }
    const PDFObj& At(int i) const { return mValues.At(i); }
    const MvArray<PDFObj>& GetValues() const { return mValues; }

private:
    struct Key {
        int32_t kind;
        uint64_t payload;
        bool operator==(const Key& o) const { return kind == o.kind && payload == o.payload; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.payload * 31 + uint64_t(k.kind)); }
    };
    static Key KeyOf(const PDFObj& value);

    MvArray<PDFObj> mValues;
    std::unordered_set<Key, KeyHash> mKeys;
};

// The inspector of one open document: pages, the forms, images, shadings, graphics
// states and transparency groups their resources reach, the inventory of colour spaces
// with their usage, the spot colours, DeviceN colorant spaces, printing order, spectral
// data, optional content groups and the output-intent profile. Filled by one Collect,
// then only read; one thread at a time.
class MV_EXPORT PDFInfo : public MvObject {
public:
    PDFInfo();
    ~PDFInfo() override;
    PDFInfo(const PDFInfo&) = delete;
    PDFInfo& operator=(const PDFInfo&) = delete;

    // Inspects the document (MvErr::ArgErr without one; pdfErrNoKey when it is encrypted
    // without an accepted key). adopt takes over the caller's reference.
    void Collect(PDFDoc* document, bool adopt);

    const MvChannelNames& GetSpotColorNames() const { return mSpotColorNames; }
    // The colour of a colorant at full tint through the tint transform of the chosen
    // space (see the search flags); the requested colour type only steers the choice.
    // No space of that name: an empty vector, or MvErr::NotFound with strict.
    MvVector GetColorantValue(const MvString& name, int colorType, int search, bool strict) const;

    PDFDoc* GetDocument() const { return mDocument.Get(); }
    const MvArray<PDFObj>& GetPages() const { return mPages; }
    const PDFObjList& GetForms() const { return mForms; }
    const PDFObjList& GetImages() const { return mImages; }
    const PDFObjList& GetShadings() const { return mShadings; }
    const PDFObjList& GetResourceDicts() const { return mResourceDicts; }
    const PDFObjList& GetColorSpaces() const { return mColorSpaces; }
    const MvArray<int32_t>& GetColorSpaceUsage() const { return mColorSpaceUsage; }
    const PDFObjList& GetColorantSpaces() const { return mColorantSpaces; }
    const PDFObjList& GetExtGStates() const { return mExtGStates; }
    const PDFObjList& GetGroups() const { return mGroups; }
    const PDFObjList& GetGroupColorSpaces() const { return mGroupColorSpaces; }
    const MvChannelNames& GetPrintingOrder() const { return mPrintingOrder; }
    const MvChannelNames& GetSpectralDataNames() const { return mSpectralDataNames; }
    const MvArray<MvString>& GetSpectralData() const { return mSpectralData; }
    MvICCProfile* GetOutputProfile() const { return mOutputProfile.Get(); }
    const MvChannelNames& GetOutputProfileChannels() const { return mOutputProfileChannels; }
    const MvArray<PDFObj>& GetOptionalContentGroups() const { return mOptionalContentGroups; }

private:
    void ScanResources(const PDFObj& owner);
    void VisitForm(const PDFObj& form);
    void VisitGroup(const PDFObj& group);
    void VisitImage(const PDFObj& image);
    void VisitExtGState(const PDFObj& state);
    void AddColorSpace(const PDFObj& cs, int32_t flag);
    void CollectColorSpaces();
    void CollectSpotColorNames();
    void CollectDeviceNColorants();
    void CollectPrintingOrder();
    void CollectSpectralData();
    void CollectOptionalContent();
    void CollectOutputProfile();
    // The spaces GetColorantValue searches with their colorant names, built on first use.
    struct NamedSpace {
        PDFObj cs;
        MvChannelNames names;
    };
    enum NamedSpaceSet { kColorantSpaces, kSeparationSpaces, kDeviceNSpaces, kNamedSpaceSets };
    const std::vector<NamedSpace>& NamedSpaces(NamedSpaceSet set) const;

    MvObjectPtr<PDFDoc> mDocument;
    MvArray<PDFObj> mPages;
    PDFObjList mForms;
    PDFObjList mImages;
    PDFObjList mShadings;
    PDFObjList mResourceDicts;
    PDFObjList mColorSpaces;
    PDFObjList mColorantSpaces;
    PDFObjList mExtGStates;
    PDFObjList mGroups;
    PDFObjList mGroupColorSpaces;
    MvChannelNames mSpotColorNames;
    MvChannelNames mPrintingOrder;
    MvChannelNames mSpectralDataNames;
    MvChannelNames mOutputProfileChannels;
    MvArray<MvString> mSpectralData;
    MvArray<int32_t> mColorSpaceUsage;
    MvObjectPtr<MvICCProfile> mOutputProfile;
    MvArray<PDFObj> mOptionalContentGroups;
    int mFormDepth = 0;  // forms inside forms being walked
    mutable std::vector<NamedSpace> mNamedSpaces[kNamedSpaceSets];
    mutable bool mNamedSpacesBuilt[kNamedSpaceSets] = {};
};
