#include "PDFTestSupport.h"

namespace {
constexpr const char* kModuleNames[] = {"FlateDecode", "FlateEncode", "LZWDecode", "DCTDecode", "DCTEncode",
    "PredictorDecode", "JPXDecode", "JPXEncode"};
std::set<std::string> gMissing;
std::set<std::string> gSilent;

int FindDouble(const MvString& name)
{
    for (int i = 0; i < int(std::size(kModuleNames)); ++i)
        if (name == kModuleNames[i] && !gMissing.count(kModuleNames[i]))
            return i;
    return -1;
}

MvObject* CreateDouble(const MvString& name)
{
    if (FindDouble(name) < 0)
        MV_RAISE(CreateObjectErr, name);
    return new PDFPassFilter(name.c_str(), !gSilent.count(name.c_str()));
}
}  // namespace

PDFTestModules::PDFTestModules(std::set<std::string> missing, std::set<std::string> silent)
{
    GetPDFModuleHooks(mOldFind, mOldCreate);
    gMissing = std::move(missing);
    gSilent = std::move(silent);
    SetPDFModuleHooks(FindDouble, CreateDouble);
}

PDFTestModules::~PDFTestModules()
{
    SetPDFModuleHooks(mOldFind, mOldCreate);
    gMissing.clear();
    gSilent.clear();
}

PDFTestDoc::PDFTestDoc() { doc.Adopt(new PDFDoc); }

PDFObj PDFTestDoc::Parse(const std::string& text)
{
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory(text));
    PDFObj out;
    doc->ReadObject(out, in.Get(), false);
    return out;
}

MvBuffer* PDFMemory(const std::string& text) { return new MvBuffer(text.data(), text.size()); }
