/*
 * Supplies the set-up and byte plumbing for the PDF tests: one part swaps the module hooks and
 * flags for a scope, another runs text through a filter in either direction. The hooks and flags
 * are process-wide, so scopes must nest, with the last one made being the first to go.
 */
#include "PDFTestSupport.h"

#include "../Mvio/MvioTestStreams.h"

PDFTestModules::PDFTestModules(std::set<std::string> missing, std::set<std::string> silent, bool real)
{
    PDFModuleDoubles::gReal = real;
    // The old hooks have to be saved before Install puts the doubles in, or the destructor would
    // have nothing earlier to restore.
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
    PDFModuleDoubles::gReal = false;
}

// The member modules is declared before doc, so the doubles are in place before the document is
// made and outlast it.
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

std::vector<AESPath> PDFAESPaths()
{
    if (AESHasHardware())
        return {AESPath::Table, AESPath::Hardware};
    return {AESPath::Table};
}

std::string PDFFilterOutput(MvFilter& filter, const std::string& input, int64_t chunk)
{
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory(input));
    filter.SetStream(in.Get(), false);
    std::string out = ReadAll(&filter, chunk);
    filter.ReleaseStream();
    return out;
}

std::string PDFFilterWritten(MvFilter& filter, const std::string& input, bool flush)
{
    MvObjectPtr<MvBuffer> out;
    out.Adopt(new MvBuffer());
    filter.SetStream(out.Get(), false);
    filter.Write(input.data(), int64_t(input.size()));
    if (flush)
        filter.Flush();
    filter.ReleaseStream();
    return ContentOf(out.Get());
}
