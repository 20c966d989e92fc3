/*
 * Turns charts of device values and Lab into spot-ink charts with MakeSpotInkChart and checks them
 * in memory and through CxF/X-4 files. The first test follows FOGRA39L through the writer, then
 * looks at the XML itself and at what MvCxFReader makes of it. The second uses small hand-made
 * matrices to pin down which patches stay, how they are numbered and which keywords are carried
 * over or filled in. The third writes a chart, reads it, writes that reading again and compares
 * values, patch fields and the two texts.
 */
#include <filesystem>
#include <map>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvCxFTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "MvTestSupport.h"

namespace {

const char* const kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
// FOGRA39L.ti3 (counted with awk over its data): 112 patches print at most one ink, 6
// print one ink over solid black, 24 of the 112 are black below the solid.
constexpr int kFograPatches = 1617;
// 112 patches with at most one ink plus the 6 over solid black. The remaining 1617 - 118 = 1499
// are what leftOut has to report when the ramp is kept.
constexpr int kFograCharacterising = 118;
// Part of the 118, so dropping the ramp leaves 118 - 24 = 94 patches and raises leftOut to 1523.
constexpr int kFograBlackRamp = 24;

// Copies by the stated length instead of up to the first zero byte, and gives gtest a type it can
// compare with literals and print.
std::string Std(const MvString& s)
{
    return std::string(s.c_str(), size_t(s.GetLength()));
}

MvColorChart Fogra39()
{
    MvFileSpec file;
    file.SetPath(kFogra39);
    return MvColorChart(file);
}

std::string Attribute(const TiXmlElement* e, const char* name)
{
    const char* value = e ? e->Attribute(name) : nullptr;
    return value ? value : "<none>";
}

std::string Text(TiXmlElement* root, const char* path)
{
    const TiXmlElement* e = MvTinyXMLWriter::FindElementByPath(root, path);
    return e && e->GetText() ? e->GetText() : "<none>";
}

} // namespace

// A CMYK chart written as CxF/X-4 and read back by the reader's spot-ink path: the
// process inks with the descriptions given, D50 and 2 degrees, and every patch that
// characterises an ink with its measurement and tint.
TEST(MvCxFSpotInkChart, ProcessInksOfACMYKChartReadBack)
{
    const MvColorChart source = Fogra39();
    // The second argument asks for black's tints below the solid to be kept; hasBlackRamp then
    // tells whether the chart had such tints.
    MvCxFWriter::SpotInkChart made = MvCxFWriter::MakeSpotInkChart(source, true);
    EXPECT_TRUE(made.hasBlackRamp);
    EXPECT_EQ(made.chart.GetInfo().GetPatchCount(), kFograCharacterising);
    EXPECT_EQ(made.leftOut, kFograPatches - kFograCharacterising);
    // A reference into made.chart, not a copy: the keywords set through it must reach the writer
    // below. They are given for index 0, Cyan, alone, so that Magenta can show what is written for
    // an ink without a description.
    MvColorChartInfo& info = made.chart.GetInfo();
    info.SetIndexedKeyword(MvChartKey::SpotInkInventoryId, 0, "C-17");
    info.SetIndexedKeyword(MvChartKey::SpotInkSubstrateName, 0, "Gloss 115");
    info.SetIndexedKeyword(MvChartKey::SpotInkPrintProcess, 0, "OffsetLithography");
    info.SetIndexedKeyword(MvChartKey::SpotInkSurfaceFinish, 0, "Gloss Varnished");

    MvTempDir dir;
    MvFileSpec file;
    file.SetPath(dir.File("FOGRA39L.cxf").c_str());
    MvCxFWriter(made.chart).WriteFile(file);

    // The document's CxF/X-4 parts.
    MvTinyXMLWriter doc;
    doc.Parse(MvString(MvReadWholeFile(dir.File("FOGRA39L.cxf")).c_str()));
    TiXmlElement* root = doc.GetRootElement();
    ASSERT_NE(root, nullptr);
    // TinyXML does not resolve namespaces. The declaration is an ordinary attribute here, and
    // "sic:" in the element names below is a literal part of the name.
    EXPECT_NE(Attribute(root, "xmlns:sic"), "<none>");
    EXPECT_EQ(Text(root, "Resources/ColorSpecificationCollection/ColorSpecification/TristimulusSpec/Illuminant"), "D50");
    EXPECT_EQ(Text(root, "Resources/ColorSpecificationCollection/ColorSpecification/TristimulusSpec/Observer"),
        "2_Degree");
    // FOGRA39L names no measurement source: none is written.
    EXPECT_EQ(Text(root, "Resources/ColorSpecificationCollection/ColorSpecification/MeasurementSpec/Device/"
                         "DeviceIllumination"),
        "<none>");
    // The elements belong to doc, which has to outlive this map.
    std::map<std::string, const TiXmlElement*> inks;
    const TiXmlElement* custom = MvTinyXMLWriter::FindElementByPath(root, "CustomResources");
    ASSERT_NE(custom, nullptr);
    for (const TiXmlElement* si = custom->FirstChildElement("sic:SpotInkCharacterisation"); si;
         si = si->NextSiblingElement("sic:SpotInkCharacterisation"))
        inks[Attribute(si, "SpotInkName")] = si;
    for (const char* name : {"Cyan", "Magenta", "Yellow", "Black"})
        ASSERT_TRUE(inks.count(name)) << name;
    EXPECT_EQ(Attribute(inks["Cyan"], "InventoryID"), "C-17");
    EXPECT_EQ(Attribute(inks["Cyan"], "SubstrateName"), "Gloss 115");
    EXPECT_EQ(Attribute(inks["Cyan"], "PrintProcess"), "OffsetLithography");
    EXPECT_EQ(Attribute(inks["Cyan"], "SurfaceFinish"), "Gloss Varnished");
    EXPECT_EQ(Attribute(inks["Magenta"], "SubstrateName"), "Generic");
    EXPECT_EQ(Attribute(inks["Magenta"], "SubstrateType"), "Coated Paper");
    EXPECT_EQ(Attribute(inks["Magenta"], "InventoryID"), "<none>");

    // The reader's spot-ink path.
    MvCxFReader reader;
    ASSERT_EQ(reader.ReadFile(file, nullptr), MvCxFError::None);
    ASSERT_TRUE(reader.GetSpotInks().keys.Find("Cyan") >= 0);
    // Selecting the data set fills the colour data with two matrices, the measurement at 0 and the
    // device tints at 1. Both have one column per patch.
    reader.SelectDataSet(0, nullptr);
    ASSERT_EQ(reader.GetColorData().GetSize(), 2);
    // The comparison is made in Lab whatever type the measurement was read in.
    const MvMatrix lab = ColorConvert(MvColorType::Lab, reader.GetColorData()[0]);
    const MvMatrix device = reader.GetColorData()[1];
    const MvColorChartInfo& got = reader.GetChartInfo();
    // Channel by name; the source's CMYK order.
    std::map<std::string, int> channel;
    // A device row and the SpotId index of its ink are the same number. Going through the name
    // keeps the checks independent of the order in which the reader lists the inks.
    for (int j = 0; j < device.GetRows(); ++j)
        channel[Std(got.GetIndexedKeyword(MvChartKey::SpotId, j))] = j;
    const char* process[] = {"Cyan", "Magenta", "Yellow", "Black"};
    ASSERT_TRUE(channel.count("Cyan"));
    EXPECT_EQ(Std(got.GetIndexedKeyword(MvChartKey::SpotInkInventoryId, channel["Cyan"])), "C-17");
    EXPECT_EQ(Std(got.GetIndexedKeyword(MvChartKey::SpotInkPrintProcess, channel["Cyan"])), "OffsetLithography");
    const MvMatrix sourceLab = source.GetDataSetByType(MvColorType::Lab);
    const MvMatrix sourceCMYK = source.GetDataSetByType(MvColorType::CMYK);
    // The patches of the chart written, in its order, each once: the bare substrate that
    // completes every ink's set and the solid black under the inks over black among them.
    ASSERT_EQ(reader.GetChartInfo().GetPatchCount(), kFograCharacterising);
    ASSERT_EQ(lab.GetCols(), kFograCharacterising);
    int overBlack = 0;
    for (int p = 0; p < lab.GetCols(); ++p) {
        SCOPED_TRACE(p);
        // Mind the argument order: the chart info takes the patch first and the field second, the
        // chart takes the field first.
        EXPECT_EQ(Std(got.GetPatchField(p, MvPatchField::SampleId)),
            Std(made.chart.GetPatchField(MvPatchField::SampleId, p)));
        // Patch p of the 118 written is not patch p of the 1617 in the source, so the sample id
        // leads back to the source column s. The assertion after it keeps a failed search from
        // being used as an index.
        const int s = source.GetInfo().FindPatchByField(
            MvPatchField::SampleId, got.GetPatchField(p, MvPatchField::SampleId));
        ASSERT_GE(s, 0);
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(lab(k, p), sourceLab(k, s), 0.001);
        const std::string ink = Std(got.GetPatchField(p, MvPatchField::SpotInkName));
        const bool black = Std(got.GetPatchField(p, MvPatchField::SpotInkBackground)) == "Process_Black";
        overBlack += black;
        for (int c = 0; c < 4; ++c) {
            const bool own = ink == process[c];
            // A patch shows its own ink's source value, and over Process_Black the black value as
            // well; the other channels must be 0. For Cyan on solid black, c = 0 takes
            // sourceCMYK(0, s), c = 3 takes sourceCMYK(3, s), and Magenta and Yellow expect 0.
            const double expected = own || (black && c == 3) ? sourceCMYK(c, s) : 0.0;
            if (channel.count(process[c])) {
                ASSERT_NEAR(device(channel[process[c]], p), expected, 1e-9) << process[c];
            }
        }
    }
    // A lower bound, since a solid black patch may itself be filed as the 0 % step of an ink over
    // black, besides the six inked ones.
    EXPECT_GE(overBlack, 6);
}

// What stays and what is left out, chart by chart.
TEST(MvCxFSpotInkChart, PatchesThatCharacteriseAnInk)
{
    // Without the black ramp, black's tints below the solid are left out.
    const MvCxFWriter::SpotInkChart noRamp = MvCxFWriter::MakeSpotInkChart(Fogra39(), false);
    // 118 - 24 = 94 patches stay, and the 24 tints move to the other side of the balance: 1499 +
    // 24 = 1523.
    EXPECT_EQ(noRamp.chart.GetInfo().GetPatchCount(), kFograCharacterising - kFograBlackRamp);
    EXPECT_EQ(noRamp.leftOut, kFograPatches - kFograCharacterising + kFograBlackRamp);
    for (int p = 0; p < noRamp.chart.GetInfo().GetPatchCount(); ++p)
        if (noRamp.chart.GetPatchField(MvPatchField::SpotInkName, p) == "Black") {
            // Tints are stored as text, so the spelling matters: a solid is "100", without
            // decimals.
            EXPECT_EQ(Std(noRamp.chart.GetPatchField(MvPatchField::SpotInkTintLevel, p)), "100");
        }

    // A two-ink chart: substrate, tints, one over solid black, an overprint.
    MvMatrix device(3, 5, MvColors::NColorType(3));
    MvMatrix lab(3, 5, MvColorType::Lab);
    // Rows are Orange, Violet and Black, columns are patches: bare substrate, Orange 40, Violet
    // 70, Orange 100 over Black 100, and Orange 50 with Violet 50.
    const double values[3][5] = {{0, 40, 0, 100, 50}, {0, 0, 70, 0, 50}, {0, 0, 0, 100, 0}};
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 5; ++p) {
            device.GetValueRef(k, p) = values[k][p];
            // L runs 90, 80, 70, 60, 50, so the lightness identifies the patch and a Lab column
            // that went astray would be noticed.
            lab.GetValueRef(k, p) = k == 0 ? 90 - 10 * p : 0;
        }
    MvColorChart inks(device, lab);
    // The device type is a plain three-channel one and says nothing about the inks; these names
    // do. With channel 2 named Black, the fourth patch counts as Orange on Process_Black and not
    // as an overprint.
    inks.GetInfo().SetIndexedKeyword(MvChartKey::SpotId, 0, "Orange");
    inks.GetInfo().SetIndexedKeyword(MvChartKey::SpotId, 1, "Violet");
    inks.GetInfo().SetIndexedKeyword(MvChartKey::SpotId, 2, "Black");
    inks.GetInfo().SetKeyword(MvChartKey::WeightingFunction, "ILLUMINANT, D65; OBSERVER, 10 degree");
    const MvCxFWriter::SpotInkChart made = MvCxFWriter::MakeSpotInkChart(inks, true);
    // The one left out is the Orange and Violet overprint. There is no black ramp although it was
    // asked for, because black occurs at 0 and 100 only.
    EXPECT_EQ(made.leftOut, 1);
    EXPECT_FALSE(made.hasBlackRamp);
    const struct {
        const char *id, *ink, *tint, *background;
    } expected[] = {{"1", "", "0", "Substrate"}, {"2", "Orange", "40", "Substrate"},
        {"3", "Violet", "70", "Substrate"}, {"4", "Orange", "100", "Process_Black"}};
    ASSERT_EQ(made.chart.GetInfo().GetPatchCount(), 4);
    ASSERT_EQ(made.chart.GetDataSetByType(MvColorType::Lab).GetCols(), 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Std(made.chart.GetPatchField(MvPatchField::SampleId, p)), expected[p].id);
        EXPECT_EQ(Std(made.chart.GetPatchField(MvPatchField::SpotInkName, p)), expected[p].ink);
        EXPECT_EQ(Std(made.chart.GetPatchField(MvPatchField::SpotInkTintLevel, p)), expected[p].tint);
        EXPECT_EQ(Std(made.chart.GetPatchField(MvPatchField::SpotInkBackground, p)), expected[p].background);
        // The dropped patch was the last one, so the four that stay keep their index and the
        // formula used to fill the source still holds.
        EXPECT_DOUBLE_EQ(made.chart.GetDataSetByType(MvColorType::Lab)(0, p), 90 - 10 * p);
    }
    // Black counts as one of the inks here, together with Orange and Violet.
    EXPECT_EQ(made.chart.GetInfo().GetKeywordInt(MvChartKey::SpotInkCount, 0), 3);
    // A weighting function found in the source is carried over unchanged; the D50 text at the end
    // of this test is what a chart without one gets.
    EXPECT_EQ(Std(made.chart.GetInfo().GetKeyword(MvChartKey::WeightingFunction)),
        "ILLUMINANT, D65; OBSERVER, 10 degree");

    // Without a black ink an overprint of two has no background to stand on.
    MvMatrix twoInks(2, 2, MvColors::NColorType(2));
    // Patch 0 prints both inks, 50 and 100. Patch 1 prints 30 of the second; its first entry is
    // not set and has to be 0 for the patch to count as a single ink.
    twoInks.GetValueRef(0, 0) = 50;
    twoInks.GetValueRef(1, 0) = 100;
    twoInks.GetValueRef(1, 1) = 30;
    MvColorChart noBlack;
    noBlack.AddDataSet(twoInks, 0);
    const MvCxFWriter::SpotInkChart single = MvCxFWriter::MakeSpotInkChart(noBlack, true);
    EXPECT_EQ(single.leftOut, 1);
    ASSERT_EQ(single.chart.GetInfo().GetPatchCount(), 1);
    EXPECT_EQ(Std(single.chart.GetPatchField(MvPatchField::SpotInkTintLevel, 0)), "30");
    // The id tells the place in the source, counted from 1, not the place in the shortened chart.
    EXPECT_EQ(Std(single.chart.GetPatchField(MvPatchField::SampleId, 0)), "2");

    // Named already: kept whole; without device data nothing to name.
    const MvCxFWriter::SpotInkChart again = MvCxFWriter::MakeSpotInkChart(made.chart, true);
    EXPECT_EQ(again.chart.GetInfo().GetPatchCount(), 4);
    EXPECT_EQ(again.leftOut, 0);
    MvColorChart labOnly;
    labOnly.AddDataSet(lab, 0);
    const MvCxFWriter::SpotInkChart plain = MvCxFWriter::MakeSpotInkChart(labOnly, true);
    // Without device values no patch can be judged, so all five columns of the Lab set come
    // through.
    EXPECT_EQ(plain.chart.GetDataSetByType(MvColorType::Lab).GetCols(), 5);
    EXPECT_EQ(plain.chart.GetInfo().GetKeywordInt(MvChartKey::SpotInkCount, 0), 0);
    EXPECT_EQ(Std(plain.chart.GetInfo().GetKeyword(MvChartKey::WeightingFunction)),
        "ILLUMINANT, D50; OBSERVER, 2 degree");
}

// The CxF/X-4 export's chart of FOGRA39L, with and without black's ramp, and a hand-written
// CxF/X-4 document: written, read back as the same chart (the bare substrate and solid
// black that complete the inks' sets are no patches of their own), and written again as
// the same file but for its date.
TEST(MvCxFSpotInkChart, WrittenSpotInkChartReadsBackAsItWas)
{
    // The label goes into the trace, so a failure in the shared loop names its chart.
    std::vector<std::pair<std::string, MvColorChart>> charts;
    // The two FOGRA39L charts join where the file is installed; elsewhere the loop still runs with
    // the fixture.
    if (std::filesystem::exists(kFogra39)) {
        charts.emplace_back("FOGRA39L with the ramp", MvCxFWriter::MakeSpotInkChart(Fogra39(), true).chart);
        charts.emplace_back("FOGRA39L without the ramp", MvCxFWriter::MakeSpotInkChart(Fogra39(), false).chart);
    }
    MvFileSpec fixture;
    fixture.SetPath(MvCxFFixture("SpotInks.cxf").c_str());
    charts.emplace_back("SpotInks.cxf", MvColorChart(fixture));
    MvTempDir dir;
    MvFileSpec first;
    first.SetPath(dir.File("first.cxf").c_str());
    MvFileSpec second;
    second.SetPath(dir.File("second.cxf").c_str());
    for (const auto& [what, chart] : charts) {
        SCOPED_TRACE(what);
        // Both files are overwritten in each round, so the order matters: write the first, read it
        // into back, write back as the second, then compare.
        chart.WriteFile(first);
        const MvColorChart back(first);
        ASSERT_EQ(back.GetDataSetCount(), chart.GetDataSetCount());
        // Sets are paired by colour type, not by position. The type and column count of the set
        // found are asserted before its values are indexed.
        for (const MvMatrix& a : chart.GetDataSets()) {
            const MvMatrix b = back.GetDataSetByType(a.GetColorType());
            ASSERT_EQ(b.GetColorType(), a.GetColorType()) << MvColors::GetColorTypeName(a.GetColorType()).c_str();
            ASSERT_EQ(b.GetCols(), a.GetCols());
            for (int p = 0; p < a.GetCols(); ++p)
                for (int r = 0; r < a.GetRows(); ++r)
                    ASSERT_NEAR(b(r, p), a(r, p), 1e-6) << "patch " << p;
        }
        const MvColorChartInfo& a = chart.GetInfo();
        const MvColorChartInfo& b = back.GetInfo();
        ASSERT_EQ(b.GetPatchCount(), a.GetPatchCount());
        for (int p = 0; p < a.GetPatchCount(); ++p)
            for (int field : {int(MvPatchField::SampleId), int(MvPatchField::SampleName),
                     int(MvPatchField::SpotInkName), int(MvPatchField::SpotInkTintLevel),
                     int(MvPatchField::SpotInkBackground)})
                ASSERT_EQ(Std(b.GetPatchField(p, field)), Std(a.GetPatchField(p, field))) << p << " " << field;
        const int inks = a.GetKeywordInt(MvChartKey::SpotInkCount, 0);
        EXPECT_EQ(b.GetKeywordInt(MvChartKey::SpotInkCount, 0), inks);
        for (int k = 0; k < inks; ++k)
            EXPECT_EQ(
                Std(b.GetIndexedKeyword(MvChartKey::SpotId, k)), Std(a.GetIndexedKeyword(MvChartKey::SpotId, k)));
        // Written from back, not from chart: what the reader lost or altered shows as a difference
        // in the text, even in parts the comparisons above do not look at.
        back.WriteFile(second);
        // Blank the one creation date a chart without one gets at every save.
        const auto undated = [](std::string text) {
            // Cuts from the opening tag up to the closing one, so
            // "<cc:CreationDate>X</cc:CreationDate>" becomes "</cc:CreationDate>" in both texts. A
            // text without the tag is returned as it is.
            const size_t at = text.find("<cc:CreationDate>");
            return at == std::string::npos ? text : text.erase(at, text.find("</cc:CreationDate>") - at);
        };
        EXPECT_EQ(undated(MvReadWholeFile(dir.File("second.cxf"))), undated(MvReadWholeFile(dir.File("first.cxf"))));
    }
}
