// Stream filter chains. Only streams without filters pass for now; every named filter
// is reported as not available.
#include "MvPDF/PDFComplexObject.h"

#include "MvCore/MvError.h"
#include "Mvio/MvStream.h"

namespace {
[[noreturn]] void RaiseNotAvailable(const PDFObj& filter)
{
    PDFObj first = filter.GetKind() == pdfArray ? filter.GetArrayItem(0) : filter;
    MvString name = first.GetKind() == pdfName ? MvString(first.GetName()) : MvString("?");
    MV_PDF_RAISE(pdfErrFilterNotAvailable, "Filter not available: " + name);
}
}  // namespace

MvStream* PDFDecodeChain(MvStream* source, const PDFObj& filter, const PDFObj& /*params*/, const PDFObj& /*dict*/,
    int /*options*/)
{
    if (filter.IsNull() || (filter.GetKind() == pdfArray && filter.GetArraySize() == 0))
        return source;
    MvObjectPtr<MvStream> owned;
    owned.Adopt(source);
    RaiseNotAvailable(filter);
}

MvStream* PDFEncodeChain(MvStream* target, const PDFObj& filter, const PDFObj& /*dict*/, int /*options*/)
{
    if (filter.IsNull() || (filter.GetKind() == pdfArray && filter.GetArraySize() == 0)) {
        target->AddRef();
        return target;
    }
    RaiseNotAvailable(filter);
}
