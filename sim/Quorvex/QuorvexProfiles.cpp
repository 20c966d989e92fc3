// The installed profiles for the data view's reference profile: the colour library's
// profile list, and the colours a profile gives the device values of a set.
#include "QuorvexProfiles.h"

#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCProfileList.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"

namespace {
// Relative colorimetric: the profile's colours against its own media white.
constexpr int kCompareIntent = 1;
} // namespace

std::vector<std::string> QvInstalledProfiles(int deviceType)
{
    std::vector<std::string> paths;
    MvProfileListMgr* list = MvProfileListMgr::GetInstance();
    // Packages install their profiles in subfolders of the colour folder, which the list
    // reads only one level deep.
    static const bool withSubfolders = [list] {
        list->AddFolder(MvFileSpec(GetProfileFolder() + "/"));
        list->SetDirty();
        return true;
    }();
    (void)withSubfolders;
    const int count = list->GetProfileCount();
    for (int i = 0; i < count; ++i) {
        if (deviceType != 0 && ICCSignatureToColorType(int(list->GetHeader(i).colorSpace)) != deviceType)
            continue;
        paths.push_back(list->GetFileSpec(i).GetPath().c_str());
    }
    return paths;
}

std::vector<std::string> QvReferenceProfiles(const MvMatrix& device, const std::string& deviceSpace)
{
    std::vector<std::string> entries{std::string(kQvProfileHeading) + " " + deviceSpace};
    for (std::string& path : QvInstalledProfiles(device.GetColorType()))
        entries.push_back(std::move(path));
    return entries;
}

bool QvProfileLab(const std::string& path, const MvMatrix& device, MvMatrix& lab, std::string& error)
{
    try {
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        MvFileSpec file;
        file.SetPath(MvString(path.c_str()));
        profile->ReadFile(file, 2);
        lab = ConvertThroughProfile(*profile, kCompareIntent, false, device);
        return true;
    } catch (const MvError& e) {
        if (e.GetCode() == MvErr::WrongDataType)
            error = "the profile is not for the data set's device colours";
        else if (e.GetCode() == MvErr::TrafoCreationErr)
            error = "the profile has no transform from device colours";
        else
            error = e.GetMessage() ? e.GetMessage() : "the profile cannot be used";
    }
    return false;
}
