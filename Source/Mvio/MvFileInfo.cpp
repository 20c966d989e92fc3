#include "Mvio/MvFileInfo.h"

MvFileInfo::MvFileInfo(const MvFileSpec& spec) : MvFileSpec(spec) {}

MvFileInfo::MvFileInfo(const MvString& path)
{
    if (!path.IsEmpty())
        SetFileName(path);
}

MvFileInfo::~MvFileInfo() = default;
