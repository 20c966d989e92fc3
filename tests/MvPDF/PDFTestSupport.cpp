#include "PDFTestSupport.h"

PDFTestModules::PDFTestModules(std::set<std::string> missing, std::set<std::string> silent)
{
    GetPDFModuleHooks(mOldFind, mOldCreate);
    PDFModuleDoubles::gMissing = std::move(missing);
    PDFModuleDoubles::gSilent = std::move(silent);
    PDFModuleDoubles::Install();
}

PDFTestModules::~PDFTestModules()
{
    SetPDFModuleHooks(mOldFind, mOldCreate);
    PDFModuleDoubles::gMissing.clear();
    PDFModuleDoubles::gSilent.clear();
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
