/*
 * Checks how PDF colour space objects are turned into colour types, channel names and transforms.
 * Most cases parse a space from PDF text and compare the results with a table. PDF2ColorTrafo is
 * tested for scaling raw component values to the library's ranges, and CreateTintTrafo for the
 * whole chain from ink percentages through the tint function to the alternate space. The last test
 * runs that chain on spaces read from real files, plain and encrypted.
 */
#include "MvPDF/PDF2ColorTrafo.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Science/MvChannelNames.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvTrafoList.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFTools.h"
#include "Mvio/MvFile.h"
#include "PDFTestSupport.h"

namespace {

// A type of 0 in the tables below means that the space has no colour type of its own, as with
// Pattern and Indexed.
constexpr int kGray = MV_FOURCC('G', 'R', 'A', 'Y');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int k1CLR = MV_FOURCC('1', 'C', 'L', 'R');
constexpr int k2CLR = MV_FOURCC('2', 'C', 'L', 'R');

// [/ICCBased s] with s a stream of the dictionary text.
PDFObj ICCBased(PDFTestDoc& doc, const std::string& dictText)
{
    // The stream's data is no ICC profile. The tests depend on the dictionary entries /N and
    // /Alternate alone.
    MvObjectPtr<MvStream> bytes;
    bytes.Adopt(PDFMemory("profile"));
    const PDFObj stream = doc->NewStream(bytes.Get(), false, 0, false, doc.Parse(dictText), false);
    const PDFObj cs = PDFObj::MakeArray(0);
    cs.AppendArrayItem(PDFObj::MakeName(pdfName_ICCBased, true));
    cs.AppendArrayItem(stream);
    return cs;
}

// Copying into a standard vector lets the tests compare the number of channels before they look at
// single values.
std::vector<double> Values(const MvVector& v)
{
    std::vector<double> r;
    for (int i = 0; i < v.GetDim(); ++i)
        r.push_back(v[i]);
    return r;
}

// Returns the channel names in the order of the components. Errors from the collecting call pass
// through, which the error cases rely on.
std::vector<std::string> Names(const PDFObj& cs)
{
    MvArray<MvString> names;
    PDFTools::CollectChannelNames(cs, names);
    return MvStdStrings(names);
}

}  // namespace

TEST(PDFColorSpaces, TypesCountsFamiliesAndNames)
{
    PDFTestDoc doc;
    // The number 5 stands where a tint function belongs in some rows, which shows that type, count
    // and names are found without evaluating it. Four DeviceN colorants give the CMYK type
    // whatever they are called, while one or two give a generic type.
    struct Case {
        const char* text;
        int type;
        int count;
        const char* family;
        std::vector<std::string> names;
    } cases[] = {
        {"/DeviceRGB", kRGB, 3, "DeviceRGB", {"RGB_R", "RGB_G", "RGB_B"}},
        {"[/DeviceRGB]", kRGB, 3, "DeviceRGB", {"RGB_R", "RGB_G", "RGB_B"}},
        {"/DeviceGray", kGray, 1, "DeviceGray", {}},
        {"/DeviceCMYK", kCMYK, 4, "DeviceCMYK", {"Cyan", "Magenta", "Yellow", "Black"}},
        {"/Pattern", 0, 1, "Pattern", {}},
        {"[/Lab << /WhitePoint [0.9642 1 0.8249] >>]", kLab, 3, "Lab", {"Lab_L", "Lab_a", "Lab_b"}},
        {"[/CalRGB << >>]", kRGB, 3, "CalRGB", {}},
        {"[/CalGray << >>]", kGray, 1, "CalGray", {}},
        {"[/Indexed /DeviceRGB 255 <00>]", 0, 1, "Indexed", {}},
        {"[/Separation /All /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>]", k1CLR, 1, "Separation", {"All"}},
        {"[/DeviceN [/Orange /Green] /DeviceCMYK 5]", k2CLR, 2, "DeviceN", {"Orange", "Green"}},
        {"[/DeviceN [/A /B /C /D] /DeviceCMYK 5]", kCMYK, 4, "DeviceN", {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PDFObj cs = doc.Parse(c.text);
        EXPECT_EQ(PDFTools::GetColorType(cs, 0), c.type);
        EXPECT_EQ(PDFTools::GetComponentCount(cs), c.count);
        EXPECT_STREQ(PDFTools::GetColorSpaceFamily(cs, true), c.family);
        EXPECT_EQ(Names(cs), c.names);
    }
    // The second argument decides how an object that is no colour space is reported: false returns
    // null, true throws.
    EXPECT_EQ(PDFTools::GetColorSpaceFamily(doc.Parse("5"), false), nullptr);
    EXPECT_PDF_ERROR(PDFTools::GetColorSpaceFamily(doc.Parse("5"), true), "24");
    // An unknown family is refused both as a bare name and as an array, so no component count is
    // ever made up for it.
    EXPECT_PDF_ERROR(PDFTools::GetComponentCount(doc.Parse("/Foo")), "1 MvUndefProc");
    EXPECT_PDF_ERROR(PDFTools::GetComponentCount(doc.Parse("[/Foo]")), "1 MvUndefProc");
    EXPECT_PDF_ERROR(Names(doc.Parse("[/Separation 5 /DeviceGray 5]")), "3 pdfErrExpectedName");
    // A null object is no error here; it simply has no names.
    EXPECT_EQ(Names(PDFObj()), std::vector<std::string>());
}

TEST(PDFColorSpaces, ICCBasedByAlternateOrComponents)
{
    PDFTestDoc doc;
    const PDFObj cmyk = ICCBased(doc, "<< /N 4 >>");
    EXPECT_EQ(PDFTools::GetColorType(cmyk, 0), kCMYK);
    // Two components match no standard type, so the type is 0 while the count is still taken from
    // /N.
    const PDFObj two = ICCBased(doc, "<< /N 2 >>");
    EXPECT_EQ(PDFTools::GetColorType(two, 0), 0);
    EXPECT_EQ(PDFTools::GetComponentCount(two), 2);
    // /Alternate wins over /N: three components would suggest RGB, yet the result is gray. With
    // neither entry, the missing number is an error.
    EXPECT_EQ(PDFTools::GetColorType(ICCBased(doc, "<< /N 3 /Alternate /DeviceGray >>"), 0), kGray);
    EXPECT_PDF_ERROR(PDFTools::GetColorType(ICCBased(doc, "<< >>"), 0), "2 pdfErrExpectedNumber");
    // An alternate that is the space itself again: refused once the depth passes 100.
    const PDFObj loop = ICCBased(doc, "<< /N 3 >>");
    // The array must become an indirect object first, so that its own stream dictionary can refer
    // back to it and close the loop.
    const PDFObj ref = doc->SetObject(loop, 0, 0);
    loop.GetArrayItem(1).SetDictEntry(pdfName_Alternate, ref);
    EXPECT_PDF_ERROR(PDFTools::GetColorType(ref, 0), "18 Invalid colorspace");
    // The constructor follows the same chain of alternates and must end with the same error
    // instead of recursing without limit.
    EXPECT_PDF_ERROR(PDF2ColorTrafo trafo(ref), "18 Invalid colorspace");
}

TEST(PDFColorSpaces, ComponentValuesBecomeColourValues)
{
    PDFTestDoc doc;
    // RGB is scaled by 255 and inks by 100. Gray is also inverted, as the library counts it as
    // ink: (1 - 0.25) * 100 = 75. Lab values and Indexed numbers pass unchanged. In a DeviceN
    // space the scale is chosen per channel by name, so 0.5 becomes 50 for Orange but 127.5 for
    // RGB_G.
    struct Case {
        const char* text;
        std::vector<double> in;
        std::vector<double> out;
        int type;
    } cases[] = {
        {"/DeviceRGB", {1, 0.5, 0}, {255, 127.5, 0}, kRGB},
        {"/DeviceCMYK", {1, 0.5, 0, 0.25}, {100, 50, 0, 25}, kCMYK},
        {"/DeviceGray", {0.25}, {75}, kGray},
        {"[/Lab << >>]", {50, 10, -20}, {50, 10, -20}, kLab},
        {"[/CalRGB]", {1, 0, 0.2}, {255, 0, 51}, kRGB},
        {"[/Indexed /DeviceRGB 255 <00>]", {17}, {17}, 0},
        {"[/DeviceN [/Orange /RGB_G] /DeviceCMYK 5]", {0.5, 0.5}, {50, 127.5}, 0},
        {"[/Separation /Gold /DeviceCMYK 5]", {0.3}, {30}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvObjectPtr<PDF2ColorTrafo> trafo;
        trafo.Adopt(new PDF2ColorTrafo(doc.Parse(c.text)));
        MvVector in(int(c.in.size()));
        for (size_t i = 0; i < c.in.size(); ++i)
            in[int(i)] = c.in[i];
        const MvVector out = trafo->Apply(in);
        const std::vector<double> values = Values(out);
        ASSERT_EQ(values.size(), c.out.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.out[i], 1e-9);
        // A type of 0 in the table leaves the type of the result unchecked.
        if (c.type) {
            EXPECT_EQ(out.GetColorType(), c.type);
        }
    }
    MvObjectPtr<PDF2ColorTrafo> two;
    two.Adopt(new PDF2ColorTrafo(doc.Parse("[/DeviceN [/Orange /Green] /DeviceCMYK 5]")));
    // The vector has three values for a space of two colorants, and a wrong size must throw rather
    // than be cut.
    EXPECT_MV_ERROR(two->Apply(MvVector(3, 0, 0.1, 0.2, 0.3)), MvErr::IndexError);
    MvObjectPtr<PDF2ColorTrafo> four;
    four.Adopt(new PDF2ColorTrafo(doc.Parse("[/DeviceN [/A /B /C /D] /DeviceCMYK 5]")));
    EXPECT_EQ(four->GetChannelNames().GetCount(), 0);  // a CMYK space keeps no names
}

TEST(PDFColorSpaces, TintChainsToTheAlternate)
{
    PDFTestDoc doc;
    // Inputs are percentages, but tint functions work on 0 to 1. A tint of 50 enters as 0.5, the
    // function gives 0.1 0.5 0 0, and scaling yields 10 50 0 0. For the gray alternate, full tint
    // gives 0, which turns into 100 because gray is inverted. In the DeviceN row the first
    // colorant drives the functions: the first two end at the default C1 of 1, the last two at 0.
    struct Case {
        const char* text;
        std::vector<double> in;  // colorant amounts 0..100
        std::vector<double> out;
        int type;
    } cases[] = {
        // A spot ink over CMYK by an exponential function: full tint (0.2 1 0 0).
        {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.2 1 0 0] /N 1 >>]",
            {100}, {20, 100, 0, 0}, kCMYK},
        {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.2 1 0 0] /N 1 >>]",
            {50}, {10, 50, 0, 0}, kCMYK},
        // Over Lab: the function's values are L*, a*, b* already.
        {"[/Separation /Red [/Lab << /WhitePoint [0.9642 1 0.8249] >>] << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [50 70 40] /N 1 >>]",
            {100}, {50, 70, 40}, kLab},
        // Over RGB, a gray alternate.
        {"[/Separation /Blue /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>]",
            {100}, {0, 0, 255}, kRGB},
        {"[/Separation /Key /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]",
            {100}, {100}, kGray},
        // Two colorants through one function array onto CMYK.
        {"[/DeviceN [/A /B] /DeviceCMYK [<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >> << /FunctionType 2 /Domain "
         "[0 1 0 1] /N 1 >> << /FunctionType 2 /Domain [0 1 0 1] /C1 [0] /N 1 >> << /FunctionType 2 /Domain [0 1 0 1] "
         "/C1 [0] /N 1 >>]]",
            {100, 0}, {100, 100, 0, 0}, kCMYK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvObjectPtr<MvTrafoList> chain;
        // The caller owns the returned list, so it is adopted and released with the pointer.
        chain.Adopt(PDFTools::CreateTintTrafo(doc.Parse(c.text)));
        // The input carries the generic type for its number of colorants, which is what the chain
        // starts from.
        MvVector in(int(c.in.size()), MvColors::DeviceNColorType(int(c.in.size())));
        for (size_t i = 0; i < c.in.size(); ++i)
            in[int(i)] = c.in[i];
        const MvVector out = chain->Apply(in);
        const std::vector<double> values = Values(out);
        ASSERT_EQ(values.size(), c.out.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.out[i], 1e-9);
        EXPECT_EQ(out.GetColorType(), c.type);
    }
}

TEST(PDFColorSpaces, FixtureTintFunctionsOfEveryType)
{
    // tints.pdf (make-fixtures.sh): one page whose colour-space resources hold Separation
    // and DeviceN spaces with tint functions of types 2, 0, 3 and 4.
    // tints-aes.pdf: the same, encrypted with AES-128 and an empty user password.
    for (const char* file : {"/tints.pdf", "/tints-aes.pdf"}) {
        SCOPED_TRACE(file);
        // Declared before the document, so it is destroyed after it and stays in place while the
        // document is in use.
        PDFTestModules modules({}, {}, true);
        MvObjectPtr<PDFDoc> doc;
        doc.Adopt(new PDFDoc);
        const std::string path = std::string(MV_PDF_TEST_DATA) + file;
        doc->Open(new MvFile(MvFileSpec(path.c_str()), MvFile::kModeRead), true);
        // For the encrypted file this shows that the empty user password is enough, as none is
        // supplied. The expected values below are the same for both files.
        ASSERT_TRUE(doc->CanRead());
        const PDFObj page = doc->GetRoot().GetDictEntry(pdfName_Pages).GetDictEntry(pdfName_Kids).GetArrayItem(0);
        const PDFObj spaces = page.GetDictEntry(pdfName_Resources).GetDictEntry(pdfName_ColorSpace);
        // CS3 and CS4 appear twice, once for each colorant at full tint. The sampled values of CS1
        // follow from its bytes: 153 / 255 * 100 = 60 for L*, 148 - 128 = 20 for a* and 188 - 128
        // = 60 for b*. The 127.5 of CS2 is half of 255.
        struct Case {
            const char* key;
            int colorant;  // the channel at full tint
            std::vector<double> out;
            int type;
        } cases[] = {
            {"CS0", 0, {0, 90, 80, 0}, kCMYK},
            {"CS1", 0, {60, 20, 60}, kLab},    // sampled: bytes 153 148 188 decoded
            {"CS2", 0, {0, 127.5, 0}, kRGB},   // stitching, the upper function at its end
            {"CS3", 0, {0, 60, 100, 0}, kCMYK},  // calculator, Orange
            {"CS3", 1, {100, 100, 0, 0}, kCMYK}, // calculator, Violet
            {"CS4", 0, {0, 0, 0}, kRGB},
            {"CS4", 1, {255, 255, 255}, kRGB},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.colorant));
            // The 3 is the length of the key, so a key that is not three characters long needs
            // another number here.
            const PDFObj cs = spaces.GetDictEntry(doc->Intern(c.key, 3));
            MvObjectPtr<MvTrafoList> chain;
            chain.Adopt(PDFTools::CreateTintTrafo(cs));
            const int n = PDFTools::GetComponentCount(cs);
            MvVector in(n, MvColors::DeviceNColorType(n));
            // Only the chosen colorant is set. The expected values count on the others being 0
            // from the construction.
            in[c.colorant] = 100;
            const MvVector out = chain->Apply(in);
            const std::vector<double> values = Values(out);
            ASSERT_EQ(values.size(), c.out.size());
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(values[i], c.out[i], 1e-9);
            EXPECT_EQ(out.GetColorType(), c.type);
        }
    }
}
