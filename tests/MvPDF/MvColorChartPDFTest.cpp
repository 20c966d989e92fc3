// Charts from PDF files: the spot colours, the CxF data of output intents, and loading a
// PDF file as a chart.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvPDF/MvHostModules.h"
#include "MvPDF/PDFTools.h"
#include "MvPDFBuilder.h"
#include "PDFTestSupport.h"

namespace {

// Data sets are looked up and compared by these four-character codes. The trailing space in the
// Lab code is part of its value.
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

// Separations Red and Green over Lab, Cyan-ish Teal over CMYK, and None.
std::string SpotPDF()
{
    // Red and Green both name this array as their alternate space, so their tint functions yield
    // L*, a* and b* directly, while the functions of Teal and None yield CMYK fractions from 0 to
    // 1.
    const std::string lab = "[/Lab << /WhitePoint [0.9642 1 0.8249] >>]";
    // An entry's position in the list is the object number the references rely on: the catalog is
    // 1, the page tree 2 and the page 3. Inserting or moving an entry breaks links such as 2 0 R.
    return MakePDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /ColorSpace << "
        "/A [/Separation /Red " + lab + " << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [50 70 40] /N 1 >>] "
        "/B [/Separation /Green " + lab + " << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [60 -60 40] /N 1 >>] "
        "/C [/Separation /Teal /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0.3 0] /N 1 >>] "
        "/D [/Separation /None /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>] "
        ">> >> >>"});
}

std::vector<std::string> SampleNames(const MvColorChart& chart)
{
    // The names come back in patch order, so comparing the result with a list checks the order and
    // the number of patches as well as the texts.
    std::vector<std::string> r;
    for (int i = 0; i < chart.GetInfo().GetPatchCount(); ++i)
        r.push_back(chart.GetInfo().GetPatchField(i, MvPatchField::SampleName).c_str());
    return r;
}

// A CxF3 document of two objects measured in Lab under its one ColorSpecification.
const char* const kCxF = R"(<?xml version="1.0" encoding="UTF-8"?>
<cc:CxF xmlns:cc="http://colorexchangeformat.com/CxF3-core">
 <cc:Resources>
  <cc:ObjectCollection>
   <cc:Object ObjectType="Standard" Name="Orange" Id="a">
    <cc:ColorValues><cc:ColorCIELab ColorSpecification="CS1"><cc:L>60</cc:L><cc:A>50</cc:A><cc:B>70</cc:B></cc:ColorCIELab></cc:ColorValues>
   </cc:Object>
   <cc:Object ObjectType="Standard" Name="Violet" Id="b">
    <cc:ColorValues><cc:ColorCIELab ColorSpecification="CS1"><cc:L>30</cc:L><cc:A>40</cc:A><cc:B>-50</cc:B></cc:ColorCIELab></cc:ColorValues>
   </cc:Object>
  </cc:ObjectCollection>
  <cc:ColorSpecificationCollection>
   <cc:ColorSpecification Id="CS1">
    <cc:TristimulusSpec><cc:Illuminant>D50</cc:Illuminant><cc:Observer>2_Degree</cc:Observer></cc:TristimulusSpec>
   </cc:ColorSpecification>
  </cc:ColorSpecificationCollection>
 </cc:Resources>
</cc:CxF>)";

// Builds the body of a stream object. /Length covers the data bytes alone; the line break before
// endstream is a separator and must stay out of the count.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace

TEST(MvColorChartPDF, SeparationsOneChartOrOnePerType)
{
    MvRegisterHostModules();
    MvTempDir dir;
    MvWriteWholeFile(dir.File("spots.pdf"), SpotPDF());
    const MvFileSpec file(MvString(dir.File("spots.pdf").c_str()));
    // With 1 as the second argument all separations land in a single chart, and with 0, further
    // down, they are split into one chart per colour type.
    const MvArray<MvColorChart> one = MvColorChart::ChartsFromSeparations(file, 1);
    ASSERT_EQ(one.GetSize(), 1);
    // The single chart is in Lab although Teal is defined over CMYK, so Teal must have been
    // converted to get its column here.
    EXPECT_EQ(one[0].GetDataSet(0).GetColorType(), kLab);
    EXPECT_EQ(one[0].GetDataSet(0).GetCols(), 3);
    // The order is alphabetical, not that of the resource dictionary, where Red comes before
    // Green. Teal carries the suffix [CMYK] because its own type differs from the chart's, and
    // None yields no patch.
    EXPECT_EQ(SampleNames(one[0]), (std::vector<std::string>{"Green", "Red", "Teal [CMYK]"}));
    const MvArray<MvColorChart> perType = MvColorChart::ChartsFromSeparations(file, 0);
    // Lab comes first with Red and Green, then CMYK with Teal alone. There the name needs no
    // suffix, since the chart has the ink's own type.
    ASSERT_EQ(perType.GetSize(), 2);
    EXPECT_EQ(perType[0].GetDataSet(0).GetColorType(), kLab);
    EXPECT_EQ(perType[0].GetDataSet(0).GetCols(), 2);
    EXPECT_EQ(perType[1].GetDataSet(0).GetColorType(), kCMYK);
    EXPECT_EQ(SampleNames(perType[1]), (std::vector<std::string>{"Teal"}));
    // Row 0 is cyan and column 0 is Teal. The function's full tint value of 1 becomes 100, so
    // chart values are percentages.
    EXPECT_NEAR(perType[1].GetDataSet(0)(0, 0), 100.0, 1e-9);
    // No output intents: loading the file takes the separations, extension "cxf".
    EXPECT_EQ(MvColorChart::ChartsFromOutputIntents(file).GetSize(), 0);
    const MvColorChart loaded(file);
    EXPECT_EQ(loaded.GetDataSet(0).GetCols(), 3);
    EXPECT_STREQ(loaded.GetFileSpec().GetExtension(), "cxf");
    // No separations at all: one chart without data sets.
    MvWriteWholeFile(dir.File("none.pdf"), MakePDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] >>"}));
    // The page tree has no kids, so there are no resources to collect separations from. The result
    // is still an array of one chart, which means a caller has to look at the data set count, not
    // at the array size, to see that nothing was found.
    const MvArray<MvColorChart> empty =
        MvColorChart::ChartsFromSeparations(MvFileSpec(MvString(dir.File("none.pdf").c_str())), 1);
    ASSERT_EQ(empty.GetSize(), 1);
    EXPECT_EQ(empty[0].GetDataSetCount(), 0);
}

TEST(MvColorChartPDF, OutputIntentsWithCxFData)
{
    MvRegisterHostModules();
    MvTempDir dir;
    // The first intent has no /SpectralData and must be skipped without an error, so two intents
    // give just one chart.
    const std::string intents = "[<< /Type /OutputIntent /S /GTS_PDFX >> << /Type /OutputIntent /S /GTS_PDFX "
                                "/SpectralData << /Spot 4 0 R >> >>]";
    // The null object takes number 3, which keeps the CxF stream at number 4, where /Spot 4 0 R
    // points.
    MvWriteWholeFile(dir.File("cxf.pdf"), MakePDF({"<< /Type /Catalog /Pages 2 0 R /OutputIntents " + intents + " >>",
                                              "<< /Type /Pages /Kids [] >>", "null", Stream("", kCxF)}));
    const MvFileSpec file(MvString(dir.File("cxf.pdf").c_str()));
    const MvArray<MvColorChart> charts = MvColorChart::ChartsFromOutputIntents(file);
    ASSERT_EQ(charts.GetSize(), 1);
    ASSERT_GT(charts[0].GetDataSetCount(), 0);
    // Rows are L*, a*, b* and columns are the CxF objects in document order: (0, 0) is the L* of
    // Orange, 60, and (2, 1) is the b* of Violet, -50.
    const MvMatrix lab = charts[0].GetDataSetByType(kLab);
    ASSERT_EQ(lab.GetCols(), 2);
    EXPECT_DOUBLE_EQ(lab(0, 0), 60.0);
    EXPECT_DOUBLE_EQ(lab(2, 1), -50.0);
    const MvColorChart loaded(file);
    EXPECT_GT(loaded.GetDataSetCount(), 0);
    EXPECT_STREQ(loaded.GetFileSpec().GetExtension(), "cxf");
    // A text that is no CxF document is error 19.
    MvWriteWholeFile(dir.File("bad.pdf"), MakePDF({"<< /Type /Catalog /Pages 2 0 R /OutputIntents " + intents + " >>",
                                              "<< /Type /Pages /Kids [] >>", "null", Stream("", "<notcxf/>")}));
    // Spectral data that is present but unusable has to throw. An empty array is the answer only
    // when a file has no such data.
    EXPECT_MV_ERROR(MvColorChart::ChartsFromOutputIntents(MvFileSpec(MvString(dir.File("bad.pdf").c_str()))),
        MvErr::FormatErr);
}

TEST(MvColorChartPDF, EncryptedWithoutKeyIsAClearError)
{
    MvRegisterHostModules();
    // The password is not supplied, so the call must fail with error 22 rather than return an
    // empty array, which would look like a file without output intents.
    const MvFileSpec file(MvString((std::string(MV_PDF_TEST_DATA) + "/user-password.pdf").c_str()));
    EXPECT_PDF_ERROR(MvColorChart::ChartsFromOutputIntents(file), "22");
}

// Every file kind of chart loading and writing, tried as a new user would: a chart is
// written to each kind that can be written and read back, and real files of the kinds
// that are only read are opened through the file constructor.
TEST(MvColorChartPDF, EveryFileKindThroughTheChart)
{
    MvRegisterHostModules();
    MvTempDir dir;
    MvColorChart chart;
    // Both matrices start with no columns and gain one per patch. Column p of each describes the
    // same patch, so the two must be filled in step.
    MvMatrix cmyk(4, 0, kCMYK);
    MvMatrix lab(3, 0, kLab);
    const double inks[3][4] = {{100, 0, 0, 0}, {0, 100, 0, 0}, {20, 30, 40, 50}};
    const double labs[3][3] = {{55, -37, -50}, {48, 74, -3}, {50, 5, 10}};
    for (int p = 0; p < 3; ++p) {
        // The same vector serves both matrices: SetData changes it from four values to three, and
        // the colour type has to be set anew to match each time.
        MvVector v;
        v.SetData(4, inks[p]);
        v.SetColorType(kCMYK);
        cmyk.InsertColumn(-1, v);
        v.SetData(3, labs[p]);
        v.SetColorType(kLab);
        lab.InsertColumn(-1, v);
    }
    chart.AddDataSet(cmyk, kMvDataSetReplaceType);
    chart.AddDataSet(lab, kMvDataSetReplaceType);
    for (int p = 0; p < 3; ++p)
        chart.SetPatchField(MvPatchField::SampleName, p, MvString::Format("P%d", p + 1));

    // One row of the round trip. The name's extension is all that WriteFile is told about the
    // wanted format.
    struct Written {
        const char* name;
        int type;  // the data set read back
    };
    // The expected type depends on the format, not on the chart: c.act is read back as RGB
    // although the chart holds only CMYK and Lab, so writing it involves a conversion.
    const Written written[] = {{"c.txt", kLab}, {"c.it8", kCMYK}, {"c.ti3", kLab}, {"c.csc", kCMYK}, {"c.xml", kLab},
        {"c.cxf", kLab}, {"c.ase", kLab}, {"c.aco", kLab}, {"c.act", MV_FOURCC('R', 'G', 'B', ' ')},
        {"c.icc", kCMYK}};
    for (const Written& w : written) {
        SCOPED_TRACE(w.name);
        const MvFileSpec file(MvString(dir.File(w.name).c_str()));
        ASSERT_NO_THROW(chart.WriteFile(file));
        // Declared ahead of the assertion because a variable created inside the macro's statement
        // would be gone by the next line.
        MvColorChart back;
        ASSERT_NO_THROW(back = MvColorChart(file));
        // Only the number of patches is compared, so values that a format rounds or converts do
        // not matter here.
        EXPECT_EQ(back.GetDataSetByType(w.type).GetCols(), 3);
    }
    // Images are written, not read.
    for (const char* name : {"c.ppm", "c.tif", "c.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(chart.WriteFile(MvFileSpec(MvString(dir.File(name).c_str()))));
        EXPECT_GT(MvReadWholeFile(dir.File(name)).size(), 0u);
    }
    // CSV: CGATS text with commas.
    MvWriteWholeFile(dir.File("c.csv"),
        "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID,LAB_L,LAB_A,LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n1,95,0,-2\nEND_DATA\n");
    // The single line between BEGIN_DATA and END_DATA makes one column. The text states no field
    // or set counts, so the reader has to do without them.
    EXPECT_EQ(MvColorChart(MvFileSpec(MvString(dir.File("c.csv").c_str()))).GetDataSetByType(kLab).GetCols(), 1);
    // Real files of the Debian packages and PDF files of both kinds.
    MvWriteWholeFile(dir.File("spots.pdf"), SpotPDF());
    const std::string intents = "[<< /Type /OutputIntent /S /GTS_PDFX /SpectralData << /Spot 4 0 R >> >>]";
    MvWriteWholeFile(dir.File("cxf.pdf"), MakePDF({"<< /Type /Catalog /Pages 2 0 R /OutputIntents " + intents + " >>",
                                              "<< /Type /Pages /Kids [] >>", "null", Stream("", kCxF)}));
    // The number is the expected patch count, and 0 means that the presence of a data set is
    // enough. The two absolute paths must exist on the test machine. The spots file gives 3
    // because None is left out, and the CxF file gives 2.
    const std::pair<std::string, int> real[] = {{"/usr/share/color/icc/FOGRA39L.ti3", 1617},
        {"/usr/share/color/icc/colord/Crayons.icc", 0}, {dir.File("spots.pdf"), 3}, {dir.File("cxf.pdf"), 2}};
    for (const auto& [path, patches] : real) {
        SCOPED_TRACE(path);
        const MvColorChart read(MvFileSpec(MvString(path.c_str())));
        // This has to stop the test on failure, because the next step takes data set 0.
        ASSERT_GT(read.GetDataSetCount(), 0);
        if (patches > 0) {
            EXPECT_EQ(read.GetDataSet(0).GetCols(), patches);
        }
    }
}
