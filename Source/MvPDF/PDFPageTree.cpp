// The page tree: pages in document order and resources inherited through Parent. Both
// walks remember the nodes they passed, so a malformed tree with cycles ends.
#include <unordered_set>

#include "MvCore/MvError.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFTools.h"

namespace {

// The identity of a node for the visited sets: the object number of a reference, the
// body of a direct dictionary.
uint64_t NodeKey(const PDFObj& node)
{
    return node.IsRef() ? uint64_t(uint32_t(node.GetObjNum())) : node.GetPayload() | (uint64_t(1) << 63);
}

// Inner nodes are walked with an explicit stack: a deep tree cannot exhaust the call stack.
struct PendingKids {
    PDFObj kids;
    int next;
};

}  // namespace

void PDFTools::GetPages(PDFDoc* document, MvArray<PDFObj>& pages)
{
    if (!document)
        MV_RAISE(ArgErr, "GetPages without document");
    const PDFObj catalog = document->GetRoot();
    if (catalog.GetKind() != pdfDict)
        return;
    CollectPages(catalog.GetDictEntry(pdfName_Pages), pages);
}

void PDFTools::CollectPages(PDFObj node, MvArray<PDFObj>& pages)
{
    std::unordered_set<uint64_t> visited;
    std::vector<PendingKids> stack;
    if (node.GetKind() != pdfDict)
        return;
    visited.insert(NodeKey(node));
    auto descend = [&](const PDFObj& n) {
        const PDFObj kids = n.GetDictEntry(pdfName_Kids);
        if (kids.GetKind() == pdfArray)
            stack.push_back({kids, 0});
    };
    descend(node);
    while (!stack.empty()) {
        PendingKids& top = stack.back();
        if (top.next >= top.kids.GetArraySize()) {
            stack.pop_back();
            continue;
        }
        const PDFObj kid = top.kids.GetArrayItem(top.next++);
        if (kid.GetKind() != pdfDict)
            continue;
        const PDFName type = kid.GetDictName(pdfName_Type, nullptr);
        if (type == pdfName_Pages) {
            if (!visited.insert(NodeKey(kid)).second)
                MV_PDF_RAISE(pdfErrSyntax, "Cycle in the page tree");
            descend(kid);
        } else if (type == pdfName_Page) {
            if (!visited.insert(NodeKey(kid)).second)
                MV_PDF_RAISE(pdfErrSyntax, "Cycle in the page tree");
            pages.Append(kid);
        }
    }
}

PDFObj PDFTools::GetPageResources(const PDFObj& page)
{
    std::unordered_set<uint64_t> visited;
    PDFObj result;
    PDFObj node = page;
    while (!node.IsNull()) {
        if (!visited.insert(NodeKey(node)).second)
            break;  // a Parent chain that loops ends here
        result = node.GetDictEntry(pdfName_Resources);
        if (result.GetKind() == pdfDict)
            break;
        node = node.GetDictEntry(pdfName_Parent);
    }
    return result;
}
