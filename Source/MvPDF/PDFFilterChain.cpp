// The filter chains that stream data goes through, built by PDFTools.
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFTools.h"

MvStream* PDFDecodeChain(MvStream* source, const PDFObj& filter, const PDFObj& params, const PDFObj& dict, int /*options*/)
{
    return PDFTools::BuildDecodeChain(source, filter, params, dict);
}

MvStream* PDFEncodeChain(MvStream* target, const PDFObj& filter, const PDFObj& dict, int options)
{
    target->AddRef();  // the chain takes over this reference; the caller keeps its own
    MvStream* chain = PDFTools::BuildEncodeChain(target, filter, dict, options);
    if (!chain)
        target->Release();
    return chain;
}
