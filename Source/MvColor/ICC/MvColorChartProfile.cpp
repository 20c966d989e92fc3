// Charts as ICC profiles: named-colour profiles both ways, and the characterization data
// of the other profile classes; the CxF document a profile carries. The profiles build on
// the charts and the CxF documents, so these parts of both live here, beside the profiles.
#include "MvColor/Charts/MvColorCharts.h"

#include "MvColor/ChartFiles/MvColorDataCache.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvCore/MvError.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

// Moves colour charts into and out of ICC profiles and takes the CxF document out of one. Reading
// branches on the device class: a named-colour profile fills the chart from its tags, while
// another class yields up to two matrices of characterization data, with the data cache as the
// fallback when both are empty. Writing produces a named-colour profile whose sequence tag carries
// the reference name, the same tag the named-colour branch reads it from. The CxF reader shares
// only the loading of the profile and passes the text on to ReadText.
constexpr int kWholeProfile = 2;
constexpr uint32_t kClassNamedColor = MV_FOURCC('n', 'm', 'c', 'l');
constexpr uint32_t kClassMonitor = MV_FOURCC('m', 'n', 't', 'r');
constexpr uint32_t kClassPrinter = MV_FOURCC('p', 'r', 't', 'r');
constexpr uint32_t kClassColorSpace = MV_FOURCC('s', 'p', 'a', 'c');
constexpr uint32_t kSigNamedColor = MV_FOURCC('n', 'c', 'l', '2');
constexpr uint32_t kSigPsid = MV_FOURCC('p', 's', 'i', 'd');

// The characterization data of the flags; a failure leaves it empty.
MvMatrix TargetData(MvICCProfileBasic& profile, int flags, MvColorChartInfo* info)
{
    // The reader calls this once for device and once for measured values, so a failure of one must
    // not keep the other from being read. Only MvError is absorbed.
    try {
        return ReadProfileTargetData(profile, flags, info);
    } catch (const MvError&) {
        return MvMatrix();
    }
}

}  // namespace

void MvColorChart::ReadICCProfile(const MvFileSpec& file)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(file, kWholeProfile);
    if (profile->GetDeviceClass() == kClassNamedColor) {
        // The cast gives null for a missing tag and for a tag of another type alike; either way
        // the sequence tag below is still tried.
        if (auto* named = dynamic_cast<MvNamedColor2TypeTag*>(profile->GetTag(kSigNamedColor, true)))
            named->ToColorChart(*this);
        auto* sequence = dynamic_cast<MvICCSequenceIdentifierTag*>(profile->GetTag(kSigPsid, true));
        // The last entry names the reference: of three entries, index 2. WriteICCProfile stores a
        // single one, which comes back from index 0.
        if (sequence && sequence->GetEntryCount() > 0)
            SetKeyword(MvChartKey::ReferenceProfile,
                MLUCToString(*sequence->GetEntryDescription(sequence->GetEntryCount() - 1)));
        return;
    }
    MvColorChartInfo header;
    const MvMatrix device = TargetData(*profile, kMvTargetTrg2First, &header);
    const MvMatrix measured = TargetData(*profile, kMvTargetTrg2First | kMvTargetCIEData, nullptr);
    // Merged before the keyword is set, so that a reference in the header cannot displace the file
    // name.
    mInfo.Merge(header);
    const uint32_t deviceClass = profile->GetDeviceClass();
    if (deviceClass == kClassMonitor || deviceClass == kClassPrinter || deviceClass == kClassColorSpace)
        SetKeyword(MvChartKey::ReferenceProfile, file.GetFileName());
    if (device.GetCols() == 0 && measured.GetCols() == 0) {
        // A failure here is no error for the caller: the chart keeps the merged header and its
        // data sets stay unreplaced.
        try {
            MvColorDataHandle handle;
            handle.LoadFile(file);
            SetDataSets(handle.GetDataSetAt(0, mInfo, 0));
        } catch (const MvError&) {
        }
        return;
    }
    if (device.GetCols() > 0)
        AddDataSet(NormalizeReflectance(device), kMvDataSetReplaceType);
    if (measured.GetCols() > 0)
        AddDataSet(NormalizeReflectance(measured), kMvDataSetReplaceType);
    // Comes last because both data sets have to be in place.
    DeriveChannelNames();
}

void MvColorChart::WriteICCProfile(const MvFileSpec& file) const
{
    MvObjectPtr<MvICCProfileAuto> profile;
    profile.Adopt(new MvICCProfileAuto);
    const MvString reference = mInfo.GetKeyword(MvChartKey::ReferenceProfile);
    const MvString copyright
        = GetGlobalString(kMvGlobalProfileCopyright.name, kMvGlobalProfileCopyright.defaultValue, true);
    const MvString creator = GetGlobalString(kMvGlobalProfileCreator.name, kMvGlobalProfileCreator.defaultValue, true);
    MakeNamedColorProfile(*profile, *this);
    profile->SetCopyright(copyright);
    profile->GetHeader().creator = creator.ToSignature();
    profile->SetDescription(file.GetFileName());
    if (!reference.IsEmpty()) {
        MvObjectPtr<MvICCSequenceIdentifierTag> sequence;
        sequence.Adopt(new MvICCSequenceIdentifierTag(kSigPsid));
        sequence->SetType(kSigPsid);
        sequence->Clear();
        sequence->AddEntry(reference);
        profile->AddTag(sequence.Get(), false);
    }
    profile->WriteFile(file, 0, true);
}

int MvCxFReader::ReadProfileFile(const MvFileSpec& file)
{
    Reset();
    mFileSpec = file;
    // The document a profile carries; reading it empties the file path again.
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(file, kWholeProfile);
    const MvString text = GetEmbeddedCxFText(*profile);
    if (text.IsEmpty()) {
        // The code is stored as well as returned, and ReadText is not reached. Errors in reading
        // the profile itself are not caught here.
        mErrorCode = MvCxFError::ProfileWithoutCxF;
        return mErrorCode;
    }
    return ReadText(text, nullptr);
}
