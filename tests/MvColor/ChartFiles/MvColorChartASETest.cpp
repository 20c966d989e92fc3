/*
 * Checks how colour charts are written to and read from ASE swatch files. Expected and input bytes
 * are put together by hand: a block's body is built first, so that its length can stand before it,
 * and a header with the block count goes in front. One helper parses such bytes into a chart
 * record, another returns the bytes the writer makes of a record. The tests compare whole files,
 * look at what was read, demand errors for damaged bytes and finally go through a chart file on
 * disk.
 */
#include <cstring>
#include <string>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace {

std::string S(const MvString& text)
{
    return text.c_str();
}

// Big-endian pieces of an ASE file, written independently of the writer.
struct Bytes {
    std::string b;
    Bytes& U16(unsigned v)
    {
        // High byte first; bits above the low 16 are lost, so wider values go through U32.
        b += char(v >> 8);
        b += char(v & 0xFF);
        return *this;
    }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    Bytes& F32(float f)
    {
        // Copies the bits of the float, not its number: 0.5f is 0x3F000000 and gives the bytes 3F
        // 00 00 00.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
    Bytes& Raw(const std::string& s)
    {
        b += s;
        return *this;
    }
    // An ASCII name as UTF-16BE with its length (terminator included).
    Bytes& Name(const std::string& s)
    {
        // The length counts 16-bit units, not bytes: "A" gives 2, then 0x0041 and 0x0000, six
        // bytes in all.
        U16(unsigned(s.size() + 1));
        for (char c : s)
            U16(unsigned(c));
        return U16(0);
    }
};

std::string Header(uint32_t blocks)
{
    return Bytes().Raw("ASEF").U32(0x10000).U32(blocks).b;
}

// model is the four-character tag, padded with a blank as in "RGB ". The length covers the body
// alone: "A" as Lab takes 6 bytes of name, 4 of model, 12 of values and 2 of kind, 24 in all.
std::string Entry(const std::string& name, const char* model, std::vector<float> values, unsigned kind = 2)
{
    Bytes body;
    body.Name(name).Raw(model);
    for (float v : values)
        body.F32(v);
    body.U16(kind);
    return Bytes().U16(0x0001).U32(uint32_t(body.b.size())).Raw(body.b).b;
}

std::string GroupStart(const std::string& name)
{
    Bytes body;
    body.Name(name);
    return Bytes().U16(0xC001).U32(uint32_t(body.b.size())).Raw(body.b).b;
}

std::string GroupEnd()
{
    return Bytes().U16(0xC002).U32(0).b;
}

MvColorChartRecord Read(const std::string& bytes)
{
    MvColorChartRecord record;
    ReadASEBytes(record, reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
    return record;
}

std::string Written(const MvColorChartRecord& record)
{
    const MvArray<uint8_t> bytes = WriteASEBytes(record);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// Each inner vector is one patch and becomes a column. The first one sets the number of rows, so
// there must be at least one and the others must match its length.
MvMatrix Matrix(int type, std::vector<std::vector<double>> columns)
{
    MvMatrix m(int(columns[0].size()), int(columns.size()), type);
    for (size_t c = 0; c < columns.size(); ++c) {
        MvVector v(int(columns[c].size()), type);
        for (size_t r = 0; r < columns[c].size(); ++r)
            v[int(r)] = columns[c][r];
        m.SetColumn(int(c), v);
    }
    return m;
}

} // namespace

TEST(MvColorChartASE, WrittenBytes)
{
    MvColorChartRecord lab;
    lab.dataSets.Append(Matrix(MvColorType::Lab, {{50, 10, -20}}));
    lab.header.SetPatchField(0, MvPatchField::SampleName, "A");
    // Lab: L as a fraction, kind 1.
    EXPECT_EQ(Written(lab), Header(1) + Entry("A", "LAB ", {0.5f, 10.f, -20.f}, 1));

    MvColorChartRecord cmyk;
    cmyk.dataSets.Append(Matrix(MvColorType::CMYK, {{100, 50, 0, 0}, {0, 0, 0, 100}}));
    cmyk.header.SetPatchField(0, MvPatchField::SampleId, "id0"); // no name: the id
    cmyk.header.SetPatchField(1, MvPatchField::SampleName, "K");
    EXPECT_EQ(Written(cmyk),
        Header(2) + Entry("id0", "CMYK", {1.f, 0.5f, 0.f, 0.f}, 0) + Entry("K", "CMYK", {0, 0, 0, 1}, 0));

    MvColorChartRecord rgb;
    rgb.dataSets.Append(Matrix(MvColorType::RGB, {{255, 0, 51}}));
    rgb.header.SetPatchField(0, MvPatchField::SampleName, "R");
    // The comparison is of exact bytes: 51 of 255 must come out as the very float 0.2f.
    EXPECT_EQ(Written(rgb), Header(1) + Entry("R", "RGB ", {1.f, 0.f, 0.2f}, 0));

    // XYZ is written as Lab: the D50 white is L 100.
    MvColorChartRecord xyz;
    xyz.dataSets.Append(Matrix(MvColorType::XYZ, {{96.42, 100, 82.51}}));
    xyz.header.SetPatchField(0, MvPatchField::SampleName, "W");
    const MvColorChartRecord back = Read(Written(xyz));
    ASSERT_EQ(back.dataSets.GetSize(), 1);
    EXPECT_EQ(back.dataSets[0].GetColorType(), int(MvColorType::Lab));
    EXPECT_NEAR(back.dataSets[0](0, 0), 100.0, 0.05);

    // Without name or id: the values as text.
    MvColorChartRecord unnamed;
    unnamed.dataSets.Append(Matrix(MvColorType::Lab, {{50, 0, 0}}));
    EXPECT_FALSE(Read(Written(unnamed)).header.GetPatchField(0, MvPatchField::SampleName).IsEmpty());

    EXPECT_THROW(WriteASEBytes(MvColorChartRecord()), MvError);
}

TEST(MvColorChartASE, ReadModelsGroupsAndLayout)
{
    // Models and their scaling.
    const MvColorChartRecord models = Read(Header(1) + Entry("c", "CMYK", {1, 0.5f, 0, 0}));
    EXPECT_EQ(models.dataSets[0].GetColorType(), int(MvColorType::CMYK));
    EXPECT_DOUBLE_EQ(models.dataSets[0](1, 0), 50.0);
    EXPECT_FALSE(models.header.GetKeywords().keys.Find("LGOROWLENGTH") >= 0);
    const MvColorChartRecord lab = Read(Header(1) + Entry("l", "LAB ", {0.5f, 10, -20}));
    // L was 0.5 in the file and is scaled by 100, while a and b are taken as they stand.
    EXPECT_DOUBLE_EQ(lab.dataSets[0](0, 0), 50.0);
    EXPECT_DOUBLE_EQ(lab.dataSets[0](2, 0), -20.0);
    const MvColorChartRecord gray = Read(Header(1) + Entry("g", "Gray", {0.25f}));
    EXPECT_EQ(gray.dataSets[0].GetColorType(), int(MvColorType::Gray));
    EXPECT_EQ(gray.dataSets[0].GetRows(), 1);

    // Three groups of two: the groups are the columns of the layout.
    std::string grouped = Header(12);
    // Group starts and ends count as blocks too: three groups of a start, two swatches and an end
    // make the 12 in the header.
    for (const char* g : {"A", "B", "C"}) {
        grouped += GroupStart(g);
        for (int i = 1; i <= 2; ++i)
            grouped += Entry(std::string(g) + std::to_string(i), "RGB ", {float(i) / 2, 0, 0});
        grouped += GroupEnd();
    }
    const MvColorChartRecord r = Read(grouped);
    EXPECT_EQ(r.header.GetKeywordInt(MvChartKey::RowLength, 0), 3);
    const char* order[] = {"A1", "B1", "C1", "A2", "B2", "C2"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(S(r.header.GetPatchField(i, MvPatchField::SampleName)), order[i]);
        EXPECT_EQ(S(r.header.GetPatchField(i, MvPatchField::AseGroup)), std::string(1, order[i][0]));
    }
    // Patch 3 is A2, whose red is 2 / 2 = 1 in the file: the values moved with the names.
    EXPECT_DOUBLE_EQ(r.dataSets[0](0, 3), 255.0);

    // Unknown blocks are skipped; swatches of another model are converted to the
    // first one's type.
    const std::string unknown = Bytes().U16(0x0042).U32(3).Raw("xyz").b;
    const MvColorChartRecord mixed
        = Read(Header(3) + Entry("r", "RGB ", {1, 1, 1}) + unknown + Entry("w", "LAB ", {1, 0, 0}));
    // The unknown block counts among the three announced, yet adds no patch.
    ASSERT_EQ(mixed.dataSets[0].GetCols(), 2);
    EXPECT_EQ(mixed.dataSets[0].GetColorType(), int(MvColorType::RGB));
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(mixed.dataSets[0](c, 1), 240.0); // Lab white, not (100, 0, 0)
}

TEST(MvColorChartASE, MalformedFilesAreErrors)
{
    const std::string good = Header(2) + Entry("a", "RGB ", {1, 0, 0}) + Entry("b", "CMYK", {0, 0, 0, 1});
    // Each case breaks the format in one place. "Name beyond its block" claims 40 units in a block
    // of 4 bytes; "values beyond their block" has a length of 10, which the name (6 bytes) and the
    // model (4) use up, so no room is left for three floats.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"signature", "ASEX" + good.substr(4)},
        {"version", Bytes().Raw("ASEF").U32(0x20000).U32(0).b},
        {"fewer blocks than announced", Header(5) + Entry("a", "RGB ", {1, 0, 0})},
        {"huge count", Header(0xFFFFFFFFu)},
        {"block beyond the file", Header(1) + Bytes().U16(1).U32(1000).b + "abc"},
        {"name beyond its block", Header(1) + Bytes().U16(1).U32(4).U16(40).U16(0x41).b},
        {"values beyond their block", Header(1) + Bytes().U16(1).U32(10).Name("a").Raw("RGB ").b},
        {"unknown model without values", Header(1) + Bytes().U16(1).U32(10).Name("a").Raw("ABCD").U16(0).b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Caught by hand because the error code is compared as well; the failure line is reached
        // when Read returns normally.
        try {
            Read(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
        }
    }
    // Every cut of a good file is an error, never a read past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(Read(good.substr(0, n)), MvError);
    }
    // The uncut file loads, so the errors above come from the cuts. A count of zero blocks is
    // valid and gives no data set.
    EXPECT_EQ(Read(good).dataSets[0].GetCols(), 2);
    EXPECT_EQ(Read(Header(0)).dataSets.GetSize(), 0);
}

TEST(MvColorChartASE, ChartFilesRoundTrip)
{
    MvTempDir dir;
    MvColorChart chart;
    chart.AddDataSet(Matrix(MvColorType::CMYK, {{100, 0, 0, 0}, {0, 100, 0, 0}}), 0);
    chart.AddDataSet(Matrix(MvColorType::Lab, {{55, -37, -50}, {48, 74, -3}}), 0);
    chart.SetPatchField(MvPatchField::SampleName, 0, "Cyan");
    chart.SetPatchField(MvPatchField::SampleName, 1, "Magenta");
    const MvFileSpec file(MvString(dir.File("swatches.ase").c_str()));
    chart.WriteFile(file);
    // The measured data set is written.
    const MvColorChart back(file);
    ASSERT_EQ(back.GetDataSetCount(), 1);
    const MvMatrix lab = back.GetDataSet(0);
    EXPECT_EQ(lab.GetColorType(), int(MvColorType::Lab));
    // ASE holds 32-bit floats and L as a fraction, so 55 passes through 0.55 and need not come
    // back exactly.
    EXPECT_NEAR(lab(0, 0), 55.0, 1e-4);
    EXPECT_NEAR(lab(1, 1), 74.0, 1e-4);
    EXPECT_EQ(S(back.GetPatchField(MvPatchField::SampleName, 1)), "Magenta");
}
