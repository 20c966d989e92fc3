#pragma once

#include <cstdint>

#include "MvColor/ICC/MvICCMaxTrafoModule.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"

class MvColorLinearization;
class MvCurveLinearization;
class MvEvaluateTypeTrafo;
class MvGrayTRCTrafo;
class MvICCProfile;
class MvProgress;
class MvRGBXYZMatrixTrafo;
class MvStream;
class MvTrafo;
class MvTrafoList;
class MvXStream;

// The 128-byte ICC profile header with every number in host order.
struct MvICCHeader {
    uint32_t size;
    uint32_t cmm;
    uint32_t version;  // major byte, minor and revision nibbles, two zero bytes
    uint32_t deviceClass;
    uint32_t colorSpace;
    uint32_t pcs;
    uint16_t date[6];  // year, month, day, hour, minute, second
    uint32_t magic;    // "acsp"
    uint32_t platform;
    uint32_t flags;
    uint32_t manufacturer;
    uint32_t model;
    uint32_t attributes[2];  // high word first
    uint32_t intent;
    int32_t illuminant[3];  // s15Fixed16 X, Y, Z
    uint32_t creator;
    uint8_t profileID[16];
    uint8_t reserved[28];
};
static_assert(sizeof(MvICCHeader) == 128, "the ICC header is 128 bytes");

namespace MvICCVersion {
constexpr uint32_t V2 = 0x02400000;
constexpr uint32_t V4 = 0x04200000;
constexpr uint32_t V4Min = 0x04000000;  // from here on texts are mluc
}  // namespace MvICCVersion

// Library colour-type codes and ICC colour-space signatures.
MV_EXPORT int ColorTypeToICCSignature(int code);
MV_EXPORT int ICCSignatureToColorType(int signature);
// 'MCH1'..'MCH9' to '1CLR'..'9CLR', 'MCHA'..'MCHF' to 'ACLR'..'FCLR'; anything else
// (including 'MCH@') unchanged.
MV_EXPORT uint32_t NormalizeMultichannelSpace(uint32_t signature);

// An ICC profile in memory: the header, the tags in insertion order (one reference per
// tag) and the text telling where it was read from. One thread at a time.
class MV_EXPORT MvICCProfileBasic : public MvObject {
    MV_DECLARE_CLASS(MvICCProfileBasic)
public:
    // Header defaults of a new RGB monitor profile dated now; MvErr::UndefProc when the local date
    // cannot be had.
    MvICCProfileBasic();
    ~MvICCProfileBasic() override;
    MvICCProfileBasic(const MvICCProfileBasic&) = delete;
    MvICCProfileBasic& operator=(const MvICCProfileBasic&) = delete;

    // The text of "desc".
    MvString GetName() const override;
    virtual MvICCHeader& GetHeader() { return mHeader; }
    const MvICCHeader& GetHeader() const { return mHeader; }

    // Appends the tag, replacing the first one of the same signature. adopt takes over the
    // caller's reference, else the profile adds one. A null tag does nothing.
    virtual void AddTag(MvICCTag* tag, bool adopt);
    // Borrowed; null when absent or, with checkType, when the type is not valid for it.
    virtual MvICCTag* GetTag(uint32_t signature, bool checkType) const;
    virtual int GetTagCount() const { return mTags.GetSize(); }
    virtual MvICCTag* GetTagAt(int index) const;  // MvErr::IndexError outside the list
    // Text of a text, desc, mluc or csed tag; empty otherwise.
    virtual MvString GetText(uint32_t signature);
    // Sets the text of an existing tag by its type; a missing tag changes nothing here.
    virtual void SetText(uint32_t signature, const MvString& text);
    virtual void RemoveAllTags();
    virtual void RemoveTag(uint32_t signature);
    // inList: removes the tags whose signature is listed; else those not listed.
    virtual void RemoveTags(const MvArray<uint32_t>& signatures, bool inList);

    virtual MvString GetSource() const { return mSource; }
    virtual void SetSource(const MvString& text) { mSource = text; }
    virtual void GetProfileID(uint8_t out[16]) const;
    virtual void SetProfileID(const uint8_t in[16]);
    // Header, tag table and tag dumps, each part on its flag.
    virtual void Dump(MvXStream& stream, bool header, bool table, bool tags);
    virtual MvString GetInfoText() { return MvString(); }

    // Reading and writing. Read starts at the stream position: depth 0 the header, 1 also
    // the tag table (tags without data), 2 also the tag data. Every size, count and offset
    // is checked against the stream before anything is allocated; a failure is MvErr::FormatErr
    // (or 31) and leaves the header as it was and no tags.
    virtual void Read(MvStream& stream, int depth);
    virtual void ReadFile(const MvFileSpec& file, int depth);
    // versionFlags: kICCWriteVersion2 or kICCWriteVersion4 (0 keeps the version); sort
    // orders the tags first. MvErr::MissingICCTagData for tags read without their data.
    virtual void Write(MvStream& stream, int versionFlags, bool sort);
    // Writes the file, then the MD5 profile ID for version 4 (version 2 keeps zeros).
    virtual void WriteFile(const MvFileSpec& file, int versionFlags, bool sort);
    // Version 2.4 or 4.2, with "desc" and "cprt" rewritten to the text types of that version.
    virtual void SetVersion(int versionFlags);
    // The order of ICC.1's tag list for the well-known tags, the others after them.
    virtual void SortTags();
    // Writes every element into buffer and gives each tag its new offset; tags that shared
    // an element and still have the same type and bytes share it again.
    virtual void LayoutTags(MvStream& buffer);
    virtual void ReadTag(MvICCTag* tag, MvStream& stream);
    virtual void WriteTag(MvICCTag* tag, MvStream& stream);
    // Header fields from the lines the header dump writes; absent keys leave a field.
    virtual void SetHeaderFromText(const MvString& text);

    // The colour space and PCS through ColorTypeToICCSignature; the device class as stored.
    uint32_t GetColorSpaceType() const { return uint32_t(ColorTypeToICCSignature(int(mHeader.colorSpace))); }
    uint32_t GetPCSType() const { return uint32_t(ColorTypeToICCSignature(int(mHeader.pcs))); }
    uint32_t GetDeviceClass() const { return mHeader.deviceClass; }

protected:
    MvArray<MvICCTag*>& Tags() { return mTags; }

private:
    MvICCHeader mHeader;
    MvArray<MvICCTag*> mTags;
    MvString mSource;
};

// The profile with typed access to the well-known tags.
class MV_EXPORT MvICCProfile : public MvICCProfileBasic {
    MV_DECLARE_CLASS(MvICCProfile)
public:
    MvICCProfile() = default;

    // A missing tag is made as a "text" tag first.
    void SetText(uint32_t signature, const MvString& text) override;

    // New tags, each replacing one of the same signature.
    virtual void SetTextTag(uint32_t signature, const MvString& text);
    virtual void SetDescription(const MvString& text, uint32_t languageCode = 0);
    virtual void SetCopyright(const MvString& text, uint32_t languageCode = 0);
    // Any CIE colour (Y = 100 for white), stored as XYZ / 100.
    virtual void SetXYZTag(uint32_t signature, const MvVector& color);
    // No value: identity; one value: gamma; more: entries over 0..1.
    virtual void SetCurveTag(uint32_t signature, const MvVector& values);
    // A "data" tag holding the whole file (binary flag 1).
    virtual void SetDataTag(uint32_t signature, const MvFileSpec& file);

    // Colorant XYZ x 100; MvErr::MissingICCTag when one of the three tags is missing.
    virtual void GetPrimaries(MvVector& red, MvVector& green, MvVector& blue);
    // "bkpt" x 100; without it the round-trip black when compute is set, else 0 0 0.
    virtual MvVector GetMediaBlackPoint(bool compute);
    // "wtpt" x 100, D50 without one; with forMonitor a monitor profile always gives D50.
    virtual MvVector GetMediaWhitePoint(bool forMonitor);
    // "lumi" as stored, completed from the media white when its X or Z is not positive.
    virtual MvVector GetLuminance();
    // Black points (MvICCBlackPoint.cpp). PCS black through the inverse transform of
    // inIntent and back through outIntent (XYZ); XYZ 0 0 0 for a non-CIE PCS, an input
    // profile or any error.
    virtual MvVector GetRoundTripBlack(int inIntent, int outIntent);
    // Device values of PCS black, and the largest ink sum when maxInk is given; the colour
    // type's black on any error.
    virtual MvVector GetDeviceBlack(int intent, double* maxInk);
    // Device values of PCS white; the colour type's white on any error.
    virtual MvVector GetDeviceWhite(int intent);
    // The Lab black point of the device black (L* at most 50); neutral drops a* and b*.
    virtual MvVector GetBlackPoint(int intent, MvVector* deviceBlack, bool neutral);
    // The black point black-point compensation scales to, from a quadratic fit to the
    // round trip of a lightness ramp. Errors of the transforms pass through.
    virtual MvVector GetBPCBlackPoint(int intent, MvVector* deviceBlack, bool neutral);
    // The older forms, chosen by the setting "UseOldBPC".
    virtual MvVector GetBlackPointOld(int intent, MvVector* deviceBlack);
    virtual MvVector GetBPCBlackPointOld(int intent, MvVector* deviceBlack);
    // The LUT tag of an intent (20: the header intent), "A2B0"/"B2A0" when it is missing.
    virtual uint32_t GetAToBTagForIntent(int intent);
    virtual uint32_t GetBToATagForIntent(int intent);

    // Transforms from the tags (MvICCProfileTrafo.cpp). Each result carries one reference
    // for the caller; a failing builder releases what it built. Device values are in the
    // ranges of their colour types, PCS colours XYZ with Y = 100 for the media white, or Lab.
    // A new linearization without colour type holding "kTRC".
    virtual MvColorLinearization* GetLinearization();
    // Gray to the PCS (toPCS) or back through "kTRC".
    virtual MvGrayTRCTrafo* CreateGrayTRCTrafo(bool toPCS);
    // Curves "rTRC", "gTRC", "bTRC" and the colorant matrix, both ways; MvErr::MissingICCTag for a
    // missing tag.
    virtual MvTrafoList* CreateRGBMatrixTrafo(int intent);
    virtual MvTrafoList* CreateInverseRGBMatrixTrafo(int intent);
    // The chain of an "mft1", "mft2", "mAB " or "mBA " tag; MvErr::MissingICCTag for another or none.
    // A version 4 perceptual or saturation table has its reference black moved onto zero
    // black on the PCS side.
    virtual MvTrafoList* CreateLutTagTrafo(uint32_t signature);
    // Grid points of a LUT tag's CLUT (the largest of a lutAtoB/lutBtoA); 0 without one.
    virtual int GetLutGridPoints(uint32_t signature);
    // The formula of an "fAB0".."fBA3" tag; null when it has no text. The "fBA" formulas
    // run from the PCS to the device.
    virtual MvEvaluateTypeTrafo* GetFormulaTrafo(uint32_t signature);
    // Device to PCS (CreateTrafo) and PCS to device for intents 0 to 3, 19 and 20 (the
    // header's), bit kICCMarkOutOfGamut marking out-of-gamut colours in the inverse.
    // Version 5 profiles go to the module "MvICCMaxTrafo" (MvErr::CreateObjectErr when none is
    // registered). CreateTrafo gives null for a named-colour profile. Other intents are
    // XYZ gamut-mapping methods (CreateGamutMapped...). A grid code other than kICCNoLink
    // samples the chain into a device link (MvLinkGenericTrafo, Lab on its CIE side) whose
    // grid the profile's own LUT grid may lower; outGrid, when given, receives the code
    // the link was built with (0 for none). Errors: 32 for a missing tag, 35 for no
    // transform.
    virtual MvTrafo* CreateTrafo(int intent, int gridCode, int* outGrid = nullptr);
    virtual MvTrafo* CreateInverseTrafo(int intent, int gridCode, int* outGrid = nullptr);
    // Device to PCS fitted (NewColorInterpolationTrafo with the grid code) to the
    // characterization data of the profile, the measured colours mapped by the intent's
    // XYZ method (not for intent 3) from the media black and paper white to zero and D50.
    // Without data, or when any step fails, CreateTrafo(intent, kICCNoLink). Progress,
    // when given, ends at 1.
    virtual MvTrafo* CreateTrafoFromTargetData(int intent, int gridCode, MvProgress* progress = nullptr);
    // Primaries from the colorants (black point too for intents 17 to 19), both clips on.
    virtual void SetupRGBMatrixTrafo(MvRGBXYZMatrixTrafo& matrix, int intent);
    virtual void GetRGBLinearization(MvColorLinearization& linearization);
    virtual void GetGrayLinearization(MvColorLinearization& linearization);
    // A curve or parametric curve tag into the curve; MvErr::MissingICCTag for another or none.
    virtual void LoadTRC(MvCurveLinearization& curve, uint32_t signature);
    // The intent builders, device to PCS and PCS to device.
    virtual MvTrafo* CreatePerceptualAToBTrafo(int intent);
    virtual MvTrafo* CreatePerceptualBToATrafo(int intent);
    virtual MvTrafo* CreateColorimetricAToBTrafo(int intent);
    virtual MvTrafo* CreateColorimetricBToATrafo(int intent);
    virtual MvTrafo* CreateSaturationAToBTrafo(int intent);
    virtual MvTrafo* CreateSaturationBToATrafo(int intent);
    virtual MvTrafo* CreateAbsoluteAToBTrafo(int intent);
    virtual MvTrafo* CreateAbsoluteBToATrafo(int intent);
    // Any other intent is the method of NewXYZTrafo, applied in the PCS between black and
    // white points the method chooses; a non-CIE PCS takes the perceptual builders.
    virtual MvTrafo* CreateGamutMappedAToBTrafo(int intent);
    virtual MvTrafo* CreateGamutMappedBToATrafo(int intent);

private:
    uint32_t LutTagForIntent(int intent, bool aToB);
    // The device-link step at the end of CreateTrafo (toPCS) and CreateInverseTrafo; takes
    // over the chain's reference.
    MvTrafo* SampleIntoLink(MvTrafo* chain, int intent, int gridCode, int* outGrid, bool toPCS);
    // GetBlackPoint without the switch to the older form, through toPCS (the transform
    // of intent; null: made here).
    MvVector BlackPointThrough(int intent, MvTrafo* toPCS, MvVector* deviceBlack, bool neutral);
    // The formula or LUT tag of a signature pair when present, else null; perceptualBlack
    // off takes a perceptual or saturation table without the version 4 black mapping.
    MvTrafo* CreateTagTrafo(uint32_t formula, uint32_t lut, bool perceptualBlack = true);
    // CreateLutTagTrafo with or without the version 4 perceptual black mapping.
    MvTrafoList* NewLutTagChain(uint32_t signature, bool perceptualBlack);
    // The perceptual builders; perceptualBlack off for a colorimetric request they answer.
    MvTrafo* CreatePerceptualTableTrafo(int intent, bool aToB, bool perceptualBlack);
    MvTrafo* CreateModuleTrafo(int intent, bool aToB);
};

// Intent bit of CreateTrafo and CreateInverseTrafo: mark out-of-gamut colours.
constexpr int kICCMarkOutOfGamut = 0x40;
// The rendering intent codes of CreateTrafo besides 0 to 3.
constexpr int kICCIntentAbsolute = 19;
constexpr int kICCIntentHeader = 20;
// Grid code of CreateTrafo: no device link.
constexpr int kICCNoLink = -3;

// The profile under its own identity: the chart writer's profile of named colours.
class MV_EXPORT MvICCProfileAuto : public MvICCProfile {
public:
    MvICCProfileAuto() = default;
};

// A profile file and the profile read from it on first use.
class MV_EXPORT MvICCProfileRef {
public:
    void SetFileSpec(const MvFileSpec& fileSpec) { mFileSpec = fileSpec; }
    MvFileSpec GetFileSpec() const { return mFileSpec; }
    // adopt takes over the caller's reference.
    void SetProfile(MvICCProfile* profile, bool adopt);
    // A profile is held, or the path names a file.
    bool HasProfile() const;
    // The held profile with a reference for the caller; read at depth 2 on first use (a
    // failed read raises its error and holds nothing).
    MvICCProfile* GetProfile();

private:
    MvFileSpec mFileSpec;
    MvObjectPtr<MvICCProfile> mProfile;
};

// Version flags of Write and SetVersion.
constexpr int kICCWriteVersion2 = 2;
constexpr int kICCWriteVersion4 = 4;
// Tag count limit of the reader.
constexpr uint32_t kICCMaxTags = 1000;

// Called by WriteFile for a file written into the profile folder (GetProfileFolder of the
// system layer, compared case-sensitively). A file there is installed by being there, so the default does
// nothing; tests install their own.
using MvICCInstallHook = void (*)(const MvString& path);
MV_EXPORT MvICCInstallHook SetICCInstallHook(MvICCInstallHook hook);

// MD5 of a whole stream as the ICC profile ID (flags, intent and ID bytes taken as zero)
// and as the plain file digest; either output may be null and is then not computed.
MV_EXPORT void ComputeProfileDigests(MvStream& stream, uint8_t* profileIdDigest, uint8_t* fileDigest);
MV_EXPORT void ComputeFileDigests(const MvFileSpec& file, uint8_t* profileIdDigest, uint8_t* fileDigest);

// The value of a line "key<TAB>value<LF>" of text; false when the key is absent, stands
// at the start, or the value is empty or not ended by a line feed.
MV_EXPORT bool FindTextValue(const MvString& text, const char* key, MvString& out);

// Sum of the h = h * 37 + byte hashes (low 31 bits) of the host-order data of "A2B0"
// and "B2A0": tells profiles with the same conversion tables apart from others. 0 for
// a null profile.
MV_EXPORT int32_t GetProfileContentHash(MvICCProfileBasic* profile);
