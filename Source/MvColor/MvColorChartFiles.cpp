/*
 * Rejects every chart file by raising UndefProc with its path.
 */
#include "MvColor/MvColorCharts.h"

#include "MvCore/MvError.h"

void MvColorChart::ReadFile(const MvFileSpec& file)
{
    MV_RAISE(UndefProc, MvString::Format("%s: chart files cannot be read yet", file.GetPath().c_str()));
}
