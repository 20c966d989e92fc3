// Loading a CxF document into the reader: from a file, from text or from another
// holder, the root and version check, and the parse of the sections in their order.
#include <string>
#include <tinyxml.h>
#include <unordered_set>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvCore/MvError.h"
#include "MvTools/MvProgress.h"

namespace {

// Whole CxF files are read into memory; the holder refuses larger ones as well.
constexpr int64_t kMaxCxFFileBytes = kMvMaxXmlBytes;

} // namespace

int MvCxFReader::ReadFile(const MvFileSpec& file, MvProgress* progress)
{
    if (file.GetFileType() == MvFileType::Profile)
        return ReadProfileFile(file);
    Reset();
    mFileSpec = file;
    mDocument.LoadFile(file.GetPath());
    if (!mDocument.GetRootElement())
        ParseWithoutDoctype(MvReadTextFile(file, kMaxCxFFileBytes).ReplaceLineEnds("\n"));
    if (CheckRoot())
        Parse(progress);
    return mErrorCode;
}

int MvCxFReader::ReadText(const MvString& xml, MvProgress* progress)
{
    Reset();
    mFileSpec = MvFileSpec();
    mDocument.Parse(xml);
    if (!mDocument.GetRootElement())
        ParseWithoutDoctype(xml);
    if (CheckRoot())
        Parse(progress);
    return mErrorCode;
}

int MvCxFReader::ReadDocument(const MvTinyXMLWriter& source, MvProgress* progress)
{
    Reset();
    mFileSpec = MvFileSpec();
    mDocument.CopyDocument(source);
    if (CheckRoot())
        Parse(progress);
    return mErrorCode;
}

void MvCxFReader::ParseWithoutDoctype(MvString text)
{
    // Each pass removes text, so the loop ends.
    while (!mDocument.GetRootElement()) {
        const int start = text.Find("<!DOCTYPE");
        const int end = start >= 0 ? text.Find("]>", start) : -1;
        if (end < 0)
            return;
        text = text.Mid(0, start) + text.Mid(end + 2);
        mDocument.Parse(text);
    }
}

void MvCxFReader::Parse(MvProgress* progress)
{
    MvSubProgress sub(progress, 0.0, 0.1);
    MvProgress* const p = progress ? &sub : nullptr;
    FindSections();
    ReadFileInformation(p);
    sub.SetRangeEnd(0.3);
    ReadColorSpecifications(p);
    ReadSpotInkCharacterisation();
    sub.SetRangeEnd(0.65);
    ReadObjects(p);
    sub.SetRangeEnd(1.0);
    if (p && (!mCustomResourcesNode || mCustomResourcesNode->FirstChildElement()))
        sub.SetProgress(0.1);
    DropUnusedSpecifications();
}

void MvCxFReader::DropUnusedSpecifications()
{
    // The descriptors that values refer to, collected once: one pass over the values
    // instead of one per ColorSpecification.
    std::unordered_set<std::string> used;
    const auto add = [&used](const MvArray<MvCxFColorValue>& values) {
        for (const MvCxFColorValue& v : values)
            used.emplace(v.specDescriptor.c_str(), size_t(v.specDescriptor.GetLength()));
    };
    for (const MvCxFObject& object : mObjects) {
        add(object.colorValues);
        add(object.deviceColorValues);
    }
    MvArray<MvCxFSpecRecord>& records = mSpecTable.specRecords;
    for (int i = 0; i < records.GetSize();) {
        const MvString& d = records[i].descriptor;
        if (used.count(std::string(d.c_str(), size_t(d.GetLength())))) {
            ++i;
            continue;
        }
        records.RemoveAt(i);
        --mSpecTable.dataSetCount;
    }
}
