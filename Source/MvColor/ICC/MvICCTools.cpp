/*
 * Moves data between ICC profiles and the colour library's own types: channel names, text,
 * matrices, a database, and a chart turned into a named-colour tag. Characterization data takes
 * the longest path: a data tag is looked up, its text is scanned for the colour types it offers,
 * and a shared selection routine picks one of them through a callback that differs between CGATS
 * text and embedded CxF. The functions share no state, so each call works from the profile it is
 * given and returns its result by value or writes it into that profile. Colour conversion builds
 * its transform anew on each call and can scale black in XYZ, after the transform on the way to
 * Lab and before it on the way to device colours.
 */
#include "MvColor/ICC/MvICCTools.h"

#include <algorithm>
#include <cmath>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/Science/MvXYZTrafo.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvTrafo.h"
#include "MvTools/MvModuleMgr.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFilter.h"

namespace {

constexpr uint32_t kSigLink = MV_FOURCC('l', 'i', 'n', 'k');
constexpr uint32_t kSigColorantTable = MV_FOURCC('c', 'l', 'r', 't');
constexpr uint32_t kSigColorantTableOut = MV_FOURCC('c', 'l', 'o', 't');
constexpr uint32_t kSigCxF = MV_FOURCC('C', 'x', 'F', ' ');
constexpr uint32_t kTypeZXML = MV_FOURCC('Z', 'X', 'M', 'L');
constexpr uint32_t kSigInfo = MV_FOURCC('I', 'n', 'f', 'o');
constexpr uint32_t kSigNamedColor = MV_FOURCC('n', 'c', 'l', '2');
constexpr uint32_t kClassNamedColor = MV_FOURCC('n', 'm', 'c', 'l');
// The data tags of ReadProfileTargetData.
constexpr uint32_t kSigTarg = MV_FOURCC('t', 'a', 'r', 'g');
constexpr uint32_t kSigTrg2 = MV_FOURCC('t', 'r', 'g', '2');
constexpr uint32_t kSigDevD = MV_FOURCC('D', 'e', 'v', 'D');
constexpr uint32_t kSigONXD = MV_FOURCC('O', 'N', 'X', 'D');
constexpr uint32_t kSigCIED = MV_FOURCC('C', 'I', 'E', 'D');
constexpr uint32_t kSigONXC = MV_FOURCC('O', 'N', 'X', 'C');

// An embedded CxF document inflates to no more than this.
constexpr int64_t kMaxInflatedCxF = int64_t(64) << 20;

// The tag's bytes as text, without the terminating zeros of a text tag.
MvString TagText(MvICCTag& tag)
{
    const MvICCTagData data = tag.GetData(GetHostByteOrder());
    // The count stops at 0, so a tag of nothing but zeros gives an empty string. Zeros inside the
    // text are kept, since the length is passed on explicitly.
    int32_t length = data.length;
    while (length > 0 && data.bytes[length - 1] == 0)
        --length;
    return MvString(reinterpret_cast<const char*>(data.bytes), size_t(length));
}

// Inflates the zlib stream through the host's "FlateDecode" filter, up to the cap.
MvString Inflate(const uint8_t* bytes, int64_t length)
{
    MvObjectPtr<MvObject> module;
    module.Adopt(MvModuleMgr::Get()->CreateObject("FlateDecode"));
    auto* filter = static_cast<MvFilter*>(module->Cast("MvFilter"));
    if (!filter)
        MV_RAISE(CreateObjectErr, "\"FlateDecode\" is no filter stream");
    MvObjectPtr<MvBuffer> source;
    source.Adopt(new MvBuffer(reinterpret_cast<const char*>(bytes), size_t(length)));
    filter->SetStream(source.Get());
    MvObjectPtr<MvBuffer> out;
    out.Adopt(new MvBuffer());
    // One byte beyond the cap tells a document that is too large.
    filter->CopyTo(out.Get(), kMaxInflatedCxF + 1, 65536);
    // A document of exactly 67108864 bytes passes and one of 67108865 raises.
    if (int64_t(out->GetSize()) > kMaxInflatedCxF)
        MV_RAISE(FormatErr, "the embedded CxF document inflates beyond 64 MB");
    return out->GetString();
}

// Reads the colour type from the CGATS text into result; true when it gave a patch.
bool TryRead(const MvString& text, int type, MvColorChartInfo* chartInfo, MvMatrix& result)
{
    IT8Format2MatrixReader reader(&result, type, chartInfo, false);
    reader.ReadString(text);
    // Success is judged by the columns, one per patch, so text that parses but holds no patch of
    // this type lets SelectData go on to its next candidate.
    return result.GetCols() > 0;
}

// The selection rules over the colour types a data source offers: with CIE data first
// any CIE type (read as the class), then the two wanted types, each exactly and then
// an equivalent one. read(type, readAs) fills result and says whether it got a patch.
template <class Read>
void SelectData(MvICCProfileBasic& profile, int flags, const MvArray<int>& types, Read read)
{
    // For a CMYK profile with a Lab PCS the order is CMYK, then Lab without the flag. With the
    // flag it is the offered CIE types in file order, then Lab, then CMYK.
    const bool cie = (flags & kMvTargetCIEData) != 0;
    if (cie)
        for (int i = 0; i < types.GetSize(); ++i)
            if (MvColors::IsCIEColorType(types[i]) && read(types[i], int(MvColorType::CIEClass)))
                return;
    const int pcs = int(profile.GetPCSType());
    const int space = int(profile.GetColorSpaceType());
    const int wanted[2] = {cie ? pcs : space, cie ? space : pcs};
    for (int want : wanted) {
        // The exact pass runs over the whole list before the equivalent one, so an equivalent type
        // listed earlier does not win over the wanted type itself.
        for (int i = 0; i < types.GetSize(); ++i)
            if (types[i] == want && read(types[i], want))
                return;
        // An equivalent type is read as what it is, not as the wanted type, so the result keeps
        // the type of its data. If no read succeeds either, the function just returns, and the
        // caller sees that from a result without columns.
        for (int i = 0; i < types.GetSize(); ++i)
            if (MvColors::IsSameColorType(types[i], want) && read(types[i], types[i]))
                return;
    }
}

// Returns the first tag present in the order of preference, or null. The flags choose between the
// device pair and the CIE pair of signatures, while 'targ' is a candidate in both cases and comes
// ahead of the pair.
MvICCTag* FindDataTag(MvICCProfileBasic& profile, int flags)
{
    const bool cie = (flags & kMvTargetCIEData) != 0;
    // A 0 in the first slot is skipped by the loop, so 'trg2' is looked for just when its flag is
    // set.
    const uint32_t order[] = {(flags & kMvTargetTrg2First) ? kSigTrg2 : 0u, kSigTarg, cie ? kSigCIED : kSigDevD,
        cie ? kSigONXC : kSigONXD};
    for (uint32_t signature : order)
        if (signature)
            if (MvICCTag* tag = profile.GetTag(signature, true))
                return tag;
    return nullptr;
}

// The data sets of the embedded CxF document's first ColorSpecification, by the same
// selection rules; the chart header of that colorSpec into chartInfo.
void ReadEmbeddedCxFData(MvICCProfileBasic& profile, int flags, MvColorChartInfo* chartInfo, MvMatrix& result)
{
    const MvString text = GetEmbeddedCxFText(profile);
    if (text.IsEmpty())
        return;
    MvCxFReader reader;
    const int code = reader.ReadText(text, nullptr);
    if (code != 0)
        MV_RAISE(FormatErr, MvCxFReader::GetErrorText(code));
    // The specification is chosen before the vectors and the chart header are taken, as both are
    // meant to come from this one.
    reader.SelectColorSpecification(0);
    const MvArray<MvMatrix> sets = reader.GetColorVectors();
    MvArray<int> types;
    // Stays parallel to sets, one type per set, including sets without columns. Those are sorted
    // out in the callback.
    for (int i = 0; i < sets.GetSize(); ++i)
        types.Append(sets[i].GetColorType());
    // The second argument, the type to read as, goes unused: these sets are already parsed and
    // carry their own type, so the first set of the offered type that has patches is taken as it
    // stands.
    SelectData(profile, flags, types, [&](int type, int) {
        for (int i = 0; i < sets.GetSize(); ++i)
            if (sets[i].GetColorType() == type && sets[i].GetCols() > 0) {
                result = sets[i];
                return true;
            }
        return false;
    });
    // Filled even when no set matched, but left alone when the document is missing or fails to
    // parse, because those cases leave the function earlier.
    if (chartInfo)
        *chartInfo = reader.GetChartInfo();
}

}  // namespace

MvChannelNames GetColorantNames(MvICCProfileBasic& profile, bool useLinkOutput, bool throwIfUnknown)
{
    // For a profile that is not a device link the request for output names has no effect, and the
    // names are those of its own colour space.
    const bool linkOutput = useLinkOutput && profile.GetDeviceClass() == kSigLink;
    // A device link keeps its output space in the header field that holds the PCS in other
    // profiles.
    const int space = int(linkOutput ? profile.GetPCSType() : profile.GetColorSpaceType());
    MvChannelNames names;
    switch (space) {
    case MvColorType::CMY:
        names = MvChannelNames("Cyan", "Magenta", "Yellow");
        names.SetColorType(0);
        return names;
    case MvColorType::CMYK:
        names = MvChannelNames("Cyan", "Magenta", "Yellow", "Black");
        names.SetColorType(MvColorType::CMYK);
        return names;
    case MvColorType::Gray:
        names = MvChannelNames(MvString("Black"));
        names.SetColorType(0);
        return names;
    case MvColorType::RGB:
        names = MvChannelNames("RGB_R", "RGB_G", "RGB_B");
        names.SetColorType(MvColorType::RGB);
        return names;
    default:
        break;
    }
    names.SetColorType(0);
    if (MvColors::IsNColorType(space)) {
        // The cast gives null for a missing tag as well as for a tag of another class. The list is
        // then returned empty, even with throwIfUnknown, because the space itself is known.
        auto* table = dynamic_cast<MvColorantTableTag*>(
            profile.GetTag(linkOutput ? kSigColorantTableOut : kSigColorantTable, true));
        if (table)
            for (int i = 0; i < table->GetColorantCount(); ++i)
                names.AddName(table->GetColorantName(i));
        return names;
    }
    if (throwIfUnknown)
        MV_RAISE(WrongDataType, nullptr);
    names.Clear();
    return names;
}

MvString GetEmbeddedCxFText(MvICCProfileBasic& profile)
{
    MvICCTag* tag = profile.GetTag(kSigCxF, true);
    if (!tag)
        return MvString();
    const MvICCTagData data = tag->GetData(GetHostByteOrder());
    // A tag of another type is taken as plain text, at its full length.
    if (tag->GetType() != kTypeZXML)
        return MvString(reinterpret_cast<const char*>(data.bytes), size_t(data.length));
    // A zlib stream with the usual 32 KB window starts with byte 0x78, which is 'x', so whatever
    // precedes it is skipped. The comparison is case-sensitive, so the capital X of a 'ZXML'
    // signature does not end the search.
    int64_t start = 0;
    while (start < data.length && data.bytes[start] != 'x')
        ++start;
    return Inflate(data.bytes + start, data.length - start);
}

MvMatrix ReadProfileTargetData(MvICCProfileBasic& profile, int flags, MvColorChartInfo* chartInfo)
{
    MvMatrix result;
    // The CxF fallback depends on the data tag being absent. A tag that is there but yields no
    // patch gives an empty result and does not lead to the fallback.
    if (MvICCTag* tag = FindDataTag(profile, flags)) {
        const MvString text = TagText(*tag);
        // The first pass over the text collects the colour types on offer. Each attempt in
        // SelectData then parses the same text again for one type.
        IT8FormatInfoReader info;
        info.ReadString(text);
        SelectData(profile, flags, info.GetColorTypes(),
            [&](int, int readAs) { return TryRead(text, readAs, chartInfo, result); });
    } else if (flags & kMvTargetCxFFallback) {
        try {
            ReadEmbeddedCxFData(profile, flags, chartInfo, result);
        } catch (...) {
            // The fallback gives what it got before the failure.
        }
    }
    // Reflectance may be stored as percent or as fractions, and fractions are what is returned.
    // The middle row, one band over all patches, decides: with 36 bands it is row 18, and a
    // maximum of 85 there scales the whole matrix to 0.85, while a maximum of 0.85 leaves it
    // alone.
    if (result.GetColorType() == MvColorType::Reflectance && result.GetCols() > 0) {
        const MvVector middle = result.GetRow(result.GetRows() / 2);
        if (middle.Max() > 5.0)
            result *= 0.01;
    }
    return result;
}

MvDataBase GetInfoDataBase(MvICCProfileBasic& profile)
{
    MvDataBase db;
    if (MvICCTag* tag = profile.GetTag(kSigInfo, true))
        db.Parse(TextToString(*tag));
    return db;
}

void MakeNamedColorProfile(MvICCProfileBasic& profile, const MvColorChart& chart)
{
    // The two sets are used here for their colour types; the colours themselves reach the tag
    // through SetFromChart below.
    const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix cie = chart.GetDataSetByType(MvColorType::CIEClass);
    MvICCHeader& header = profile.GetHeader();
    const int deviceType = MvColors::IsKnownColorType(device.GetColorType()) ? device.GetColorType()
                                                                             : int(MvColorType::CMYK);
    // The PCS is limited to XYZ and Lab, so a chart whose CIE data has another type, or that has
    // none, gets Lab.
    const int pcsType = (cie.GetColorType() == MvColorType::XYZ || cie.GetColorType() == MvColorType::Lab)
        ? cie.GetColorType()
        : int(MvColorType::Lab);
    header.deviceClass = kClassNamedColor;
    header.colorSpace = uint32_t(ICCSignatureToColorType(deviceType));
    header.pcs = uint32_t(ICCSignatureToColorType(pcsType));
    MvObjectPtr<MvNamedColor2TypeTag> tag;
    tag.Adopt(new MvNamedColor2TypeTag(kSigNamedColor));
    // The tag gets the same two types as the header, so that both describe its values alike.
    tag->SetColorSpaces(deviceType, pcsType);
    tag->SetFromChart(chart);
    profile.AddTag(tag.Get(), false);
}

MvMatrix ConvertThroughProfile(
    MvICCProfile& profile, int intent, bool compensateBlack, const MvMatrix& colors)
{
    const int deviceType = ICCSignatureToColorType(int(profile.GetHeader().colorSpace));
    // The type of the colours alone sets the direction. Lab input goes to device colours even when
    // the profile's own colour space is Lab.
    const bool toDevice = colors.GetColorType() == MvColorType::Lab;
    if (!toDevice && deviceType != colors.GetColorType())
        MV_RAISE(WrongDataType, "the colours are not of the profile's colour space");
    MvObjectPtr<MvTrafo> trafo;
    trafo.Adopt(
        toDevice ? profile.CreateInverseTrafo(intent, kICCNoLink) : profile.CreateTrafo(intent, kICCNoLink));
    if (!trafo)
        MV_RAISE(TrafoCreationErr, "the profile has no transform for these colours");
    // Black-point compensation in the PCS: each XYZ channel maps [black, D50 white]
    // linearly onto [zero, D50 white] or back.
    MvObjectPtr<MvXYZTrafo> compensation;
    compensation.Adopt(new MvXYZTrafo);
    // Towards the device zero black is moved up to the profile's black, and towards Lab the
    // profile's black is moved down to zero. With a black of Y = 1 and a white of Y = 100, the
    // second maps 1 to 0, 50.5 to 50 and 100 to 100.
    if (compensateBlack && toDevice)
        compensation->SetDstBlack(profile.GetBPCBlackPoint(intent, nullptr, false));
    else if (compensateBlack)
        compensation->SetSrcBlack(profile.GetBPCBlackPoint(intent, nullptr, false));
    if (!toDevice) {
        const MvMatrix lab = ColorConvert(MvColorType::Lab, trafo->ApplyMatrix(colors));
        if (!compensateBlack)
            return lab;
        // A device colour darker than the detected black point would be scaled below zero
        // light (L* below 0): it is held at black.
        MvMatrix xyz = ColorConvert(MvColorType::XYZ, compensation->ApplyMatrix(lab));
        // An empty matrix has no element (0, 0) to take a reference to.
        if (xyz.GetRows() > 0 && xyz.GetCols() > 0) {
            double* value = &xyz.GetValueRef(0, 0);
            for (int64_t i = 0, n = int64_t(xyz.GetRows()) * xyz.GetCols(); i < n; ++i)
                value[i] = std::max(value[i], 0.0);
        }
        return ColorConvert(MvColorType::Lab, xyz);
    }
    const MvMatrix lab
        = compensateBlack ? ColorConvert(MvColorType::Lab, compensation->ApplyMatrix(colors)) : colors;
    // Type 0 means that the transform names no source type. The colours then go in as Lab,
    // otherwise they are first converted to the type it expects.
    const int pcs = trafo->GetSrcColorType();
    MvMatrix device = trafo->ApplyMatrix(pcs != 0 ? ColorConvert(pcs, lab) : lab);
    // Labels the result with the profile's device type, whatever type the transform left on it.
    device.SetColorType(deviceType);
    return device;
}
