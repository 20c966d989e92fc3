#pragma once

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvPDF/PDFObj.h"

class MvBuffer;
class MvChannelNames;
class MvFilter;
class MvICCProfileRef;
class MvStream;
class MvTrafoList;

// Free functions over PDF values: stream filter chains, inline-image keys and the colour
// space queries they need.
class MV_EXPORT PDFTools {
public:
    // The decoded data of source for a Filter value (a name, an array or null) and its
    // DecodeParms; the chain takes over the caller's reference on source and the caller
    // owns one reference on the result (source itself without filters).
    static MvStream* BuildDecodeChain(MvStream* source, const PDFObj& filter, const PDFObj& parms, const PDFObj& dict);
    static MvStream* AddDecodeFilter(PDFName name, const PDFObj& parms, const PDFObj& dict, MvStream* source);
    // pdfErrFilterNotAvailable for a name without decoder.
    static MvFilter* CreateDecodeFilter(PDFName name);
    // A stream that encodes into target (taking over the caller's reference on target);
    // target itself when a single filter has no encoder, null when one of an array has
    // none (the caller then keeps its reference).
    static MvStream* BuildEncodeChain(MvStream* target, const PDFObj& filter, const PDFObj& dict, int flags);
    // Null for a name without encoder.
    static MvFilter* CreateEncodeFilter(PDFName name);
    static bool SetUpDCTEncoder(MvFilter* encoder, const PDFObj& dict);
    static bool SetUpJPXEncoder(MvFilter* encoder, const PDFObj& dict, bool flag);

    static PDFName InlineImageKey(PDFName key);
    // The entry under key; with abbreviated, when it is null, the one under its abbreviation.
    static PDFObj GetImageEntry(const PDFObj& dict, PDFName key, bool abbreviated);
    // G, RGB and CMYK in full; element 0 "I" of an array becomes "Indexed" in place.
    static PDFObj ExpandInlineColorSpace(const PDFObj& cs);

    static PDFObj UnwrapColorSpace(const PDFObj& cs);
    // The four-character colour type of a space, 0 when it has none.
    static int GetColorType(const PDFObj& cs, int depth);
    static int GetComponentCount(const PDFObj& cs);
    // The family name of a space (its name, or the first element of its array); null,
    // or pdfErrColorSpace with required, when it has none.
    static PDFName GetColorSpaceFamily(const PDFObj& cs, bool required);
    // The colorant names of Separation and DeviceN spaces and the channel names of the
    // CMYK, RGB and Lab spaces; names of other spaces stay as they were, a null space
    // empties them.
    static void CollectChannelNames(const PDFObj& cs, MvArray<MvString>& names);
    static MvChannelNames GetChannelNames(const PDFObj& cs);
    // The chain from colorant amounts (0 to 100) of a Separation or DeviceN space to the
    // colour values of its alternate space; one reference for the caller.
    static MvTrafoList* CreateTintTrafo(const PDFObj& cs);

    // Appends the pages of the document's page tree in order (depth first, as the Kids
    // arrays hold them); a cycle of Kids is pdfErrSyntax.
    static void GetPages(PDFDoc* document, MvArray<PDFObj>& pages);
    static void CollectPages(PDFObj node, MvArray<PDFObj>& pages);
    // The nearest Resources dictionary from the page up through Parent.
    static PDFObj GetPageResources(const PDFObj& page);

    // The first PDF/X output intent of the catalog, as its array holds it; null when none.
    static PDFObj FindPDFXOutputIntent(const PDFObj& catalog);
    // The embedded file of a file colorSpec, or the local file it names (see
    // PDFDoc::OpenExternalFile); null when neither can be read.
    static MvStream* OpenFileSpecification(const PDFObj& fs);
    // profileRef emptied, then the intent's profile: embedded, referenced, or the installed CMYK
    // profile whose characterization identifier is the OutputConditionIdentifier.
    static void LoadOutputIntentProfile(const PDFObj& intent, MvICCProfileRef& profileRef);
    static void GetOutputIntentProfile(PDFDoc* document, MvICCProfileRef& profileRef);
    // All of data in a new memory buffer at position 0; pdfErrInvalidData beyond cap bytes.
    static MvBuffer* ReadCapped(MvStream* data, int64_t cap);
};
