/*
 * Builds small PDF documents as text, opens them from memory and checks what the page-tree helpers
 * and the resource collector report. MakePDF numbers its strings from 1, so "2 0 R" in a test
 * means the second string of its list. The usual path is text into OpenDoc, one Collect, then the
 * getters; the page-tree tests and some output-profile checks call PDFTools directly and need no
 * Collect. The installed-profile checks change a process-wide folder and profile list, which have
 * to be put back for later tests. The last test compares computed colours with an external
 * renderer.
 */
#include "MvPDF/PDFInfo.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCProfileList.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFTools.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFile.h"
#include "MvReferenceData.h"
#include "MvPDFBuilder.h"
#include "PDFTestSupport.h"

namespace {

constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');

// The caller passes the dictionary entries without their brackets. /Length comes from data.size(),
// so ICC bytes containing zeros are counted in full, and the line break before endstream stays
// outside the count: "abc" gives /Length 3.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Member order matters here: C++ constructs members from top to bottom and destroys them in
// reverse. The modules therefore exist before the document is created and outlive both it and the
// info collected from it.
struct OpenDoc {
    PDFTestModules modules{{}, {}, true};
    MvObjectPtr<PDFDoc> doc;
    PDFInfo info;
    explicit OpenDoc(const std::string& text, const std::string& folder = "")
    {
        doc.Adopt(new PDFDoc);
        // Needed only when a file specification in the PDF is relative, as with sub/ref.icc below;
        // with the default empty argument the document keeps whatever folder state it starts with.
        if (!folder.empty())
            doc->SetFolder(folder.c_str());
        MvObjectPtr<MvStream> input;
        input.Adopt(PDFMemory(text));
        doc->Open(input.Get(), false);
    }
    void Collect() { info.Collect(doc.Get(), false); }
};

// A direct value turns into -1, which is no valid object number. Comparing with {4, 5, 6} thus
// checks the order and also that the entries are references, not copied dictionaries.
std::vector<int> ObjectNumbers(const MvArray<PDFObj>& values)
{
    std::vector<int> r;
    for (int i = 0; i < values.GetSize(); ++i)
        r.push_back(values.At(i).IsRef() ? values.At(i).GetObjNum() : -1);
    return r;
}

// Used with exact comparison, which suits results such as 60, 50, 70. Components that pass through
// a scale factor, like 0.1 becoming 10, are compared with EXPECT_NEAR instead.
std::vector<double> Values(const MvVector& v)
{
    std::vector<double> r;
    for (int i = 0; i < v.GetDim(); ++i)
        r.push_back(v[i]);
    return r;
}

std::vector<std::string> Names(const MvChannelNames& names)
{
    std::vector<std::string> r;
    for (int i = 0; i < names.GetCount(); ++i)
        r.push_back(names.GetName(i).c_str());
    return r;
}

}  // namespace

// The root's /Kids is itself a reference, to the array in object 8, so the walk must resolve it.
// That array also holds the integer 42, which is skipped. Object 7 has an unknown /Type and lists
// page 6 as a kid; if the walk descended into it, 6 would show up twice instead of giving 4, 5, 6.
TEST(PDFPageTree, PagesInOrderAndInheritedResources)
{
    // Pages -> [Pages -> [A, B], C]; B has its own empty resources, A and C inherit.
    OpenDoc d(MakePDF({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids 8 0 R /Resources << /ProcSet [/PDF] >> >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 7 0 R] >>",
        "<< /Type /Page /Parent 3 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Resources << >> >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Unknown /Kids [6 0 R] >>",
        "[3 0 R 6 0 R 42]",
    }));
    MvArray<PDFObj> pages;
    PDFTools::GetPages(d.doc.Get(), pages);
    EXPECT_EQ(ObjectNumbers(pages), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(PDFTools::GetPageResources(pages.At(0)).GetDictSize(), 1);  // the root's
    EXPECT_EQ(PDFTools::GetPageResources(pages.At(1)).GetDictSize(), 0);  // its own, empty
    EXPECT_EQ(PDFTools::GetPageResources(pages.At(2)).GetDictSize(), 1);
    EXPECT_MV_ERROR(PDFTools::GetPages(nullptr, pages), MvErr::ArgErr);
    // A catalog without /Pages counts as a document with no pages and raises nothing, in contrast
    // to the null document above, which is an argument error.
    OpenDoc none(MakePDF({"<< /Type /Catalog >>"}));
    MvArray<PDFObj> empty;
    PDFTools::GetPages(none.doc.Get(), empty);
    EXPECT_EQ(empty.GetSize(), 0);
}

// The two walks treat a loop differently. Going down through /Kids raises an error, since the page
// list can't be completed; going up through /Parent in search of resources just ends with a null
// object.
TEST(PDFPageTree, CyclesEndTheWalks)
{
    OpenDoc kids(MakePDF({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Pages /Kids [4 0 R 2 0 R] >>",
        "<< /Type /Page /Parent 3 0 R >>",
    }));
    // The walk goes 2, 3, 4 and then meets 2 again. Page 4 was appended before the loop was found
    // and stays in the array, so a caller that catches the error holds a partial list.
    MvArray<PDFObj> pages;
    EXPECT_PDF_ERROR(PDFTools::GetPages(kids.doc.Get(), pages), "11 Cycle in the page tree");
    EXPECT_EQ(ObjectNumbers(pages), (std::vector<int>{4}));
    // Objects 2 and 3 name each other as /Parent and neither has /Resources, so the upward search
    // would circle forever without a check. The page reference is made by hand because only the
    // upward walk is under test.
    OpenDoc parents(MakePDF({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Parent 3 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>",
    }));
    PDFObj page = PDFObj::MakeRef(parents.doc.Get(), 3, 0);
    EXPECT_TRUE(PDFTools::GetPageResources(page).IsNull());
}

// One document packs in the cases that could be counted twice or loop: both pages inherit resource
// object 5, the form lists itself as an XObject, and soft mask 7 is used by image 6 and by itself.
// The expected counts hold only if indirect objects are visited once. The pattern's own /Resources
// are not entered, or there would be three resource dictionaries instead of two.
TEST(PDFInfo, WalkAndColourSpaceInventory)
{
    const std::string gray = "0";
    OpenDoc d(MakePDF({
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [12 0 R 12 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Resources 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Group << /S /Transparency /CS /DeviceCMYK >> >>",
        "<< /Type /Page /Parent 2 0 R >>",
        // Shared indirect resources.
        "<< /ColorSpace << /CS0 /DeviceRGB /CS1 [/Indexed /DeviceCMYK 0 <00000000>] /CS2 4 /CS3 4 0 R >> "
        "/XObject << /Im0 6 0 R /Fm0 8 0 R >> /Shading << /Sh0 9 0 R /Sh1 5 >> "
        "/Pattern << /P0 << /PatternType 1 /PaintType 2 /Resources << /ColorSpace << /X /DeviceGray >> >> >> >> >>",
        Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
               "/SMask 7 0 R",
            "abc"),
        Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
               "/SMask 7 0 R",
            gray),
        // A form whose resources hold the form itself.
        Stream("/Type /XObject /Subtype /Form /Resources << /XObject << /Self 8 0 R >> /ColorSpace << /L 10 0 R "
               "/_Mv_VALUES /DeviceGray >> >>",
            ""),
        "<< /ShadingType 2 /ColorSpace 10 0 R /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>",
        "[/Lab << /WhitePoint [0.9642 1 0.8249] >>]",
        "<< /ColorSpace << /_Mv_VALUES /DeviceRGB /_Mv_MAP /DeviceRGB >> >>",
        "<< /Type /OCG /Name (Layer) >>",
    }));
    d.Collect();
    const PDFInfo& info = d.info;
    EXPECT_EQ(ObjectNumbers(info.GetPages()), (std::vector<int>{3, 4}));
    EXPECT_EQ(info.GetResourceDicts().GetCount(), 2);  // 5 once for both pages, the form's
    EXPECT_EQ(info.GetForms().GetCount(), 1);
    EXPECT_EQ(ObjectNumbers(info.GetImages().GetValues()), (std::vector<int>{6, 7}));
    EXPECT_EQ(info.GetShadings().GetCount(), 2);  // the dictionary and the integer
    EXPECT_EQ(info.GetGroups().GetCount(), 1);
    EXPECT_EQ(info.GetGroupColorSpaces().GetCount(), 1);
    // Unlike the forms and images, this list is kept as the catalog gives it, so the group named
    // twice in /OCGs appears twice.
    EXPECT_EQ(ObjectNumbers(info.GetOptionalContentGroups()), (std::vector<int>{12, 12}));
    // Inventory in its order with the usage flags.
    struct Entry {
        std::string text;
        int flags;
    };
    // Colour spaces and usage flags are parallel lists: index i in one belongs to index i in the
    // other. Copying them into pairs as text makes a mismatch readable.
    std::vector<Entry> got;
    for (int i = 0; i < info.GetColorSpaces().GetCount(); ++i)
        got.push_back({d.doc->ObjectToText(info.GetColorSpaces().At(i)).c_str(), info.GetColorSpaceUsage()[i]});
    // ASSERT rather than EXPECT, because the lines below index got up to 6 and would read past the
    // end of a shorter list.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].text, "/DeviceRGB");
    // The flags of repeated uses are combined in one entry: /DeviceRGB is /CS0 in the resources
    // and also the space of image 6, so it carries both bits.
    EXPECT_EQ(got[0].flags, CSUsageResources | CSUsageImage);
    EXPECT_EQ(got[1].flags, CSUsageResources);  // the Indexed space
    EXPECT_EQ(got[2].text, "4");                 // the integer 4 and object 4 stay two entries
    EXPECT_TRUE(info.GetColorSpaces().At(3).IsRef());
    EXPECT_EQ(info.GetColorSpaces().At(3).GetObjNum(), 4);
    EXPECT_EQ(got[4].flags, CSUsageResources | CSUsageShading);  // 10 0 R, by the form and the shading
    // The resource flag is absent although the form's /ColorSpace dictionary has /_Mv_VALUES
    // /DeviceGray and the pattern's has /X /DeviceGray. The first key is passed over as no real
    // colour space name, and the second dictionary is not walked.
    EXPECT_EQ(got[5].text, "/DeviceGray");
    EXPECT_EQ(got[5].flags, CSUsageImage);  // the soft mask
    // The base of the Indexed space gets an entry of its own, placed after the spaces met
    // directly. The page group's /DeviceCMYK is counted separately in GetGroupColorSpaces.
    EXPECT_EQ(got[6].text, "/DeviceCMYK");
    EXPECT_EQ(got[6].flags, CSUsageResources | CSUsageIndexedBase);
}

namespace {

// Spot colours: Varnish over CMYK, Orange over Lab, Green over Lab and CMYK, a DeviceN
// of the process colours and Orange, None and All, and a three-colorant DeviceN.
std::vector<std::string> SpotObjects()
{
    // Both tints are exponential functions with N 1, so full tint yields exactly C1. The CMYK one
    // gives 0.1 0.2 0.3 0.4, reported as 10 20 30 40 percent; the Lab one gives 60 50 70, reported
    // unscaled.
    const std::string cmykTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.1 0.2 0.3 0.4] /N 1 >>";
    const std::string labTint = "<< /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [60 50 70] /N 1 >>";
    const std::string lab = "[/Lab << /WhitePoint [0.9642 1 0.8249] >>]";
    return {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /ColorSpace << "
        "/A [/Separation /Varnish /DeviceCMYK " + cmykTint + "] "
        "/B [/Separation /Orange " + lab + " " + labTint + "] "
        "/C [/DeviceN [/Cyan /Magenta /Yellow /Black /Orange] /DeviceCMYK "
        "<< /FunctionType 2 /Domain [0 1 0 1 0 1 0 1 0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>] "
        "/D [/Separation /None /DeviceCMYK " + cmykTint + "] "
        "/E [/Separation /All /DeviceCMYK " + cmykTint + "] "
        "/F [/Separation /Green /DeviceCMYK " + cmykTint + "] "
        "/G [/Separation /Green " + lab + " " + labTint + "] "
        "/H [/DeviceN [/P1 /P2 /Deep#20Blue] /DeviceRGB "
        "<< /FunctionType 2 /Domain [0 1 0 1 0 1] /C0 [1 1 1] /C1 [0 0 0] /N 1 >>] "
        "/I [/Separation /blue /DeviceCMYK " + cmykTint + "] "
        ">> >> >>",
    };
}

}  // namespace

// The name list leaves out the process colours, None and All, and holds Orange once though two
// spaces use it. It is sorted by character code, so lower-case "blue" comes after "Varnish", and
// #20 in a PDF name is decoded to a space.
TEST(PDFInfo, SpotColoursAndColorantValues)
{
    OpenDoc d(MakePDF(SpotObjects()));
    d.Collect();
    EXPECT_EQ(Names(d.info.GetSpotColorNames()),
        (std::vector<std::string>{"Deep Blue", "Green", "Orange", "P1", "P2", "Varnish", "blue"}));
    EXPECT_EQ(d.info.GetSpotColorNames().GetStoredColorType(), 0);
    // Green: the Lab space for 'Lab ', the CMYK one for 'CMYK', the first met otherwise.
    const MvVector lab = d.info.GetColorantValue("Green", kLab, 7, false);
    EXPECT_EQ(lab.GetColorType(), kLab);
    EXPECT_EQ(Values(lab), (std::vector<double>{60, 50, 70}));
    const MvVector cmyk = d.info.GetColorantValue("Green", kCMYK, 7, false);
    EXPECT_EQ(cmyk.GetColorType(), kCMYK);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(cmyk[i], 10.0 * (i + 1), 1e-9);
    // No RGB alternate exists for Green, so the answer is the CMYK one from /F, which stands
    // before /G. The value isn't converted: callers must look at the returned colour type instead
    // of assuming the one they asked for.
    EXPECT_EQ(d.info.GetColorantValue("Green", kRGB, 7, false).GetColorType(), kCMYK);
    // The tolerant name test: case and underscores.
    EXPECT_EQ(d.info.GetColorantValue("GREEN", kLab, 7, false).GetColorType(), kLab);
    // The third of three colorants: tint (0 0 100) through the DeviceN transform.
    const MvVector third = d.info.GetColorantValue("Deep_Blue", 0, 7, false);
    EXPECT_EQ(third.GetColorType(), kRGB);
    // Only P1 at full tint feeds a 1 into the function. For the third colorant the first input is
    // 0, which selects C0, 1 1 1, scaled to 255 for RGB; P1 selects C1 and gives 0 0 0.
    EXPECT_EQ(Values(third), (std::vector<double>{255, 255, 255}));  // the function reads the first input only
    const MvVector first = d.info.GetColorantValue("P1", 0, 7, false);
    EXPECT_EQ(Values(first), (std::vector<double>{0, 0, 0}));  // C0..C1 over the first input only
    // Search flags: Varnish is only a Separation.
    EXPECT_EQ(d.info.GetColorantValue("Varnish", 0, SearchDeviceN, false).GetDim(), 0);
    EXPECT_EQ(d.info.GetColorantValue("Varnish", 0, SearchSeparation, false).GetDim(), 4);
    // Misses.
    const MvVector miss = d.info.GetColorantValue("Magenta Pink", kLab, 7, false);
    EXPECT_EQ(miss.GetDim(), 0);
    EXPECT_EQ(miss.GetColorType(), 0);
    // The last argument decides how a miss is reported: false returns an empty vector with colour
    // type 0, true raises NotFound.
    EXPECT_MV_ERROR_AT(d.info.GetColorantValue("Magenta Pink", kLab, 7, true), MvErr::NotFound, "PDFInfo", 1280);
}

// Several DeviceN spaces, and optionally the output intent, may each give a printing order, and
// Collect must merge them into one list without repeats.
TEST(PDFInfo, PrintingOrderMerges)
{
    // Makes one DeviceN space per order, using the names both as colorants and as its
    // /PrintingOrder. intentOrder is inserted as raw PDF text, so callers write the slashes
    // themselves; that also lets the last check put a number where a name belongs.
    auto withOrders = [](const std::vector<std::vector<std::string>>& orders, const std::string& intentOrder) {
        std::string spaces;
        int k = 0;
        for (const auto& order : orders) {
            std::string names;
            for (const auto& n : order)
                names += " /" + n;
            spaces += "/N" + std::to_string(k++) + " [/DeviceN [" + names + "] /DeviceCMYK "
                "<< /FunctionType 2 /Domain [0 1 0 1 0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >> "
                "<< /MixingHints << /PrintingOrder [" + names + "] >> >>] ";
        }
        std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
        if (!intentOrder.empty())
            catalog += " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX /MixingHints << /PrintingOrder ["
                + intentOrder + "] >> >>]";
        catalog += " >>";
        return MakePDF({catalog, "<< /Type /Pages /Kids [3 0 R] >>",
            "<< /Type /Page /Parent 2 0 R /Resources << /ColorSpace << " + spaces + ">> >> >>"});
    };
    // In the first case Violet precedes the shared Orange, so it is inserted ahead of it. In the
    // second the contradicting order changes nothing, and Violet, which shares no name with the
    // list, goes to the front. In the third the intent's order leads and Orange isn't repeated. A
    // subset adds nothing, and in the last case Orange keeps its place after Deep_Blue.
    struct Case {
        std::vector<std::vector<std::string>> orders;
        std::string intent;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"Orange", "Green"}, {"Violet", "Orange"}}, "", {"Violet", "Orange", "Green"}},
        {{{"Green", "Orange"}, {"Orange", "Green"}, {"Violet"}}, "", {"Violet", "Green", "Orange"}},
        {{{"Orange"}}, "/Cyan /Magenta /Yellow /Black /Orange", {"Cyan", "Magenta", "Yellow", "Black", "Orange"}},
        {{{"Green", "Orange", "Violet"}, {"Orange"}}, "", {"Green", "Orange", "Violet"}},
        {{{"Deep_Blue", "Orange"}}, "/Deep_Blue", {"Deep_Blue", "Orange"}},
    };
    for (const Case& c : cases) {
        // The first expected name labels a failure, so a new case needs at least one expected
        // name.
        SCOPED_TRACE(c.expected[0]);
        OpenDoc d(withOrders(c.orders, c.intent));
        d.Collect();
        EXPECT_EQ(Names(d.info.GetPrintingOrder()), c.expected);
    }
    OpenDoc bad(withOrders({{"Orange"}}, "5"));
    EXPECT_PDF_ERROR(bad.Collect(), "3 pdfErrExpectedName");
}

// Covers three sources of an output profile: embedded in the intent, referenced as an external
// file, and installed on the system under a matching condition identifier.
TEST(PDFInfo, SpectralDataAndOutputProfiles)
{
    MvTempDir dir;
    const std::string profileBytes = MvReadWholeFile(kCMYKPrinterProfilePath);
    ASSERT_FALSE(profileBytes.empty());
    std::filesystem::create_directories(dir.Path() / "sub");
    MvWriteWholeFile(dir.Path() / "sub" / "ref.icc", profileBytes);
    // Two intents: a PDF/A one with spectral data, then the PDF/X one with an embedded profile.
    const std::string intents = "[<< /Type /OutputIntent /S /GTS_PDFA1 /SpectralData << /Cyan 5 0 R /Black 6 0 R >> >> "
                                "<< /Type /OutputIntent /S /GTS_PDFX /DestOutputProfile 4 0 R >>]";
    {
        // The "null" string is a placeholder that keeps the numbering right: the profile has to be
        // object 4 and the spectral streams 5 and 6, as the intents refer to them.
        OpenDoc d(MakePDF({"<< /Type /Catalog /Pages 2 0 R /OutputIntents " + intents + " >>",
            "<< /Type /Pages /Kids [] >>", "null", Stream("/N 4", profileBytes), Stream("", "cyan text"),
            Stream("", "black text")}));
        d.Collect();
        EXPECT_EQ(Names(d.info.GetSpectralDataNames()), (std::vector<std::string>{"Black", "Cyan"}));
        // Spectral texts share their index with the names, and the names are sorted. Index 0 is
        // therefore Black, although /Cyan is written first in the dictionary.
        EXPECT_STREQ(d.info.GetSpectralData()[0], "black text");
        ASSERT_TRUE(d.info.GetOutputProfile());
        EXPECT_EQ(Names(d.info.GetOutputProfileChannels()),
            (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black"}));
    }
    // Referenced: a web address is skipped, the relative path is read from the PDF's folder.
    {
        OpenDoc d(MakePDF({"<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX "
                           "/DestOutputProfileRef << /URLs [<< /FS /URL /F (http://example.invalid/p.icc) >> "
                           "<< /F (sub/ref.icc) >>] >> >>] >>",
                      "<< /Type /Pages /Kids [] >>"}),
            dir.Path().string() + "/");
        MvICCProfileRef profileRef;
        PDFTools::GetOutputIntentProfile(d.doc.Get(), profileRef);
        EXPECT_TRUE(profileRef.HasProfile());
        // A profile loaded through the reference carries no path of its own, whereas the installed
        // one further down is identified by its file name.
        EXPECT_STREQ(profileRef.GetFileSpec().GetPath(), "");
    }
    // Installed: the CMYK profile whose identifier matches, an RGB one of the same name passed over.
    MvTempDir color;
    // Writes a minimal printer profile whose 'targ' text holds the identifier, as in "ICCHDAT
    // FOGRA39". That text is what the lookup has to match, since the file names don't contain it.
    auto write = [&](const std::string& name, int space, const std::string& id) {
        MvObjectPtr<MvICCProfile> p;
        p.Adopt(new MvICCProfile);
        p->GetHeader().deviceClass = MV_FOURCC('p', 'r', 't', 'r');
        p->GetHeader().colorSpace = uint32_t(space);
        p->GetHeader().pcs = MV_FOURCC('L', 'a', 'b', ' ');
        MvObjectPtr<MvICCTag> targ;
        targ.Adopt(NewICCTag(MvICCSig::Text, MV_FOURCC('t', 'a', 'r', 'g')));
        targ->SetType(MvICCSig::Text);
        targ->SetFromText(MvString(("ICCHDAT " + id + "\n").c_str()));
        p->AddTag(targ.Get(), false);
        p->WriteFile(MvFileSpec(MvString(color.File(name).c_str())), 0, true);
    };
    write("a-rgb.icc", kRGB, "FOGRA39");
    write("b-cmyk.icc", kCMYK, "FOGRA39");
    // The profile list is a singleton and may hold profiles from an earlier folder, so it is reset
    // once the new folder is set and before the first lookup.
    SetProfileFolder(MvString(color.Path().string().c_str()));
    MvProfileListMgr::GetInstance()->ResetForTests();
    auto byId = [](const std::string& id) {
        return MakePDF({"<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /S /GTS_PDFX /Type /OutputIntent "
                        "/OutputConditionIdentifier (" + id + ") >>] >>",
            "<< /Type /Pages /Kids [] >>"});
    };
    {
        OpenDoc d(byId("FOGRA39"));
        MvICCProfileRef profileRef;
        PDFTools::GetOutputIntentProfile(d.doc.Get(), profileRef);
        EXPECT_TRUE(profileRef.HasProfile());
        EXPECT_EQ(profileRef.GetFileSpec().GetFileName(), MvString("b-cmyk.icc"));
        OpenDoc other(byId("Unknown"));
        // Reuses the reference that still holds the FOGRA39 profile on purpose: a failed lookup
        // must clear it, or the caller would go on with the previous document's profile.
        PDFTools::GetOutputIntentProfile(other.doc.Get(), profileRef);
        EXPECT_FALSE(profileRef.HasProfile());
    }
    // Restores the shared state, as the temporary folder disappears with this test. The checks
    // since the folder was set are EXPECTs, which carry on after a failure; an ASSERT among them
    // would return early and skip this.
    MvProfileListMgr::GetInstance()->ResetForTests();
    SetProfileFolder(MvString());
}

// Opening the file without its password succeeds; the error comes only when Collect needs the
// contents. The page list is still empty after both failed calls.
TEST(PDFInfo, EncryptedWithoutKeyAndNullDocument)
{
    // Declared before doc so that the modules outlive the document, the same order as in OpenDoc,
    // which can't be used here because it takes PDF text and not a file.
    PDFTestModules modules({}, {}, true);
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    const std::string path = std::string(MV_PDF_TEST_DATA) + "/user-password.pdf";
    doc->Open(new MvFile(MvFileSpec(path.c_str()), MvFile::kModeRead), true);
    PDFInfo info;
    EXPECT_PDF_ERROR(info.Collect(doc.Get(), false), "22");
    EXPECT_MV_ERROR(info.Collect(nullptr, false), MvErr::ArgErr);
    EXPECT_EQ(info.GetPages().GetSize(), 0);
}

TEST(PDFInfo, ColorantValuesMatchARendererAtFullTint)
{
    // Only where mupdf-tools is installed: mutool paints each spot colour of a CMYK
    // alternate at full tint into a CMYK pixel map.
    if (std::system("mutool -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
    MvTempDir dir;
    struct Spot {
        const char* name;
        const char* tint;
    } spots[] = {
        {"Varnish", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.1 0.2 0.3 0.4] /N 1 >>"},
        {"Gold", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.35 0.9 0.05] /N 1 >>"},
        {"Rubine", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0.3 0.03] /N 1.5 >>"},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        const std::string content = "/S cs 1 scn 0 0 100 100 re f";
        // This file is read by another program, so the page tree root has the /Count that the PDF
        // standard requires; the documents above do without it. The rectangle fills the whole
        // MediaBox, so the first pixel shows the spot colour.
        const std::string text = MakePDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << /ColorSpace << /S "
            "[/Separation /" + std::string(s.name) + " /DeviceCMYK " + s.tint + "] >> >> >>",
            Stream("", content)});
        const std::string pdf = dir.File("spot.pdf");
        const std::string pam = dir.File("spot.pam");
        MvWriteWholeFile(pdf, text);
        ASSERT_EQ(std::system(("mutool draw -q -c cmyk -r 9 -o " + pam + " " + pdf + " 1 2>/dev/null").c_str()), 0);
        const std::string pixels = MvReadWholeFile(pam);
        // A PAM file has a text header ending in "ENDHDR\n", 7 characters, with the raw samples
        // right behind it. Channel c of the first pixel is therefore at offset at + 7 + c. Without
        // the npos check that sum would wrap round and read header bytes.
        const size_t at = pixels.find("ENDHDR\n");
        ASSERT_NE(at, std::string::npos);
        OpenDoc d(text);
        d.Collect();
        const MvVector value = d.info.GetColorantValue(s.name, kCMYK, 7, true);
        ASSERT_EQ(value.GetDim(), 4);
        // Percent times 2.55 gives the 8-bit scale: Gold's yellow, 90, becomes 229.5, and the
        // tolerance of 1 absorbs the rounding. The cast to uint8_t matters because plain char may
        // be signed and would turn such a sample negative. Rubine's exponent of 1.5 has no effect,
        // as 1 to any power is 1.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(uint8_t(pixels[at + 7 + size_t(c)]), value[c] * 2.55, 1.0) << "channel " << c;
    }
}
