/*
 * Gives each PDF name text one pointer per table, so that names can be compared by address instead
 * of by bytes. A single macro list produces the text arrays and constants declared here and the
 * lookup index in the implementation, so an entry added to it reaches them all. An intern call
 * hashes the bytes, tries the built-in index, which exists by the first lookup at the latest, and
 * only on a miss searches and grows a hash table: the context's own, or a process-wide one when
 * the context is null. Both kinds of table are used under a lock, so concurrent callers with the
 * same text get the same pointer.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"

// A PDF name: the pointer to its interned, zero-terminated text. Two names are the same
// name exactly when their pointers are equal.
using PDFName = const char*;

// The built-in names, in the order of the shared table: X(identifier, text). Names whose
// text is not an identifier get a descriptive identifier.
#define MV_PDF_BUILTIN_NAMES(X)                                                                   \
    X(obj, "obj") X(Type, "Type") X(trailer, "trailer") X(XRef, "XRef") X(xref, "xref")          \
    X(f, "f") X(n, "n") X(Prev, "Prev") X(Catalog, "Catalog") X(startxref, "startxref")           \
    X(endobj, "endobj") X(Root, "Root") X(Info, "Info") X(DictOpen, "<<") X(DictClose, ">>")     \
    X(ArrayOpen, "[") X(ArrayClose, "]") X(stream, "stream") X(endstream, "endstream")           \
    X(Filter, "Filter")                                                                           \
    X(Length, "Length") X(R, "R") X(ASCIIHexDecode, "ASCIIHexDecode") X(FlateDecode, "FlateDecode") \
    X(DCTDecode, "DCTDecode") X(XObject, "XObject") X(Subtype, "Subtype") X(Image, "Image")       \
    X(Page, "Page") X(ImageMask, "ImageMask") X(ColorSpace, "ColorSpace") X(JPXDecode, "JPXDecode") \
    X(Width, "Width") X(Height, "Height") X(BitsPerComponent, "BitsPerComponent")                 \
    X(DeviceGray, "DeviceGray") X(DeviceRGB, "DeviceRGB") X(DeviceCMYK, "DeviceCMYK") X(Lab, "Lab") \
    X(Indexed, "Indexed")                                                                         \
    X(ICCBased, "ICCBased") X(N, "N") X(Alternate, "Alternate") X(DeviceN, "DeviceN")            \
    X(WhitePoint, "WhitePoint") X(BlackPoint, "BlackPoint") X(Range, "Range") X(Contents, "Contents") \
    X(k, "k") X(K, "K") X(rg, "rg") X(PageMode, "PageMode") X(RG, "RG") X(g, "g") X(G, "G")      \
    X(Pattern, "Pattern") X(CS, "CS") X(cs, "cs") X(Resources, "Resources") X(SC, "SC")          \
    X(sc, "sc") X(SCN, "SCN") X(scn, "scn") X(Form, "Form") X(q, "q") X(Q, "Q") X(BI, "BI")       \
    X(ID, "ID") X(EI, "EI") X(W, "W") X(H, "H") X(BPC, "BPC") X(F, "F") X(CalRGB, "CalRGB")      \
    X(Separation, "Separation") X(CalGray, "CalGray") X(Encrypt, "Encrypt")                       \
    X(DecodeParms, "DecodeParms") X(DP, "DP") X(IM, "IM")                                         \
    X(Predictor, "Predictor") X(Colors, "Colors") X(Columns, "Columns") X(Decode, "Decode")      \
    X(D, "D") X(SMask, "SMask") X(ASCII85Decode, "ASCII85Decode") X(Interpolate, "Interpolate")   \
    X(I, "I") X(RGB, "RGB") X(CMYK, "CMYK") X(AHx, "AHx") X(A85, "A85") X(LZWDecode, "LZWDecode") \
    X(LZW, "LZW") X(Fl, "Fl") X(RunLengthDecode, "RunLengthDecode") X(RL, "RL")                   \
    X(CCITTFaxDecode, "CCITTFaxDecode") X(CCF, "CCF")                                             \
    X(DCT, "DCT") X(Parent, "Parent") X(EarlyChange, "EarlyChange") X(Size, "Size")              \
    X(Index, "Index") X(ObjStm, "ObjStm") X(First, "First") X(sh, "sh") X(PatternType, "PatternType") \
    X(PaintType, "PaintType") X(ShadingType, "ShadingType") X(Shading, "Shading")                 \
    X(FunctionType, "FunctionType") X(Domain, "Domain") X(Encode, "Encode")                       \
    X(BitsPerSample, "BitsPerSample") X(C0, "C0") X(C1, "C1") X(Functions, "Functions")          \
    X(Bounds, "Bounds")                                                                           \
    X(BraceOpen, "{") X(BraceClose, "}") X(abs, "abs") X(add, "add") X(atan, "atan")             \
    X(ceiling, "ceiling") X(cos, "cos") X(cvi, "cvi") X(cvr, "cvr") X(div, "div") X(exp, "exp")  \
    X(floor, "floor") X(idiv, "idiv") X(ln, "ln") X(log, "log") X(mod, "mod") X(mul, "mul")      \
    X(neg, "neg") X(round, "round") X(sin, "sin")                                                 \
    X(sqrt, "sqrt") X(sub, "sub") X(truncate, "truncate") X(and, "and") X(bitshift, "bitshift")   \
    X(eq, "eq") X(false, "false") X(ge, "ge") X(gt, "gt") X(le, "le") X(lt, "lt") X(ne, "ne")    \
    X(not, "not") X(or, "or") X(true, "true") X(xor, "xor") X(if, "if") X(ifelse, "ifelse")      \
    X(copy, "copy") X(dup, "dup")                                                                 \
    X(exch, "exch") X(index, "index") X(pop, "pop") X(roll, "roll") X(Background, "Background")  \
    X(Coords, "Coords") X(Function, "Function") X(DefaultCMYK, "DefaultCMYK")                     \
    X(DefaultRGB, "DefaultRGB") X(DefaultGray, "DefaultGray") X(_Mv_VALUES, "_Mv_VALUES")         \
    X(BitsPerCoordinate, "BitsPerCoordinate") X(BitsPerFlag, "BitsPerFlag")                       \
    X(VerticesPerRow, "VerticesPerRow") X(FFilter, "FFilter") X(FDecodeParms, "FDecodeParms")     \
    X(Pages, "Pages") X(Kids, "Kids") X(V, "V") X(Identity, "Identity")                           \
    X(StrF, "StrF") X(StmF, "StmF") X(CF, "CF") X(None, "None") X(V2, "V2") X(AESV2, "AESV2")    \
    X(CFM, "CFM") X(MediaBox, "MediaBox") X(EncryptMetadata, "EncryptMetadata")                   \
    X(Metadata, "Metadata") X(Intent, "Intent") X(ri, "ri") X(Perceptual, "Perceptual")           \
    X(RelativeColorimetric, "RelativeColorimetric") X(AbsoluteColorimetric, "AbsoluteColorimetric") \
    X(Saturation, "Saturation") X(Do, "Do") X(Digit0, "0") X(Digit1, "1") X(Digit2, "2")          \
    X(Digit3, "3") X(cm, "cm") X(Matrix, "Matrix") X(BBox, "BBox") X(s, "s") X(S, "S")           \
    X(fStar, "f*") X(b, "b") X(B, "B") X(bStar, "b*") X(BStar, "B*") X(m, "m") X(l, "l")         \
    X(c, "c") X(v, "v") X(y, "y") X(re, "re") X(op, "op") X(OP, "OP") X(OPM, "OPM")              \
    X(gs, "gs") X(ExtGState, "ExtGState") X(_Mv_MAP, "_Mv_MAP") X(Cyan, "Cyan")                   \
    X(Magenta, "Magenta") X(Yellow, "Yellow") X(Black, "Black") X(Tj, "Tj") X(TJ, "TJ")           \
    X(Quote, "'") X(DoubleQuote, "\"") X(Gamma, "Gamma") X(Count, "Count") X(Last, "Last")       \
    X(OutputIntents, "OutputIntents") X(Dest, "Dest") X(Title, "Title") X(Outlines, "Outlines")   \
    X(Next, "Next") X(Properties, "Properties")                                                   \
    X(OC, "OC") X(BDC, "BDC") X(EMC, "EMC") X(Name, "Name") X(Tr, "Tr") X(BMC, "BMC")            \
    X(All, "All") X(JPXEncode, "JPXEncode") X(GTS_PDFXVersion, "GTS_PDFXVersion")                 \
    X(GTS_PDFXConformance, "GTS_PDFXConformance") X(BX, "BX") X(EX, "EX") X(_MvOP, "_MvOP")       \
    X(Crypt, "Crypt") X(Normal, "Normal") X(Compatible, "Compatible") X(Multiply, "Multiply")      \
    X(Screen, "Screen") X(Overlay, "Overlay") X(Darken, "Darken")                                 \
    X(Lighten, "Lighten") X(ColorDodge, "ColorDodge") X(ColorBurn, "ColorBurn")                   \
    X(HardLight, "HardLight") X(SoftLight, "SoftLight") X(Difference, "Difference")               \
    X(Exclusion, "Exclusion") X(Hue, "Hue") X(Color, "Color") X(Luminosity, "Luminosity")         \
    X(BM, "BM") X(Group, "Group") X(Colorants, "Colorants") X(NChannel, "NChannel")               \
    X(_Mv_DCTQUALITY, "_Mv_DCTQUALITY") X(Mask, "Mask") X(JBIG2Decode, "JBIG2Decode")             \
    X(WStar, "W*") X(h, "h") X(CA, "CA")                                                          \
    X(ca, "ca") X(_Mv_PROCESSED, "_Mv_PROCESSED") X(MixingHints, "MixingHints")                   \
    X(PrintingOrder, "PrintingOrder") X(Transparency, "Transparency") X(BleedBox, "BleedBox")     \
    X(PieceInfo, "PieceInfo") X(LastModified, "LastModified") X(MvPDFTools, "MvPDFTools")         \
    X(Private, "Private") X(_Mv_PIXMAP, "_Mv_PIXMAP")                                             \
    X(_Mv_PROCESSCOLORSPACE, "_Mv_PROCESSCOLORSPACE") X(w, "w") X(J, "J") X(j, "j") X(M, "M")     \
    X(i, "i") X(Tc, "Tc") X(Tf, "Tf") X(TL, "TL")                                                 \
    X(Ts, "Ts") X(Tw, "Tw") X(Tz, "Tz") X(d, "d") X(Td, "Td") X(BT, "BT") X(ET, "ET")            \
    X(TD, "TD") X(Tm, "Tm") X(TStar, "T*") X(SA, "SA") X(LW, "LW") X(LC, "LC") X(LJ, "LJ")       \
    X(ML, "ML") X(RI, "RI") X(ModDate, "ModDate") X(CreationDate, "CreationDate")                 \
    X(MvPreset, "MvPreset") X(Process, "Process")                                                 \
    X(Rows, "Rows") X(BlackIs1, "BlackIs1") X(OCProperties, "OCProperties") X(OCGs, "OCGs")       \
    X(OCMD, "OCMD") X(OCG, "OCG") X(Order, "Order") X(Components, "Components")                   \
    X(Default, "Default") X(ON, "ON") X(OFF, "OFF") X(UseBlackPtComp, "UseBlackPtComp")           \
    X(_Mv_INLINECOLORSPACE, "_Mv_INLINECOLORSPACE") X(P, "P") X(VE, "VE") X(Font, "Font")         \
    X(AcroForm, "AcroForm") X(Annot, "Annot") X(Annots, "Annots") X(ArtBox, "ArtBox")             \
    X(Ascent, "Ascent") X(Author, "Author") X(Auto, "Auto") X(Border, "Border") X(C, "C")         \
    X(CIDFontType2, "CIDFontType2") X(CIDSystemInfo, "CIDSystemInfo") X(CapHeight, "CapHeight")   \
    X(CheckSum, "CheckSum") X(ColorantTable, "ColorantTable") X(Comment, "Comment")               \
    X(Creator, "Creator") X(DOS, "DOS") X(DW, "DW") X(DescendantFonts, "DescendantFonts")         \
    X(Descent, "Descent") X(DestOutputProfile, "DestOutputProfile")                               \
    X(DestOutputProfileRef, "DestOutputProfileRef") X(Differences, "Differences") X(EF, "EF")    \
    X(Encoding, "Encoding") X(EndOfBlock, "EndOfBlock") X(Extend, "Extend") X(FT, "FT")           \
    X(Fields, "Fields") X(Filespec, "Filespec") X(Flags, "Flags") X(FontBBox, "FontBBox")         \
    X(FontDescriptor, "FontDescriptor") X(FontFile2, "FontFile2") X(FontWeight, "FontWeight")     \
    X(FormType, "FormType") X(GTS_Metadata, "GTS_Metadata") X(GTS_PDFX, "GTS_PDFX")               \
    X(GTS_ProcStepsGroup, "GTS_ProcStepsGroup") X(GTS_ProcStepsType, "GTS_ProcStepsType")         \
    X(ICCVersion, "ICCVersion") X(ItalicAngle, "ItalicAngle") X(Keywords, "Keywords")             \
    X(Length1, "Length1")                                                                         \
    X(Link, "Link") X(Mac, "Mac") X(Matte, "Matte") X(EndOfLine, "EndOfLine") X(O, "O")          \
    X(Open, "Open") X(OpenAction, "OpenAction") X(Ordering, "Ordering")                           \
    X(OutputCondition, "OutputCondition") X(OutputConditionIdentifier, "OutputConditionIdentifier") \
    X(OutputIntent, "OutputIntent") X(Popup, "Popup") X(Producer, "Producer")                     \
    X(ProfileCS, "ProfileCS") X(ProfileName, "ProfileName") X(Rect, "Rect") X(Registry, "Registry") \
    X(RegistryName, "RegistryName") X(ResourcePages, "ResourcePages") X(Sig, "Sig")               \
    X(SigFlags, "SigFlags") X(SpectralData, "SpectralData") X(StemV, "StemV") X(Subj, "Subj")     \
    X(Subject, "Subject") X(Supplement, "Supplement") X(T, "T") X(Text, "Text") X(Empty, "")      \
    X(Trapped, "Trapped") X(TrimBox, "TrimBox") X(Type0, "Type0") X(U, "U") X(URLs, "URLs")       \
    X(Unix, "Unix") X(UseOC, "UseOC") X(UseOutlines, "UseOutlines") X(XHeight, "XHeight")         \
    X(XML, "XML") X(XYZ, "XYZ")                                                                   \
    X(BaseEncoding, "BaseEncoding") X(BaseFont, "BaseFont") X(FontName, "FontName")               \
    X(FontStretch, "FontStretch") X(CIDToGIDMap, "CIDToGIDMap") X(IdentityH, "Identity-H")        \
    X(CropBox, "CropBox") X(Rotate, "Rotate") X(BaseState, "BaseState") X(L, "L")                 \
    X(Solidities, "Solidities") X(Mv_SKIP, "Mv_SKIP")

// The texts of the built-in names, one object each, so every translation unit sees one
// address per name.
namespace PDFNameText {
// The prefix t is needed because several identifiers in the list are C++ keywords or operator
// words, such as if, and, not and true; pasting turns them into ordinary names like tif and tand.
// Arrays are used rather than pointers to string literals, because the address of a literal may
// differ from one translation unit to the next.
#define MV_PDF_NAME_TEXT(id, text) inline constexpr char t##id[] = text;
// An entry such as X(fStar, "f*") becomes the array tfStar. Texts in the list must be distinct: a
// repeated text under a second identifier would compile, but the index lookup stops at the first
// match, so interning would never return the second constant. A text must also stay within 255
// bytes, since the index keeps its length in a uint8_t, and the list must stay below the index's
// 1024 slots, since probing for an unknown text ends only at an empty slot.
MV_PDF_BUILTIN_NAMES(MV_PDF_NAME_TEXT)
#undef MV_PDF_NAME_TEXT
}  // namespace PDFNameText

// The constants of the built-in names: pdfName_Length, pdfName_Type, ... They are the
// interned pointers themselves, valid before any table exists and in every document.
#define MV_PDF_NAME_CONSTANT(id, text) inline constexpr PDFName pdfName_##id = PDFNameText::t##id;
// Compare a PDFName with these constants, not with a literal: name == "Type" compares addresses
// and may be false for the same text. When the list changes, kPDFBuiltinNameCount below has to
// change with it; a static_assert in the implementation stops the build otherwise.
MV_PDF_BUILTIN_NAMES(MV_PDF_NAME_CONSTANT)
#undef MV_PDF_NAME_CONSTANT

constexpr int kPDFBuiltinNameCount = 432;

// The code that orders a document's names: the 37-hash of the bytes (low 31 bits), then
// six steps of the minimal-standard generator (48271 h mod 2^31 - 1, where 0 and 2^31 - 1
// both give 2^31 - 1). Lies in 1 .. 2^31 - 1.
int32_t PDFNameCode(const char* bytes, int length);
// Gives the same code that Intern stores beside the text. "ab" hashes to 97 * 37 + 98 = 3687
// before the six generator steps. The empty text hashes to 0, which the first step turns into
// 2147483647, and the other five steps leave that value as it is.
inline int32_t PDFNameCode(const MvString& text) { return PDFNameCode(text.c_str(), text.GetLength()); }

// The names of one document that are not built in. Interning with a context answers a
// built-in text with its constant and any other text with this context's own copy;
// without a context, with the shared table's copy. Pointers of a context live as long as
// the context. Several threads may intern into one context at a time.
class MV_EXPORT PDFNameContext : public MvObject {
public:
    // Allocates the table object, which has no slots yet; the first name added to it creates 64.
    // The index of built-in names is not touched here.
    PDFNameContext();
    // Defined in the implementation because destroying the unique_ptr needs the complete Table
    // type. It frees the text blocks, so names interned here must no longer be used, and it takes
    // no lock, so no other thread may still be interning into this context.
    ~PDFNameContext() override;
    // A name belongs to one table by its address, so a copied table would hold the same texts
    // under other pointers.
    PDFNameContext(const PDFNameContext&) = delete;
    // Assignment would also have to drop the target's table while names still point into it.
    PDFNameContext& operator=(const PDFNameContext&) = delete;

    // Passes the characters and length of the string to the overload below; the text is copied if
    // it is new, so it need not outlive the call.
    static PDFName Intern(const MvString& text, PDFNameContext* context);
    // A negative length raises ArgErr, and null bytes with length 0 give pdfName_Empty. The bytes
    // need no terminating zero, since comparison goes by length and memcmp and the stored copy
    // gets its own zero. Searching and adding happen under one hold of the lock; if it were
    // released in between, two threads could each add the same text and get different pointers.
    static PDFName Intern(const char* bytes, int length, PDFNameContext* context);
    // The constant of a built-in text, or null: no table is searched or grown.
    static PDFName FindBuiltin(const char* bytes, int length);
    // Builds the index of the shared table once (later calls return at once).
    static void BuildStandardNames();
    // True when name is the pointer that interning its text in this context gives.
    bool Owns(PDFName name) const;
    // Names of this context (built-in ones not counted).
    int GetCount() const;

    // Public because the implementation also declares a file-scope pointer to a Table, for names
    // added without a context, and a private nested type could not be named there. The table
    // doubles before it would be more than half full: with 64 slots, the 33rd name makes 33 * 2 =
    // 66 and brings it to 128. The size must stay a power of two, because probing wraps with a
    // mask, and the free slots are what ends a search.
    class Table;

private:
    // Set in the constructor and not replaced afterwards. Owns interns the text it is asked about,
    // so even that const query can add an entry here.
    std::unique_ptr<Table> mTable;
    // The ticket now being served. The first taker draws 0 + 1 = 1, which equals the initial
    // value, and enters at once; the next draws 2 and waits until the release stores 2. The two
    // starting values must therefore stay one apart.
    mutable std::atomic<int> mServing{1};
    // The last ticket drawn. Both counters are mutable because the const GetCount takes the lock
    // too. The lock is not recursive: a thread that interned into this context while already
    // holding it would wait forever for its own second ticket.
    mutable std::atomic<int> mNext{0};
};
