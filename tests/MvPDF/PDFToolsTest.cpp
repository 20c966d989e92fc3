/*
 * Checks how filter names and parameter objects become chains of streams, and how image keys and
 * colour spaces are read. Most decode cases look at the notes the module doubles leave in a shared
 * global string, so they test the parameters passed on and not the decoded bytes. Two further
 * tests run bytes through the hex and run-length filters and compare the output. A finished chain
 * takes over the reference to the stream it was given, so releasing the chain is enough.
 */
#include "MvPDF/PDFTools.h"

#include <string>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvPDF/PDFComplexObject.h"
#include "PDFTestSupport.h"

namespace {

// The configuration notes of the module doubles while a chain is built over "data".
std::string Configure(PDFTestDoc& doc, const std::string& filter, const std::string& parms,
    const std::string& dict = "<< >>")
{
    // The notes build up in a global, so they are emptied first and the result covers this one
    // chain.
    PDFModuleDoubles::gConfigured.clear();
    MvStream* chain = PDFTools::BuildDecodeChain(PDFMemory("data"), doc.Parse(filter), doc.Parse(parms), doc.Parse(dict));
    chain->Release();
    return PDFModuleDoubles::gConfigured;
}

}  // namespace

// A PredictorDecode note lists predictor, colours, columns and bits, with 1 1 1 8 as defaults. An
// empty or null dictionary adds no predictor, while /Columns 4 alone gives 1 1 4 8. Values of the
// wrong type, such as 4.5 or /X, fall back to the default. A single parameter dictionary is used
// for a filter array of one entry but ignored for an array of two.
TEST(PDFTools, DecodeChainsAndTheirParameters)
{
    PDFTestDoc doc;
    struct Case {
        std::string filter;
        std::string parms;
        std::string configured;
    } cases[] = {
        {"/Fl", "<< /Predictor 12 /Colors 3 /Columns 100 >>", "PredictorDecode 12 3 100 8\n"},
        {"/FlateDecode", "<< >>", ""},
        {"/FlateDecode", "null", ""},
        {"/FlateDecode", "<< /Columns 4 >>", "PredictorDecode 1 1 4 8\n"},
        {"/FlateDecode", "<< /Columns 4.5 /Colors /X >>", "PredictorDecode 1 1 1 8\n"},
        {"[/ASCII85Decode /FlateDecode]", "[null << /Predictor 2 >>]", "PredictorDecode 2 1 1 8\n"},
        {"[/ASCII85Decode /FlateDecode]", "<< /Predictor 2 >>", ""},
        {"[/FlateDecode]", "<< /Predictor 2 >>", "PredictorDecode 2 1 1 8\n"},
        {"/LZW", "<< /EarlyChange 0 >>", "LZWDecode 0\nPredictorDecode 1 1 1 8\n"},
        {"/LZWDecode", "<< /EarlyChange 1 >>", "PredictorDecode 1 1 1 8\n"},
        {"/CCF", "<< /K -1 /Columns 1728 /Rows 100 >>", "CCITTFaxDecode 1728 100 -1 1\n"},
        {"null", "null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter + " " + c.parms);
        EXPECT_EQ(Configure(doc, c.filter, c.parms), c.configured);
    }
    // The row estimate of a CCITT image from its size and colour space.
    EXPECT_EQ(Configure(doc, "/CCF", "<< /K -1 /Columns 1728 >>",
                  "<< /Width 1728 /Height 2200 /BitsPerComponent 1 /ColorSpace /DeviceGray >>"),
        "CCITTFaxDecode 1728 2200 -1 1\n");
    // The short keys W, H, BPC and CS must give the same kind of estimate as the long ones. K is
    // absent here and is noted as 0.
    EXPECT_EQ(Configure(doc, "/CCF", "<< /Columns 1728 >>", "<< /W 1728 /H 50 /BPC 1 /CS /G >>"),
        "CCITTFaxDecode 1728 50 0 1\n");
    // Zero columns leave no row width to divide by, so the expected row count is 0.
    EXPECT_EQ(Configure(doc, "/CCF", "<< /Columns 0 >>", "<< /W 8 /H 50 /BPC 1 /CS /G >>"),
        "CCITTFaxDecode 0 0 0 1\n");
    // The last number is 1 by default and 0 when BlackIs1 is true. The 8 by 4 mask takes 4 bytes,
    // less than one 216-byte row at the default 1728 columns, which fits the 0 rows.
    EXPECT_EQ(Configure(doc, "/CCF", "<< /BlackIs1 true >>", "<< /ImageMask true /Width 8 /Height 4 >>"),
        "CCITTFaxDecode 1728 0 0 0\n");
    // The estimate needs the component count, and a colour space name that is not built in makes
    // that fail.
    EXPECT_PDF_ERROR(Configure(doc, "/CCF", "<< >>", "<< /W 8 /H 4 /BPC 1 /CS /R0 >>"), "1 MvUndefProc");
}

TEST(PDFTools, DecodeChainErrors)
{
    PDFTestDoc doc;
    EXPECT_PDF_ERROR(Configure(doc, "/JBIG2Decode", "null"), "17 Filter not available: JBIG2Decode");
    EXPECT_PDF_ERROR(Configure(doc, "[/Crypt]", "null"), "17 Filter not available: Crypt");
    // A filter that is neither name nor array fails differently from a bad element inside an
    // array, checked next.
    EXPECT_PDF_ERROR(Configure(doc, "5", "null"), "14 pdfErrBadFilterName");
    EXPECT_PDF_ERROR(Configure(doc, "[/FlateDecode 5]", "null"), "3 pdfErrExpectedName");
    // Nested inside the scope held by doc and destroyed before it, so the hooks come back in the
    // right order. The short name /LZW must reach the lookup as LZWDecode for this set to match.
    PDFTestModules missing({"LZWDecode"});
    EXPECT_MV_ERROR(Configure(doc, "/LZW", "null"), MvErr::CreateObjectErr);
}

TEST(PDFTools, BaseLibraryFiltersDecodeForReal)
{
    PDFTestDoc doc;
    MvStream* chain = PDFTools::BuildDecodeChain(PDFMemory("48656c6c6f>"), doc.Parse("[/AHx]"), PDFObj(), PDFObj());
    EXPECT_EQ(ReadAll(chain), "Hello");
    chain->Release();
    // ASCIIHex of RunLength: entry 0 applies to the stored bytes first.
    chain = PDFTools::BuildDecodeChain(PDFMemory("02616263FE7880>"), doc.Parse("[/ASCIIHexDecode /RL]"), PDFObj(), PDFObj());
    // The hex step gives 02 61 62 63 FE 78 80. Length 2 copies the next 3 bytes, abc; FE is 254
    // and repeats 78 (x) 257 - 254 = 3 times; 80 ends the data.
    EXPECT_EQ(ReadAll(chain), "abcxxx");
    chain->Release();
}

TEST(PDFTools, EncodeChains)
{
    PDFTestDoc doc;
    MvObjectPtr<MvBuffer> target;
    target.Adopt(new MvBuffer());
    // The chain will consume one reference, and the test still reads target after releasing the
    // chain.
    target->AddRef();
    MvStream* chain = PDFTools::BuildEncodeChain(target.Get(), doc.Parse("/AHx"), PDFObj(), 0);
    // Stops the test before the cast to MvFilter below, which is valid only if a filter was put in
    // front of target.
    ASSERT_NE(chain, target.Get());
    chain->Write("Hi", 2);
    static_cast<MvFilter*>(chain)->Flush();
    chain->Release();
    EXPECT_EQ(ContentOf(target.Get()), "4869>");

    target->AddRef();
    // With an unavailable single filter the result is target itself, so the added reference is
    // still held and is released by hand.
    EXPECT_EQ(PDFTools::BuildEncodeChain(target.Get(), doc.Parse("/JBIG2Decode"), PDFObj(), 0), target.Get());
    target->Release();
    const int before = target->GetRefCount();
    EXPECT_EQ(PDFTools::BuildEncodeChain(target.Get(), doc.Parse("[/FlateDecode /RunLengthDecode]"), PDFObj(), 0), nullptr);
    EXPECT_EQ(target->GetRefCount(), before);  // the caller keeps its reference
    EXPECT_PDF_ERROR(PDFTools::BuildEncodeChain(target.Get(), PDFObj(5), PDFObj(), 0), "14 pdfErrBadFilterName");
}

TEST(PDFTools, InlineImageKeysAndColourSpaces)
{
    PDFTestDoc doc;
    EXPECT_EQ(PDFTools::InlineImageKey(pdfName_Width), pdfName_W);
    EXPECT_EQ(PDFTools::InlineImageKey(pdfName_Length), pdfName_L);
    EXPECT_EQ(PDFTools::InlineImageKey(pdfName_Type), pdfName_Type);
    const PDFObj image = doc.Parse("<< /W 5 /Width null /L 9 >>");
    // The null under the long key counts as absent, so the inline lookup goes on to /W and finds
    // 5. Without the inline flag the result stays null.
    EXPECT_EQ(PDFTools::GetImageEntry(image, pdfName_Width, true).GetInt(), 5);
    EXPECT_TRUE(PDFTools::GetImageEntry(image, pdfName_Width, false).IsNull());
    EXPECT_EQ(PDFTools::GetImageEntry(image, pdfName_Length, true).GetInt(), 9);
    EXPECT_EQ(PDFTools::ExpandInlineColorSpace(doc.Parse("/G")).GetName(), pdfName_DeviceGray);
    EXPECT_EQ(PDFTools::ExpandInlineColorSpace(doc.Parse("/CMYK")).GetName(), pdfName_DeviceCMYK);
    const PDFObj indexed = doc.Parse("[/I /RGB 255 <00>]");
    // The array is changed in place, so the return value is not needed. Only the family name is
    // expanded; the base /RGB stays short.
    PDFTools::ExpandInlineColorSpace(indexed);
    EXPECT_EQ(indexed.GetArrayItem(0).GetName(), pdfName_Indexed);
    EXPECT_EQ(indexed.GetArrayItem(1).GetName(), pdfName_RGB);

    // Spot and DeviceN spaces give a code made of the component count and CLR, so five names give
    // 5CLR. Indexed and Pattern have no code of their own and yield 0, yet count as one component.
    struct Case {
        std::string cs;
        int type;
        int count;
    } cases[] = {
        {"/DeviceCMYK", MV_FOURCC('C', 'M', 'Y', 'K'), 4},
        {"[/DeviceRGB]", MV_FOURCC('R', 'G', 'B', ' '), 3},
        {"[/CalRGB << >>]", MV_FOURCC('R', 'G', 'B', ' '), 3},
        {"[/Lab << >>]", MV_FOURCC('L', 'a', 'b', ' '), 3},
        {"[/Separation /Spot /DeviceCMYK 1 0 R]", MV_FOURCC('1', 'C', 'L', 'R'), 1},
        {"[/DeviceN [/A /B /C /D /E] /DeviceCMYK 1 0 R]", MV_FOURCC('5', 'C', 'L', 'R'), 5},
        {"[/Indexed /DeviceRGB 3 <>]", 0, 1},
        {"/Pattern", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cs);
        EXPECT_EQ(PDFTools::GetColorType(doc.Parse(c.cs), 0), c.type);
        EXPECT_EQ(PDFTools::GetComponentCount(doc.Parse(c.cs)), c.count);
    }
    EXPECT_PDF_ERROR(PDFTools::GetComponentCount(doc.Parse("/CS0")), "1 MvUndefProc");
}
