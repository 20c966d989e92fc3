#include "MvColor/Charts/MvIT8Format.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"

namespace {

int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }
std::string S(const MvString& text) { return text.c_str(); }

// A table with the given field list and data lines.
std::string Table(const std::string& fields, const std::string& data, const std::string& header = "")
{
    return "CGATS.17\n" + header + "BEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + data +
           "END_DATA\n";
}

MvMatrix Read(const std::string& text, int requested = 0, MvColorChartInfo* info = nullptr, bool exact = false)
{
    MvMatrix m;
    IT8Format2MatrixReader reader(&m, requested, info, exact);
    reader.ReadString(MvString(text.data(), int(text.size())));
    return m;
}

std::vector<int> TypesOf(const std::string& text)
{
    IT8FormatInfoReader reader;
    reader.ReadString(MvString(text.data(), int(text.size())));
    const MvArray<int> types = reader.GetColorTypes();
    return std::vector<int>(types.begin(), types.end());
}

std::vector<double> Column(const MvMatrix& m, int c)
{
    std::vector<double> v;
    for (int r = 0; r < m.GetRows(); ++r)
        v.push_back(m.GetValue(r, c));
    return v;
}

std::string Wavelengths(const char* prefix, int from, int to)
{
    std::string s;
    for (int w = from; w <= to; w += 10)
        s += std::string(s.empty() ? "" : " ") + prefix + std::to_string(w);
    return s;
}

}  // namespace

TEST(IT8FormatReader, GrammarErrors)
{
    struct Case {
        const char* what;
        std::string text;
        int code;
        const char* message;  // part of the message, null for any
    };
    const std::string good = Table("SAMPLE_ID LAB_L LAB_A LAB_B", "1 50 0 0\n");
    const Case cases[] = {
        {"no data format", "CGATS.17\nBEGIN_DATA\n1 2 3\nEND_DATA\n", MvErr::FormatErr, "BEGIN_DATA before"},
        {"truncated", good.substr(0, good.size() - 9), MvErr::FormatErr, "ends before END_DATA"},
        {"truncated header", "CGATS.17\nORIGINATOR \"x\"\n", MvErr::FormatErr, "line 3"},
        {"incomplete last row", Table("SAMPLE_ID LAB_L LAB_A LAB_B", "1 50 0 0\n2 60 0\n"), MvErr::FormatErr,
            "line 7: data row 2 has 3 of 4 fields"},
        // Named at its own line, not where the shifted values run out.
        {"short row inside", Table("SAMPLE_ID LAB_L LAB_A LAB_B", "1 50 0 0\n2 60 0\n3 70 0 0\n4 80 0 0\n"),
            MvErr::FormatErr, "line 7: data row 2 has 3 of 4 fields"},
        {"long row", Table("SAMPLE_ID LAB_L LAB_A LAB_B", "1 50 0 0\n2 60 0 0 9\n3 70 0 0\n"), MvErr::FormatErr,
            "line 7: data row 2 has more than 4 fields"},
        {"short row after a text of two lines",
            Table("SAMPLE_NAME LAB_L LAB_A LAB_B", "\"a\nb\" 50 0 0\n\"c\" 60 0\n1 2 3 4\n"), MvErr::FormatErr,
            "line 8: data row 2 has 3 of 4 fields"},
        {"fewer sets than declared", Table("LAB_L LAB_A LAB_B", "50 0 0\n", "NUMBER_OF_SETS 40\n"),
            MvErr::FormatErr, "line 2: NUMBER_OF_SETS is 40, the table has 1 data rows"},
        {"more sets than declared", Table("LAB_L LAB_A LAB_B", "50 0 0\n60 0 0\n", "NUMBER_OF_SETS 1\n"),
            MvErr::FormatErr, "NUMBER_OF_SETS is 1"},
        {"set count not a number", Table("LAB_L LAB_A LAB_B", "50 0 0\n", "NUMBER_OF_SETS x\n"),
            MvErr::FormatErr, "line 2: NUMBER_OF_SETS is not a count"},
        {"more fields than declared", Table("LAB_L LAB_A LAB_B", "50 0 0\n", "NUMBER_OF_FIELDS 2\n"),
            MvErr::FormatErr, "line 2: NUMBER_OF_FIELDS is 2, the data format has 3 fields"},
        {"not a number", Table("SAMPLE_ID LAB_L LAB_A LAB_B", "1 50 0 0\n2 50 x 0\n"), MvErr::FormatErr,
            "line 7: field LAB_A of data row 2: \"x\" is not a number"},
        // Found by MvChartTextFuzz: the types of the first list had no data.
        {"two data formats",
            "CGATS.17\nBEGIN_DATA_FORMAT\nLAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA_FORMAT\nCMYK_C CMYK_M CMYK_Y "
            "CMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2 3 4\nEND_DATA\n",
            MvErr::FormatErr, "line 5: a second BEGIN_DATA_FORMAT"},
        {"number with tail", Table("LAB_L LAB_A LAB_B", "50 1.5.2 0\n"), MvErr::FormatErr, nullptr},
        {"NUL in the text", std::string("CGATS.17\nKEY\0x 1\n", 16) + good, MvErr::FormatErr, "NUL"},
        {"ink number 0", "CGATS.17\nINKNAME_0 \"Gold\"\n" + good, MvErr::IndexError, nullptr},
        {"ink number too high", "CGATS.17\nINKNAME_65 \"Gold\"\n" + good, MvErr::FormatErr, "INKNAME_65"},
        {"process colour index too high", "PROCESSCOLOR_ID \"5 65 Gold\"\n" + good, MvErr::FormatErr,
            "PROCESSCOLOR_ID"},
        {"spot index too high", "SPOT_ID \"1000 Gold\"\n" + good, MvErr::FormatErr, "SPOT_ID"},
        {"spectral id too high", Table("SPECTRAL_ID_1 SPECTRAL_ID_5000", "1 2\n"), MvErr::FormatErr, "SPECTRAL_ID_5000"},
        {"too many channels", Table("PC99_1", "1\n"), MvErr::FormatErr, "PC99_1"},
        {"empty text", "", MvErr::FormatErr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvColorChartInfo info;
        try {
            Read(c.text, 0, &info);
            ADD_FAILURE() << "no error";
        } catch (const MvError& error) {
            EXPECT_EQ(error.GetCode(), c.code);
            if (c.message) {
                EXPECT_NE(std::string(error.GetMessage() ? error.GetMessage() : "").find(c.message), std::string::npos)
                    << (error.GetMessage() ? error.GetMessage() : "");
            }
        }
    }
}

TEST(IT8FormatReader, ValuesCommentsAndQuotes)
{
    MvColorChartInfo info;
    const MvMatrix m = Read(Table("SAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B",
                                "1 \"#1\" 12,5 -3 4 # comment after the row\n"
                                "# a whole comment line\n"
                                "2 \"END_DATA\" 50 +1e1 .5\n"
                                "3 \"a \\\"b\\\" c\" 60 0 0\n"
                                "4 \"two\nlines\" 70 0 0\n"),
        0, &info);
    ASSERT_EQ(m.GetColorType(), Code("Lab "));
    ASSERT_EQ(m.GetCols(), 4);
    EXPECT_EQ(S(info.GetPatchField(3, 2)), "two\nlines");
    EXPECT_EQ(Column(m, 0), (std::vector<double>{12.5, -3, 4}));
    EXPECT_EQ(Column(m, 1), (std::vector<double>{50, 10, 0.5}));
    EXPECT_EQ(S(info.GetPatchField(0, 2)), "#1");
    EXPECT_EQ(S(info.GetPatchField(1, 2)), "END_DATA");
    EXPECT_EQ(S(info.GetPatchField(2, 2)), "a \"b\" c");
    EXPECT_EQ(S(info.GetPatchField(2, 0)), "3");
}

// Bare tokens of every length up to past four blocks of sixteen bytes end at a blank,
// tab, CR, LF or NUL (which is an error) and at nothing else, control bytes included.
TEST(IT8FormatReader, BareTokensEndAtTheirDelimiter)
{
    const std::string bytes = "aZ09_-.!~\v\f\x1b\x7f\x01\x1f";
    const std::vector<std::string> delimiters = {" ", "\t", "\n", "\r\n", "\r", std::string("\0", 1)};
    for (size_t n = 1; n <= 70; ++n) {
        std::string token;
        for (size_t i = 0; i < n; ++i)
            token += bytes[(i * 7 + n) % bytes.size()];
        for (const std::string& delimiter : delimiters) {
            SCOPED_TRACE(testing::Message() << n << " bytes, delimiter " << int(delimiter[0]));
            // A line end ends the row too.
            const bool lineEnd = delimiter[0] == '\n' || delimiter[0] == '\r';
            const std::string data = "1 50 0 0 " + token + delimiter + (lineEnd ? "" : "\n");
            const std::string text = Table("SAMPLE_ID LAB_L LAB_A LAB_B SAMPLE_NAME", data);
            MvColorChartInfo info;
            if (delimiter[0] == '\0') {
                try {
                    Read(text, 0, &info);
                    ADD_FAILURE() << "no error";
                } catch (const MvError& error) {
                    EXPECT_EQ(error.GetCode(), MvErr::FormatErr);
                }
                continue;
            }
            MvMatrix lab;
            try {
                lab = Read(text, 0, &info);
            } catch (const MvError& error) {
                FAIL() << error.GetText().c_str();
            }
            ASSERT_EQ(lab.GetRows() * lab.GetCols(), 3);
            EXPECT_EQ(lab.GetValue(0, 0), 50);
            EXPECT_EQ(S(info.GetPatchField(0, 2)), token);
        }
    }
}

TEST(IT8FormatReader, HeaderKeywords)
{
    const std::string header =
        "ORIGINATOR \"Lab \\\"one\\\"\"\n"
        "DESCRIPTOR \"first line\n second line\"\n"
        "WEIGHTING_FUNCTION \"ILLUMINANT, D50\"\n"
        "WEIGHTING_FUNCTION \"OBSERVER, 2 degree\"\n"
        "LGOROWLENGTH 25\n"
        "MvORIENTATION -25\n"
        "KEYWORD \"MY_KEY\"\n"
        "MY_KEY \"caf\xe9\"\n"
        "EMPTY_KEY\n"
        "TABLE_DESCRIPTOR some words here\n"
        "INSTRUMENT spectro 2\n";
    MvColorChartInfo info;
    Read(Table("SAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B", "1 n\xe4me 50 0 0\n", header), 0, &info);
    EXPECT_EQ(S(info.GetValue(".Identifier")), "CGATS.17");
    EXPECT_EQ(S(info.GetValue("ORIGINATOR")), "Lab \"one\"");
    EXPECT_EQ(S(info.GetValue("DESCRIPTOR")), "first line\n second line");
    EXPECT_EQ(S(info.GetValue("WEIGHTING_FUNCTION")), "ILLUMINANT, D50; OBSERVER, 2 degree");
    EXPECT_EQ(S(info.GetValue("LGOROWLENGTH")), "-25");
    EXPECT_FALSE(info.HasValue("MvORIENTATION"));
    EXPECT_EQ(S(info.GetValue("KEYWORD/0")), "MY_KEY");
    EXPECT_EQ(S(info.GetValue("MY_KEY")), "caf\xc3\xa9");  // Latin-1 taken as such
    EXPECT_TRUE(info.HasValue("EMPTY_KEY"));
    EXPECT_EQ(S(info.GetValue("EMPTY_KEY")), "");
    EXPECT_EQ(S(info.GetValue("TABLE_DESCRIPTOR")), "some words here");
    EXPECT_EQ(S(info.GetValue("INSTRUMENT")), "spectro");
    EXPECT_EQ(S(info.GetPatchField(0, 2)), "n\xc3\xa4me");
}

TEST(IT8FormatReader, FieldRecognition)
{
    const int refl = MvColorType::Reflectance;
    struct Case {
        const char* what;
        std::string fields;
        int requested;
        int expectedType;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"text fields only", "SAMPLE_ID SAMPLE_NAME", 0, 0, {}},
        {"Lab", "SAMPLE_ID LAB_L LAB_A LAB_B", 0, Code("Lab "), {Code("Lab ")}},
        {"first type wins", "CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B", 0, Code("CMYK"),
            {Code("CMYK"), Code("Lab ")}},
        {"request Lab", "CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B", Code("Lab "), Code("Lab "),
            {Code("CMYK"), Code("Lab ")}},
        {"CIE prefers spectra after Lab", "LAB_L LAB_A LAB_B " + Wavelengths("SPECTRAL_NM_", 380, 730),
            MvColorType::CIEClass, refl, {Code("Lab "), refl}},
        {"CIE prefers spectra before Lab", Wavelengths("SPECTRAL_NM_", 380, 730) + " LAB_L LAB_A LAB_B",
            MvColorType::CIEClass, refl, {refl, Code("Lab ")}},
        {"emission", Wavelengths("E_", 380, 730), 0, MvColorType::Emission, {MvColorType::Emission}},
        {"nm fields", Wavelengths("nm", 380, 730), 0, refl, {refl}},
        {"transmission keeps its type", Wavelengths("T_", 380, 730), 0, MvColorType::Transmission,
            {MvColorType::Transmission}},
        {"density keeps its type", Wavelengths("Density_", 380, 730), 0, MvColorType::SpectralDensity,
            {MvColorType::SpectralDensity}},
        {"spot", "SAMPLE_ID SPOT_1", 0, Code("1CLR"), {Code("1CLR")}},
        {"six colours", "PC6_1 PC6_2 PC6_3 PC6_4 PC6_5 PC6_6", 0, Code("6CLR"), {Code("6CLR")}},
        {"n-colour by type name", "6CLR_1 6CLR_2 6CLR_3 6CLR_4 6CLR_5 6CLR_6", 0, Code("6CLR"), {Code("6CLR")}},
        {"counted spectral fields", Wavelengths("SPECTRAL_DEC_", 1, 351), 0, refl, {refl}},
        {"variable spectrum", "SPECTRAL_ID_1 SPECTRAL_ID_2 SPECTRAL_ID_3", 0, MvColorType::VariableSpectrum,
            {MvColorType::VariableSpectrum}},
        {"equivalent device type", "4CLR_1 4CLR_2 4CLR_3 4CLR_4 LAB_L LAB_A LAB_B", Code("CMYK"), Code("4CLR"),
            {Code("4CLR"), Code("Lab ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypesOf(Table(c.fields, "")), c.types);
        int fields = 1;
        for (char ch : c.fields)
            fields += ch == ' ';
        std::string row;
        for (int i = 0; i < fields; ++i)
            row += std::to_string(i + 1) + " ";
        const MvMatrix m = Read(Table(c.fields, row + "\n"), c.requested);
        EXPECT_EQ(m.GetColorType(), c.expectedType);
        EXPECT_EQ(m.GetCols(), c.expectedType ? 1 : 0);
    }
    // Exact matching refuses the equivalent type.
    EXPECT_EQ(Read(Table("4CLR_1 4CLR_2 4CLR_3 4CLR_4 LAB_L LAB_A LAB_B", "1 2 3 4 5 6 7\n"), Code("CMYK"), nullptr,
                  true)
                  .GetColorType(),
        0);
}

TEST(IT8FormatReader, ChannelsByNameAndSpectralEnds)
{
    // Reordered fields keep their channels.
    const MvMatrix lab = Read(Table("LAB_B SAMPLE_ID LAB_L LAB_A", "-3 1 50 7\n"));
    ASSERT_EQ(lab.GetColorType(), Code("Lab "));
    EXPECT_EQ(Column(lab, 0), (std::vector<double>{50, 7, -3}));
    // Unnamed fields after the first follow it.
    const MvMatrix xyz = Read(Table("XYZ_X Y Z", "10 20 30\n"));
    EXPECT_EQ(Column(xyz, 0), (std::vector<double>{10, 20, 30}));
    // Spectra from 400 nm: 380 and 390 continue the slope.
    std::string row;
    for (int w = 400; w <= 730; w += 10)
        row += std::to_string(0.2 + (w - 400) * 0.001) + " ";
    const MvMatrix spectrum = Read(Table(Wavelengths("SPECTRAL_NM_", 400, 730), row + "\n"));
    ASSERT_EQ(spectrum.GetRows(), 36);
    EXPECT_NEAR(spectrum.GetValue(2, 0), 0.2, 1e-12);
    EXPECT_NEAR(spectrum.GetValue(1, 0), 0.19, 1e-12);
    EXPECT_NEAR(spectrum.GetValue(0, 0), 0.18, 1e-12);
}

TEST(IT8FormatReader, ChannelNamesAndScaling)
{
    MvColorChartInfo info;
    const MvMatrix six = Read(Table("CMYK_C CMYK_M CMYK_Y CMYK_K CMYK_O CMYK_G", "10 20 30 40 50 60\n"), 0, &info);
    ASSERT_EQ(six.GetColorType(), Code("6CLR"));
    EXPECT_EQ(Column(six, 0), (std::vector<double>{10, 20, 30, 40, 50, 60}));
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(S(info.GetValue(MvString::Format("SPOT_ID/%d", i))), names[i]);
        EXPECT_EQ(S(info.GetValue(MvString::Format(".ChannelInfo%d", i))), names[i]);
    }
    MvColorChartInfo spots;
    Read(Table("PC5_1 PC5_2 PC5_3 PC5_4 PC5_5", "1 2 3 4 5\n",
             "PROCESSCOLOR_ID \"5 2 Pantone 123 C\"\nINKNAME_1 \"Gold\"\nSPOT_ID \"3 Silver\"\n"),
        0, &spots);
    EXPECT_EQ(S(spots.GetValue("SPOT_ID/0")), "Gold");
    EXPECT_EQ(S(spots.GetValue("SPOT_ID/1")), "Pantone 123 C");
    EXPECT_EQ(S(spots.GetValue("SPOT_ID/2")), "Silver");

    const MvMatrix rgb = Read(Table("RGB_R RGB_G RGB_B", "100 50 0\n"));
    EXPECT_EQ(Column(rgb, 0), (std::vector<double>{255, 127.5, 0}));
    const MvMatrix cmyk = Read(Table("CMYK_C CMYK_M CMYK_Y CMYK_K", "255 0 51 0\n"));
    EXPECT_EQ(cmyk.GetValue(0, 0), 100.0);
    EXPECT_NEAR(cmyk.GetValue(2, 0), 20.0, 1e-12);
    MvColorChartInfo four;
    const MvMatrix process = Read(Table("4CLR_1 4CLR_2 4CLR_3 4CLR_4", "1 2 3 4\n",
                                      "INKNAME_1 Cyan\nINKNAME_2 Magenta\nINKNAME_3 Yellow\n"
                                      "LGOMCCHANNEL04 \"InkName = 'Black' Other = 1\"\n"),
        0, &four);
    EXPECT_EQ(process.GetColorType(), MvColorType::CMYK);
}

TEST(IT8FormatReader, CommaLocaleDoesNotChangeNumbers)
{
    MvCommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale installed";
    const MvMatrix m = Read(Table("LAB_L LAB_A LAB_B", "12.5 1,25 -3\n"));
    EXPECT_EQ(Column(m, 0), (std::vector<double>{12.5, 1.25, -3}));
    MvColorChartInfo info;
    const MvString text = IT8FormatMatrixWriter(m, MvMatrix(), MvMatrix(), &info, kMvIT8WriteNoIdent).WriteString();
    EXPECT_NE(std::string(text.c_str()).find("12.500\t1.250\t-3.000\n"), std::string::npos) << text.c_str();
}

TEST(SplitCgatsTables, NamesAndTables)
{
    const std::string one = Table("LAB_L LAB_A LAB_B", "1 2 3\n");
    const std::string named = Table("LAB_L LAB_A LAB_B", "1 2 3\n",
        "TABLE_DESCRIPTOR \"Desc\"\nMEASUREMENT_SOURCE \"Illumination=D50\"\n");
    const std::string text = one + one + named + named + "CGATS.17\nBEGIN_DATA_FORMAT\n";
    const MvCgatsTables tables = SplitCgatsTables(MvString(text.c_str()));
    EXPECT_EQ(MvStdStrings(tables.names), (std::vector<std::string>{"Name = Generic", "Name = Generic (1)",
                                              "Name = Illumination=D50", "Name = Illumination=D50 (1)"}));
    ASSERT_EQ(tables.tables.GetSize(), 4);
    EXPECT_EQ(Read(S(tables.tables[1])).GetCols(), 1);
    EXPECT_EQ(tables.tables[0].GetLength(), int(one.size()) - 1);  // up to END_DATA itself
    // Given names that look like numbered ones: every name stays unique.
    std::string mixed;
    for (const char* d : {"A", "A", "A (1)", "A", "A (3)", "A", "A (1)", "A (01)", "A (01)"})
        mixed += Table("LAB_L LAB_A LAB_B", "1 2 3\n", std::string("TABLE_DESCRIPTOR \"") + d + "\"\n");
    EXPECT_EQ(MvStdStrings(SplitCgatsTables(MvString(mixed.c_str())).names),
        (std::vector<std::string>{"Name = A", "Name = A (1)", "Name = A (1) (1)", "Name = A (2)", "Name = A (3)",
            "Name = A (4)", "Name = A (1) (2)", "Name = A (01)", "Name = A (01) (1)"}));
}

TEST(SplitCgatsTables, ACutOffOnlyTableIsAnError)
{
    const std::string whole = Table("LAB_L LAB_A LAB_B", "1 2 3\n4 5 6\n");
    const std::string cut = whole.substr(0, whole.find("4 5"));
    try {
        SplitCgatsTables(MvString(cut.c_str()));
        ADD_FAILURE() << "no error for a table without END_DATA";
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
        EXPECT_NE(std::string(e.GetMessage()).find("the text ends before END_DATA"), std::string::npos)
            << e.GetMessage();
    }
    // Text without any table is no error (it holds no data), nor is a cut-off table
    // after a whole one: the whole one stays.
    EXPECT_EQ(SplitCgatsTables(MvString("just some notes\n")).tables.GetSize(), 0);
    EXPECT_EQ(SplitCgatsTables(MvString((whole + cut).c_str())).tables.GetSize(), 1);
}

// Texts of thousands of bytes (read many bytes at a look) split as one token after the
// other splits them: a blank, tab, CR or LF ends a token; one that opens with a double
// quote runs to its closing quote (a backslash escapes the byte behind it) and on to the
// next blank. Words that matter stand anywhere, in quotes, and as parts of longer words.
TEST(SplitCgatsTables, LongTextsSplitAsTokenByToken)
{
    struct Expected {
        std::vector<std::pair<size_t, size_t>> places;
        std::vector<std::string> names;
        bool broken = false;
    };
    const auto split = [](const std::string& text) {
        Expected e;
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        size_t p = 0;
        const auto next = [&] {
            while (p < text.size() && blank(text[p]))
                ++p;
            const size_t start = p;
            if (p < text.size() && text[p] == '"') {
                for (++p; p < text.size() && text[p] != '"'; ++p)
                    if (text[p] == '\\' && p + 1 < text.size())
                        ++p;
                if (p < text.size())
                    ++p;
            }
            while (p < text.size() && !blank(text[p]))
                ++p;
            return text.substr(start, p - start);
        };
        const auto upper = [](std::string t) {
            for (char& c : t)
                c = char(std::toupper((unsigned char)c));
            return t;
        };
        for (;;) {
            const size_t start = p;
            std::string name;
            bool found = false;
            bool begun = false;
            for (std::string t = next(); !t.empty(); t = next()) {
                if (upper(t) == "END_DATA") {
                    found = true;
                    break;
                }
                begun = begun || upper(t) == "BEGIN_DATA";
                if (t == "MEASUREMENT_SOURCE" || (t == "TABLE_DESCRIPTOR" && name.empty()))
                    {
                    const std::string value = next();  // NUL ends the name
                    name = "Name = " + S(MvString(value.data(), int(value.size())).Unquote());
                }
            }
            if (!found) {
                e.broken = begun && e.places.empty();
                return e;
            }
            e.places.emplace_back(start, p - start);
            e.names.push_back(name.empty() ? "Name = Generic" : name);
        }
    };
    const std::vector<std::string> pieces = {"END_DATA", "end_data", "End_Data", "BEGIN_DATA", "begin_data",
        "MEASUREMENT_SOURCE", "TABLE_DESCRIPTOR", "\"quoted END_DATA here\"", "\"a\\\" END_DATA b\"", "\"open END_DATA",
        "xEND_DATA", "END_DATAx", "Ename", "Bname", "M", "T", "e", "word", "123", "\"\"", "\"x\"END_DATA",
        "MEASUREMENT_SOURCE \"A B\"", "TABLE_DESCRIPTOR D1", std::string("a\0b", 3), std::string("\0", 1),
        std::string("END_DATA\0", 9), "\v\f\x1b\x7f\xff"};
    const std::vector<std::string> blanks = {" ", "\t", "\n", "\r\n", "  ", " \t\r"};
    uint32_t seed = 20240611u;
    const auto random = [&seed](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return size_t(seed >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const size_t length = 64 + random(3000);
        while (text.size() < length) {
            // Mostly words that cannot matter, as a long field list holds them.
            text += random(4) == 0 ? pieces[random(pieces.size())] : "X" + std::to_string(random(100000));
            text += blanks[random(blanks.size())];
        }
        if (random(3) == 0)
            text.resize(text.size() - 1 - random(8));  // ending in a word
        SCOPED_TRACE(text);
        const Expected expected = split(text);
        try {
            const MvCgatsTablePlaces places = FindCgatsTables(MvString(text.c_str(), int(text.size())));
            EXPECT_FALSE(expected.broken);
            ASSERT_EQ(places.starts.size(), expected.places.size());
            for (size_t t = 0; t < places.starts.size(); ++t) {
                EXPECT_EQ(size_t(places.starts[t]), expected.places[t].first);
                EXPECT_EQ(size_t(places.lengths[t]), expected.places[t].second);
                // Repeated names are numbered behind the name.
                EXPECT_EQ(S(places.names[int(t)]).rfind(expected.names[t], 0), 0u) << S(places.names[int(t)]);
            }
        } catch (const MvError& error) {
            EXPECT_TRUE(expected.broken) << error.GetText().c_str();
        }
    }
}

namespace {

MvMatrix Filled(int type, int rows, int cols, double scale)
{
    MvMatrix m(rows, cols, type);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.GetValueRef(r, c) = scale * (r + 1) + c;
    return m;
}

}  // namespace

// Inputs that took quadratic time: a field list of 40,000 names after a colour type, and
// 20,000 tables of one name. Both read completely.
TEST(IT8FormatReader, LongFieldListsAndManyTablesRead)
{
    std::string fields = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K";
    std::string row = "1 10 20 30 40";
    for (int i = 0; i < 40000; ++i) {
        fields += " X" + std::to_string(i);
        row += " 0";
    }
    const MvMatrix m = Read(Table(fields, row + "\n"), Code("CMYK"));
    ASSERT_EQ(m.GetCols(), 1);
    EXPECT_EQ(Column(m, 0), (std::vector<double>{10, 20, 30, 40}));

    const MvCgatsTables split = SplitCgatsTables(MvString(MvRepeatText("END_DATA\n", 20000).c_str()));
    ASSERT_EQ(split.names.GetSize(), 20000);
    EXPECT_EQ(S(split.names[0]), "Name = Generic");
    EXPECT_EQ(S(split.names[19999]), "Name = Generic (19999)");
    // A number a table already has by its own name is skipped.
    const MvCgatsTables named = SplitCgatsTables(
        "MEASUREMENT_SOURCE \"a (1)\" END_DATA MEASUREMENT_SOURCE a END_DATA MEASUREMENT_SOURCE a END_DATA");
    EXPECT_EQ(MvStdStrings(named.names), (std::vector<std::string>{"Name = a (1)", "Name = a", "Name = a (2)"}));
}

// The readers of every colour type, given the field list an info reader read before
// (as the data cache reads a table), read what they read without it: the same values,
// header keywords and patch fields, or the same error. A list of other bytes is not taken.
TEST(IT8FormatReader, LentFieldListReadsAsItsOwn)
{
    struct Result {
        std::vector<MvMatrix> sets;
        std::vector<std::string> keywords;  // name=value, then the patch fields
        std::vector<std::string> errors;
    };
    const auto describe = [](Result& r, const MvColorChartInfo& info) {
        const MvDictionary<MvString>& k = info.GetKeywords();
        for (int i = 0; i < k.keys.GetSize(); ++i)
            r.keywords.push_back(S(k.keys[i]) + "=" + S(k.values[i]));
        for (int p = 0; p < info.GetPatchCount(); ++p)
            for (const MvString& cell : info.GetPatchFields()[p])
                r.keywords.push_back(std::to_string(p) + ":" + S(cell));
    };
    // Every type in one pass, lent the list of an info reader of listText or not.
    const auto read = [&](const std::string& text, bool lend, const std::string& listText) {
        Result r;
        const MvString table(text.data(), int(text.size()));
        IT8FormatInfoReader types;
        // Another text is gone before the list is lent: only its bytes can count.
        types.ReadString(listText.empty() ? table : MvString(listText.data(), int(listText.size())));
        const MvArray<int> typeList = types.GetColorTypes();
        std::vector<MvMatrix> sets(size_t(typeList.GetSize()));
        std::vector<MvColorChartInfo> infos(sets.size());
        std::vector<std::unique_ptr<IT8Format2MatrixReader>> readers;
        std::vector<IT8FormatReader*> pointers;
        for (int i = 0; i < typeList.GetSize(); ++i) {
            readers.push_back(std::make_unique<IT8Format2MatrixReader>(&sets[size_t(i)], typeList[i], &infos[size_t(i)], true));
            pointers.push_back(readers.back().get());
        }
        std::vector<MvError> errors(sets.size() + 1);
        std::unique_ptr<bool[]> failed(new bool[sets.size() + 1]);
        IT8FormatReader::ReadSeveral(table.c_str(), table.GetLength(), pointers.data(), int(pointers.size()),
            errors.data(), failed.get(), lend ? &types : nullptr);
        for (size_t i = 0; i < sets.size(); ++i) {
            r.errors.push_back(failed[i] ? S(errors[i].GetText()) : std::string());
            r.sets.push_back(sets[i]);
            describe(r, infos[i]);
        }
        return r;
    };
    std::string spectrum;
    for (int w = 380; w <= 730; w += 10)
        spectrum += " nm" + std::to_string(w);
    std::string values;
    for (int w = 380; w <= 730; w += 10)
        values += " 0." + std::to_string(w / 10);
    const std::string mixed = Table("SAMPLE_ID \"A\\\"B\" # a comment\nCMYK_C CMYK_M CMYK_Y CMYK_K CMYK_O X1 \"\" LAB_L LAB_A"
                                    " LAB_B" + spectrum,
        "1 \"p\" 10 20 30 40 50 x y 50 1 2" + values + "\n2 q 1 2 3 4 5 x y 60 3 4" + values + "\n");
    const std::string badNumber = Table("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
        "1 10 20 30 40 50 0 0\n2 10 20 x 40 50 0 0\n");
    const std::string nulAfterList = std::string("CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\0"
                                                 "BEGIN_DATA\n1 50 0 0\nEND_DATA\n", 100);
    // Lists alike up to a CR behind END_DATA_FORMAT, which a LF follows in one of them: the
    // lines of the data differ.
    const std::string crLf = "CGATS.17\rBEGIN_DATA_FORMAT\rSAMPLE_ID LAB_L LAB_A LAB_B\rEND_DATA_FORMAT\r\n"
                             "BEGIN_DATA\r1 50 0 0\r2 50 0 x\rEND_DATA\r";
    const std::string crOnly = "CGATS.17\rBEGIN_DATA_FORMAT\rSAMPLE_ID LAB_L LAB_A LAB_B\rEND_DATA_FORMAT\r"
                               "BEGIN_DATA\r1 50 0 0\r2 50 0 x\rEND_DATA\r";
    struct Case {
        const char* what;
        std::string text;
        std::string listText;  // "" for the text itself
    };
    const Case cases[] = {
        {"quoted, escaped and empty names, a comment, spectra, Lab and extra inks", mixed, ""},
        {"list of an equal copy", mixed, mixed},
        {"a bad number", badNumber, ""},
        {"list alike up to the byte behind it", crLf, crOnly},
        {"list of another text", badNumber, Table("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K X LAB_A LAB_B",
                                                    "1 10 20 30 40 50 0 0\n2 10 20 7 40 50 0 0\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result alone = read(c.text, false, c.listText);
        const Result lent = read(c.text, true, c.listText);
        ASSERT_FALSE(alone.sets.empty());
        EXPECT_EQ(lent.errors, alone.errors);
        EXPECT_EQ(lent.keywords, alone.keywords);
        ASSERT_EQ(lent.sets.size(), alone.sets.size());
        for (size_t i = 0; i < alone.sets.size(); ++i)
            EXPECT_TRUE(lent.sets[i] == alone.sets[i]) << i;
    }
    EXPECT_NE(read(mixed, true, "").keywords, std::vector<std::string>());
    EXPECT_NE(read(badNumber, true, "").errors[0], "");
    // A NUL behind the list fails the info reader's read before any list is lent.
    IT8FormatInfoReader types;
    EXPECT_THROW(types.ReadString(MvString(nulAfterList.data(), int(nulAfterList.size()))), MvError);
}

// A sample name with NUL bytes, read from quotes, is written so that it reads back.
TEST(IT8FormatWriter, NamesWithNulBytesReadBack)
{
    const std::string text = Table("SAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B",
        std::string("1 \"a\0b\" 50 0 0\n2 \"\0\" 60 0 0\n3 \"x\0 y\" 70 0 0\n", 44));
    MvColorChartInfo info;
    const MvMatrix m = Read(text, Code("Lab "), &info);
    ASSERT_EQ(m.GetCols(), 3);
    const MvString written = IT8FormatMatrixWriter(m, MvMatrix(), MvMatrix(), &info, 0).WriteString();
    MvColorChartInfo back;
    const MvMatrix again = Read(std::string(written.c_str(), size_t(written.GetLength())), Code("Lab "), &back);
    EXPECT_TRUE(again == m);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const MvString name = info.GetPatchField(p, MvPatchField::SampleName);
        const MvString read = back.GetPatchField(p, MvPatchField::SampleName);
        EXPECT_EQ(std::string(read.c_str(), size_t(read.GetLength())), std::string(name.c_str(), size_t(name.GetLength())));
    }
    EXPECT_EQ(info.GetPatchField(0, MvPatchField::SampleName).GetLength(), 3);
}

TEST(IT8FormatWriter, LayoutOfTheTable)
{
    MvColorChartInfo info;
    info.SetValue("ORIGINATOR", "Tester");
    info.SetValue("CREATED", "2024-01-02T03:04:05");
    info.SetValue("LGOROWLENGTH", "-12");
    info.SetValue("SPOT_ID/4", "Gold");
    info.SetValue(".Private", "x");
    info.SetValue("NOTE", "two words");
    info.SetPatchField(1, MvPatchField::SampleName, "P 1");
    const MvMatrix device = Filled(Code("5CLR"), 5, 2, 10);
    const MvMatrix lab = Filled(Code("Lab "), 3, 2, 1);
    const MvMatrix spectrum = Filled(MvColorType::Reflectance, 36, 2, 0.01);
    const MvMatrix other = Filled(Code("XYZ "), 3, 5, 1);
    IT8FormatMatrixWriter writer(lab, device, other, &info, 0);
    const std::string text = writer.WriteString().c_str();
    const std::string expected =
        "CGATS.17\n"
        "ORIGINATOR \"Tester\"\n"
        "FILE_DESCRIPTOR \"Unknown\"\n"
        "CREATED \"2024-01-02T03:04:05\"\n"
        "KEYWORD \"LGOROWLENGTH\"\n"
        "LGOROWLENGTH\t12\n"
        "MvORIENTATION\t-12\n"
        "PROCESSCOLOR_ID\t\"5 5 Gold\"\n"
        "NOTE\t\"two words\"\n"
        "NUMBER_OF_FIELDS 9\n"
        "BEGIN_DATA_FORMAT\n"
        "SAMPLE_NAME\tPC5_1\tPC5_2\tPC5_3\tPC5_4\tPC5_5\tLAB_L\tLAB_A\tLAB_B\n"
        "END_DATA_FORMAT\n"
        "NUMBER_OF_SETS 2\n"
        "BEGIN_DATA\n"
        "\"0\"\t10.000\t20.000\t30.000\t40.000\t50.000\t1.000\t2.000\t3.000\n"
        "\"P 1\"\t11.000\t21.000\t31.000\t41.000\t51.000\t2.000\t3.000\t4.000\n"
        "END_DATA\n";
    EXPECT_EQ(text, expected);

    IT8FormatMatrixWriter spectral(spectrum, MvMatrix(), MvMatrix(), nullptr, kMvIT8WriteNoIdent);
    const std::string s = spectral.WriteString().c_str();
    EXPECT_EQ(s.substr(0, 18), "NUMBER_OF_FIELDS 3");
    EXPECT_NE(s.find("SPECTRAL_NM_380\tSPECTRAL_NM_390"), std::string::npos);
    EXPECT_NE(s.find("\n0.01000\t0.02000\t"), std::string::npos);

    // Without a header: identification, the application name and the current time.
    IT8FormatMatrixWriter bare(Filled(Code("1CLR"), 1, 1, 1), MvMatrix(), MvMatrix(), nullptr, 0);
    const std::string b = bare.WriteString().c_str();
    EXPECT_EQ(b.substr(0, 30), "CGATS.17\nORIGINATOR \"Unknown\"\n");
    EXPECT_NE(b.find("CREATED \"20"), std::string::npos);
    EXPECT_NE(b.find("\nSPOT_1\n"), std::string::npos);
}

// The row length and orientation at the ends of the int range are written and read back
// (found by MvIT8FormatFuzz: the writer negated INT_MIN).
TEST(IT8FormatWriter, RowLengthAtTheEndsOfItsRange)
{
    for (const char* length : {"-2147483648", "2147483647", "-1"}) {
        SCOPED_TRACE(length);
        MvColorChartInfo info;
        info.SetValue("LGOROWLENGTH", length);
        const MvMatrix lab = Filled(Code("Lab "), 3, 2, 1.5);
        const MvString written = IT8FormatMatrixWriter(lab, MvMatrix(), MvMatrix(), &info, 0).WriteString();
        MvColorChartInfo back;
        EXPECT_TRUE(Read(written.c_str(), 0, &back) == lab);
        EXPECT_EQ(S(back.GetValue("LGOROWLENGTH")), length);
    }
}

TEST(IT8FormatWriter, RoundTripsValuesAndBytes)
{
    MvColorChartInfo info;
    info.SetValue("ORIGINATOR", "Tester");
    info.SetValue("CREATED", "2024-01-02T03:04:05");
    info.SetValue("LGOROWLENGTH", "-3");
    info.SetValue("DESCRIPTOR", "a \"quoted\" \\ text");
    const char* names[] = {"#1", "END_DATA", "two words", "\"q\"", "plain", ""};
    for (int p = 0; p < 6; ++p) {
        info.SetPatchField(p, MvPatchField::SampleId, MvString::Format("%d", p + 1));
        info.SetPatchField(p, MvPatchField::SampleName, names[p]);
    }
    info.SetPatchField(3, MvPatchField::SampleLoc, "A4");  // only a later patch has it
    info.SetValue("SPOT_ID/0", "Cyan");
    info.SetValue("SPOT_ID/1", "Warm Red");
    info.SetValue("SPOT_ID/2", "Gold");
    info.SetValue("SPOT_ID/3", "Black");
    info.SetValue("SPOT_ID/4", "Green");
    const MvMatrix device = Filled(Code("5CLR"), 5, 6, 10);
    const MvMatrix lab = Filled(Code("Lab "), 3, 6, 1.5);
    const MvMatrix spectrum = Filled(MvColorType::Reflectance, 36, 6, 0.001);
    const MvMatrix xyz = Filled(Code("XYZ "), 3, 6, 2);
    const MvArray<MvMatrix> sets{device, lab, spectrum, xyz};
    const MvString first = IT8FormatMatrixWriter(sets, &info, 0).WriteString();

    MvColorChartInfo back;
    std::vector<MvMatrix> read;
    for (int type : {Code("5CLR"), Code("Lab "), int(MvColorType::Reflectance), Code("XYZ ")}) {
        read.push_back(Read(first.c_str(), type, read.empty() ? &back : nullptr, true));
        EXPECT_EQ(read.back().GetColorType(), type);
    }
    EXPECT_TRUE(read[0] == device);
    EXPECT_TRUE(read[1] == lab);
    EXPECT_TRUE(read[3] == xyz);
    for (int r = 0; r < 36; ++r)
        EXPECT_NEAR(read[2].GetValue(r, 5), spectrum.GetValue(r, 5), 5e-6);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(S(back.GetPatchField(p, MvPatchField::SampleName)), p < 5 ? names[p] : "5") << p;
    EXPECT_EQ(S(back.GetPatchField(3, MvPatchField::SampleLoc)), "A4");
    EXPECT_EQ(S(back.GetValue("LGOROWLENGTH")), "-3");
    EXPECT_EQ(S(back.GetValue("DESCRIPTOR")), "a \"quoted\" \\ text");
    EXPECT_EQ(S(back.GetValue("SPOT_ID/1")), "Warm Red");

    const MvArray<MvMatrix> readSets{read[0], read[1], read[2], read[3]};
    const MvString second = IT8FormatMatrixWriter(readSets, &back, 0).WriteString();
    EXPECT_EQ(S(second), S(first));
}

TEST(IT8FormatWriter, MatrixOrderAndSkippedSets)
{
    const MvMatrix lab = Filled(Code("Lab "), 3, 2, 1);
    const MvMatrix cmyk = Filled(Code("CMYK"), 4, 2, 1);
    const MvMatrix refl = Filled(MvColorType::Reflectance, 36, 2, 0.01);
    IT8FormatMatrixWriter a(lab, refl, cmyk, nullptr, 0);
    EXPECT_EQ(a.GetColorType(), Code("CMYK"));
    EXPECT_EQ(a.GetExtraColorType(0), Code("Lab "));
    EXPECT_EQ(a.GetExtraColorType(1), MvColorType::Reflectance);
    EXPECT_EQ(a.GetExtraColorType(2), 0);
    IT8FormatMatrixWriter b(lab, MvMatrix(), cmyk, nullptr, 0);
    EXPECT_EQ(b.GetColorType(), Code("CMYK"));
    EXPECT_EQ(b.GetExtraColorType(0), Code("Lab "));
    IT8FormatMatrixWriter c(lab, Filled(Code("CMYK"), 4, 3, 1), MvMatrix(), nullptr, 0);
    EXPECT_EQ(c.GetColorType(), Code("Lab "));
    EXPECT_EQ(c.GetExtraColorType(0), 0);
    EXPECT_MV_ERROR(c.FormatRow(2), MvErr::IndexError);
}

TEST(IT8FormatWriter, FailedWriteKeepsTheOldFile)
{
    MvTempDir dir;
    const std::string path = dir.File("chart.txt");
    MvWriteWholeFile(path, "old");
    MvFileSpec fileSpec{MvString(path.c_str())};
    IT8FormatMatrixWriter writer(Filled(Code("Lab "), 3, 2, 1), MvMatrix(), MvMatrix(), nullptr, 0);
    writer.WriteFile(fileSpec);
    EXPECT_EQ(MvReadWholeFile(path).substr(0, 8), "CGATS.17");
    // A matrix the writer cannot finish: the row of a missing patch raises.
    struct Failing : IT8FormatMatrixWriter {
        using IT8FormatMatrixWriter::IT8FormatMatrixWriter;
        int GetPatchCount() override { return 5; }
    };
    MvWriteWholeFile(path, "old");
    Failing failing(Filled(Code("Lab "), 3, 2, 1), MvMatrix(), MvMatrix(), nullptr, 0);
    EXPECT_MV_ERROR(failing.WriteFile(fileSpec), MvErr::IndexError);
    EXPECT_EQ(MvReadWholeFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(IT8FormatReader, RealFiles)
{
    struct Case {
        const char* path;
        int requested;
        int type;
        int patches;
        const char* keyword;
        const char* value;
        std::vector<double> firstColumn;
    };
    const Case cases[] = {
        {"/usr/share/color/icc/FOGRA39L.ti3", 0, Code("CMYK"), 1617, "ORIGINATOR", "Fogra, www.fogra.org",
            {0, 0, 0, 0}},
        {"/usr/share/color/icc/FOGRA39L.ti3", Code("Lab "), Code("Lab "), 1617, "CREATED", "December 2006",
            {95, 0, -2}},
        {"/usr/share/color/icc/FOGRA39L.ti3", Code("XYZ "), Code("XYZ "), 1617, "DEVICE_CLASS", "OUTPUT",
            {84.48, 87.62, 74.57}},
        {"/usr/share/color/argyll/ref/ColorChecker.cie", 0, Code("Lab "), 24, "DESCRIPTOR", "ColorChecker 24",
            {37.99, 13.56, 14.06}},
        {"/usr/share/colord/ti1/display-normal.ti1", 0, Code("RGB "), 128, "COLOR_REP", "RGB",
            {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!std::filesystem::exists(c.path)) {
            GTEST_SKIP() << c.path << " not installed";
        }
        MvColorChartInfo info;
        MvMatrix m;
        IT8Format2MatrixReader reader(&m, c.requested, &info, false);
        reader.ReadFile(MvFileSpec(MvString(c.path)));
        EXPECT_EQ(m.GetColorType(), c.type);
        EXPECT_EQ(m.GetCols(), c.patches);
        EXPECT_EQ(S(info.GetValue(c.keyword)), c.value);
        EXPECT_EQ(Column(m, 0), c.firstColumn);
        EXPECT_EQ(S(info.GetPatchField(c.patches - 1, 0)).empty(), false);
    }
}

TEST(IT8FormatWriter, NumbersAsPrintfWritesThem)
{
    // Values near rounding ties, negative zeros, large and tiny values, NaN: the text is
    // what printf with the type's format gives.
    const double values[] = {0.0, -0.0, -0.0001, 0.0005, 0.0015, 0.0025, 1.0005, 2.675, 1e-9, -1e-9, 123456.78951,
        9.9995, -9.9995, 0.12345, 1e11 + 0.0005, 3e15, -7.5e20, 255.0, 99.99949999999, 0.1 + 0.2};
    for (int type : {int(MvColorType::Lab), int(MvColorType::Reflectance)}) {
        const char* format = type == MvColorType::Lab ? "%.3f" : "%.5f";
        for (double v : values) {
            MvVector vector(1, type, v);
            char expected[400];
            std::snprintf(expected, sizeof expected, format, v);
            IT8FormatMatrixWriter writer(MvMatrix(vector), MvMatrix(), MvMatrix(), nullptr, 0);
            EXPECT_EQ(S(writer.FormatValues(vector)), expected) << v;
        }
    }
}

TEST(IT8FormatReader, SpectralFieldNamesReadWhole)
{
    // Every field holds its wavelength in nm as the value; traps hold 9999. Band j must
    // hold 380 + 10 j, and the traps must stay ordinary fields.
    struct Field {
        std::string name;
        double value;
    };
    const auto grid = [](const char* prefix, int from, int to, int step, int scale) {
        std::vector<Field> fields;
        for (int w = from; w <= to; w += step)
            fields.push_back({prefix + std::to_string(w * scale), double(w)});
        return fields;
    };
    struct Case {
        const char* what;
        std::vector<Field> fields;
        std::vector<std::string> others;  // fields kept as ordinary ones
    };
    std::vector<Field> traps = grid("SPECTRAL_NM_", 380, 730, 10, 1);
    traps.erase(traps.begin() + 2);  // no 400 nm field: only a trap could fill it
    for (const char* trap : {"SPEC_4000", "SPEC_400.5", "SPEC_40", "SPEC_4000000", "R400x"})
        traps.push_back({trap, 9999});
    traps.back().value = 0.0;  // R400x does name 400 nm
    std::vector<Field> oneNm = grid("SPEC_", 380, 730, 1, 1000);
    // Leading zeros and zero fractions around the digits that name the band.
    std::vector<Field> padded;
    for (int w = 380; w <= 730; w += 10) {
        const std::string nm = std::to_string(w);
        const std::string forms[] = {"nm0" + nm, "W" + nm + ".00", "SPEC_00" + nm + "000", "R" + nm + "000.0x"};
        padded.push_back({forms[(w / 10) % 4], double(w)});
    }
    const Case cases[] = {
        {"nm x 1000, 10 nm apart", grid("SPEC_", 380, 730, 10, 1000), {}},
        {"nm x 1000, 1 nm apart", oneNm, {"SPEC_381000", "SPEC_729000"}},
        {"plain nm from 300 nm", grid("SPEC_", 300, 830, 10, 1), {"SPEC_300", "SPEC_830"}},
        {"padded numbers", padded, {}},
        {"numbers naming no band", traps, {"SPEC_4000", "SPEC_400.5", "SPEC_40", "SPEC_4000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string names;
        std::string row;
        for (const Field& f : c.fields) {
            names += f.name + " ";
            row += MvString::Format("%g ", f.value).c_str();
        }
        MvColorChartInfo info;
        const MvMatrix m = Read(Table("SAMPLE_ID " + names, "1 " + row + "\n"), 0, &info);
        ASSERT_EQ(m.GetColorType(), MvColorType::Reflectance);
        ASSERT_EQ(m.GetRows(), 36);
        for (int j = 0; j < 36; ++j)
            if (j != 2 || c.fields.size() != traps.size()) {
                EXPECT_EQ(m.GetValue(j, 0), 380 + 10 * j) << j;
            }
        if (c.fields.size() == traps.size()) {
            EXPECT_EQ(m.GetValue(2, 0), 0.0);  // filled by R400x, never by a trap
        }
        std::vector<std::string> kept;
        for (int k = 0; info.HasValue(MvColorChartInfo::OtherFieldKey(k)); ++k) {
            kept.push_back(S(info.GetValue(MvColorChartInfo::OtherFieldKey(k))));
            const auto field = std::find_if(c.fields.begin(), c.fields.end(), [&](const Field& f) { return f.name == kept.back(); });
            ASSERT_NE(field, c.fields.end());
            EXPECT_EQ(S(info.GetPatchField(0, kMvOtherFieldFirst + k)), MvString::Format("%g", field->value).c_str());
        }
        for (const std::string& other : c.others)
            EXPECT_NE(std::find(kept.begin(), kept.end(), other), kept.end()) << other;
    }
}

TEST(IT8FormatReader, IlluminantAOfColord)
{
    // colord-data's CIE-A.sp: 1 nm bands named SPEC_<nm x 1000>, scaled to 1 at 560 nm.
    const char* path = "/usr/share/colord/illuminant/CIE-A.sp";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " not installed";
    const MvColorChart chart{MvFileSpec(path)};
    const MvMatrix a = chart.GetDataSetByType(MvColorType::Reflectance);
    ASSERT_EQ(a.GetRows(), 36);
    ASSERT_EQ(a.GetCols(), 1);
    // CIE 15: Planck's law at 2848 K with c2 = 1.435e7 nm K, relative to 560 nm.
    const auto planck = [](double nm) { return std::pow(nm, -5.0) / (std::exp(1.435e7 / (2848.0 * nm)) - 1.0); };
    for (int j = 0; j < 36; ++j) {
        const double nm = 380.0 + 10.0 * j;
        const double expected = planck(nm) / planck(560.0);
        EXPECT_NEAR(a.GetValue(j, 0), expected, 1e-5 * expected) << nm;  // the file's six digits
    }
}

TEST(IT8FormatWriter, TextColumnsQuotedNumbersBare)
{
    // A field whose values are not all numbers is quoted in every row; numbers stay bare,
    // an empty sample field becomes the patch index.
    MvColorChartInfo info;
    const char* ids[] = {"1", "2", "3"};
    const char* locations[] = {"Z1", "2A1", "10"};
    const char* names[] = {"-7", "8.5", ""};
    for (int p = 0; p < 3; ++p) {
        info.SetPatchField(p, MvPatchField::SampleId, ids[p]);
        info.SetPatchField(p, MvPatchField::SampleLoc, locations[p]);
        info.SetPatchField(p, MvPatchField::SampleName, names[p]);
    }
    const MvMatrix lab = Filled(Code("Lab "), 3, 3, 50);
    const std::string text = IT8FormatMatrixWriter(lab, MvMatrix(), MvMatrix(), &info, kMvIT8WriteNoIdent).WriteString().c_str();
    EXPECT_NE(text.find("\n1\t-7\t\"Z1\"\t50.000"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2\t8.5\t\"2A1\"\t51.000"), std::string::npos) << text;
    EXPECT_NE(text.find("\n3\t2\t\"10\"\t52.000"), std::string::npos) << text;
    MvColorChartInfo back;
    Read(text, 0, &back);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(S(back.GetPatchField(p, MvPatchField::SampleLoc)), locations[p]);
        EXPECT_EQ(S(back.GetPatchField(p, MvPatchField::SampleName)), p < 2 ? names[p] : "2");
    }
}

TEST(IT8FormatReader, OtherFieldNamesAndRepeatedCells)
{
    // Quoted names with escapes, a Latin-1 name (0xE9, e acute) and a keyword that the
    // file itself gives the key of the first other field: the field list's names win and
    // come out as UTF-8. Equal cells of several rows stay independent texts.
    const std::string text = Table("SAMPLE_ID \"A\\\"B\" \"C\\\"DE\" CAF\xE9 LAB_L LAB_A LAB_B",
        "1 0 q 0 50 0 0\n2 0 q \xE9 60 0 0\n3 0 q 0 70 0 0\n", ".OtherField/0 \"from the header\"\nNOTE \"kept\"\n");
    MvColorChartInfo info;
    const MvMatrix lab = Read(text, Code("Lab "), &info);
    ASSERT_EQ(lab.GetCols(), 3);
    EXPECT_EQ(S(info.GetValue(MvColorChartInfo::OtherFieldKey(0))), "A\"B");
    EXPECT_EQ(S(info.GetValue(MvColorChartInfo::OtherFieldKey(1))), "C\"DE");
    EXPECT_EQ(S(info.GetValue(MvColorChartInfo::OtherFieldKey(2))), "CAF\xC3\xA9");
    EXPECT_EQ(S(info.GetValue("NOTE")), "kept");
    const int first = kMvOtherFieldFirst;
    EXPECT_EQ(S(info.GetPatchField(1, first + 2)), "\xC3\xA9");
    info.GetPatchFields()[0][first] += "x";
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(S(info.GetPatchField(p, first)), p == 0 ? "0x" : "0");
        EXPECT_EQ(info.GetPatchFields()[p].GetSize(), first + 3);
    }
}

TEST(IT8FormatWriter, OtherFieldsAndCurvesKeepTheirValues)
{
    // A calibration table: RGB_I means nothing to the reader and is kept as a field of its
    // own; the curves lie in 0..1 and keep six significant digits.
    const std::string cal = Table("RGB_I RGB_R RGB_G RGB_B NOTE",
        "0.00000 0.00000 0.00000 0.00000 a\n0.00392157 5.67518e-05 0.0118787 0.0186065 \"b c\"\n"
        "1.0 0.000184387 0.5 1 x\n");
    MvColorChartInfo info;
    const MvMatrix rgb = Read(cal, 0, &info);
    ASSERT_EQ(rgb.GetColorType(), MvColorType::RGB);
    EXPECT_EQ(S(info.GetValue(MvColorChartInfo::OtherFieldKey(0))), "RGB_I");
    EXPECT_EQ(S(info.GetValue(MvColorChartInfo::OtherFieldKey(1))), "NOTE");
    const std::string text = IT8FormatMatrixWriter(rgb, MvMatrix(), MvMatrix(), &info, 0).WriteString().c_str();
    EXPECT_NE(text.find("\nRGB_I\tNOTE\tRGB_R\tRGB_G\tRGB_B\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n0.00392157\t\"b c\"\t0.0000567518\t0.0118787\t0.0186065\n"), std::string::npos) << text;
    MvColorChartInfo back;
    const MvMatrix again = Read(text, 0, &back);
    EXPECT_TRUE(again == rgb);
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(S(back.GetPatchField(p, kMvOtherFieldFirst + k)), S(info.GetPatchField(p, kMvOtherFieldFirst + k)));
    // Names read as one quoted field are written quoted (found by MvIT8FormatFuzz).
    const std::string quoted = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID \"A B\" \"#c\" \"end_data_format\" LAB_L LAB_A "
                               "LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n1 x y z 50 0 0\nEND_DATA\n";
    MvColorChartInfo named;
    const MvMatrix lab = Read(quoted, 0, &named);
    const std::string saved = IT8FormatMatrixWriter(lab, MvMatrix(), MvMatrix(), &named, 0).WriteString().c_str();
    MvColorChartInfo reread;
    EXPECT_TRUE(Read(saved, 0, &reread) == lab) << saved;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(S(reread.GetValue(MvColorChartInfo::OtherFieldKey(k))), S(named.GetValue(MvColorChartInfo::OtherFieldKey(k))));
        EXPECT_EQ(S(reread.GetPatchField(0, kMvOtherFieldFirst + k)), std::string(1, char('x' + k)));
    }
    // Device values beyond 1 keep the three decimals of their type.
    const MvMatrix percent = Filled(Code("CMYK"), 4, 1, 0.5);
    EXPECT_NE(S(IT8FormatMatrixWriter(percent, MvMatrix(), MvMatrix(), nullptr, 0).WriteString()).find("\n0.500\t1.000\t1.500\t2.000\n"),
        std::string::npos);
}

// An n-colour group of 37 to 64 channels and one more channel field after it, read by
// every reader the data cache runs: the info reader, the reader of the first type and
// the one asked for the grown type (found by MvChartTextFuzz).
TEST(IT8FormatReader, WideNColourGroupWithOneMoreField)
{
    struct Case {
        int n;
        const char* extra;
    };
    const Case cases[] = {{37, "SPOT_1"}, {56, "SPOT_1"}, {63, "SPOT_2"}, {56, "CMYK_O"}, {40, "CMYK_V"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + c.extra);
        std::string fields = "SAMPLE_ID";
        std::string row = "1";
        for (int k = 1; k <= c.n + 1; ++k) {
            fields += " " + (k <= c.n ? std::to_string(c.n) + "CLR_" + std::to_string(k) : std::string(c.extra));
            row += " " + std::to_string(k);
        }
        const std::string text = Table(fields, row + "\n");
        const int grown = MvColors::NColorType(c.n + 1);
        EXPECT_EQ(TypesOf(text), (std::vector<int>{grown}));
        std::vector<double> expected;
        for (int k = 1; k <= c.n + 1; ++k)
            expected.push_back(k);
        for (int requested : {0, grown}) {
            MvColorChartInfo info;
            const MvMatrix m = Read(text, requested, &info);
            ASSERT_EQ(m.GetColorType(), grown);
            EXPECT_EQ(Column(m, 0), expected);
        }
        MvColorChart chart;
        chart.ReadText(MvString(text.c_str()), 0);
        ASSERT_EQ(chart.GetDataSetCount(), 1);
        EXPECT_EQ(Column(chart.GetDataSet(0), 0), expected);
    }
    // The shortest such list: the group's first field alone, its other channels unfed.
    MvColorChart shortest;
    shortest.ReadText(Table("56CLR_1 SPOT_1", "1 2\n").c_str(), 0);
    ASSERT_EQ(shortest.GetDataSetCount(), 1);
    EXPECT_EQ(shortest.GetDataSet(0).GetRows(), 57);
    EXPECT_EQ(shortest.GetDataSet(0).GetValue(56, 0), 2.0);
    // One field beyond 64 channels is refused by name.
    std::string fields = "SAMPLE_ID";
    for (int k = 1; k <= 64; ++k)
        fields += " 64CLR_" + std::to_string(k);
    fields += " SPOT_1";
    for (int requested : {0, int(MvColors::NColorType(65))}) {
        try {
            Read(Table(fields, ""), requested);
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
            EXPECT_NE(std::string(e.GetMessage()).find("SPOT_1: more than 64 channels"), std::string::npos)
                << e.GetMessage();
        }
    }
}

// Keyword and field names the reader took from quotes, or a header record holds from
// elsewhere, are written so that the reader takes them back as the same names.
TEST(IT8FormatWriter, KeywordAndFieldNamesReadBack)
{
    const std::string nulKey("K\0Y", 3);
    const std::string nulField("X\0Y", 3);
    const std::string text = "CGATS.17\n\"" + nulKey + "\" \"v\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID \"" + nulField +
                             "\" LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n1 q 50 0 0\nEND_DATA\n";
    MvColorChartInfo info;
    const MvMatrix lab = Read(text, 0, &info);
    ASSERT_EQ(S(info.GetValue(MvString(nulKey.data(), 3))), "v");
    const MvString field = info.GetValue(MvColorChartInfo::OtherFieldKey(0));
    ASSERT_EQ(std::string(field.c_str(), size_t(field.GetLength())), nulField);
    // Names with blanks, quotes, backslashes, a comment sign, and names of the format's
    // own lines.
    const char* const keys[] = {"two words", "q\"uote", "back\\slash", "#hash", "BEGIN_DATA", "begin_data_format",
        "CGATS.17", "IS12642", "IS126422-1", "LOGO_IS12642", "INSTRUMENTATION"};
    for (const char* key : keys)
        info.SetValue(key, MvString("value of ") + key);
    const std::string nulValue("a\0b", 3);
    info.SetValue("NUL_VALUE", MvString(nulValue.data(), 3));
    const MvString written = IT8FormatMatrixWriter(lab, MvMatrix(), MvMatrix(), &info, 0).WriteString();
    const std::string first(written.c_str(), size_t(written.GetLength()));
    MvColorChartInfo back;
    const MvMatrix again = Read(first, 0, &back);
    EXPECT_TRUE(again == lab);
    EXPECT_EQ(S(back.GetValue(MvString(nulKey.data(), 3))), "v");
    const MvString backField = back.GetValue(MvColorChartInfo::OtherFieldKey(0));
    EXPECT_EQ(std::string(backField.c_str(), size_t(backField.GetLength())), nulField);
    EXPECT_EQ(S(back.GetPatchField(0, kMvOtherFieldFirst)), "q");
    for (const char* key : keys)
        EXPECT_EQ(S(back.GetValue(key)), std::string("value of ") + key) << key;
    EXPECT_EQ(S(back.GetValue(".Identifier")), "CGATS.17");
    const MvString backValue = back.GetValue("NUL_VALUE");
    EXPECT_EQ(std::string(backValue.c_str(), size_t(backValue.GetLength())), nulValue);
    const MvString second = IT8FormatMatrixWriter(again, MvMatrix(), MvMatrix(), &back, 0).WriteString();
    EXPECT_EQ(std::string(second.c_str(), size_t(second.GetLength())), first);
    // Plain names stay bare, as other programs read them.
    EXPECT_NE(first.find("\nINSTRUMENTATION\t\"value of INSTRUMENTATION\"\n"), std::string::npos);
    EXPECT_NE(first.find("\n\"two words\"\t\"value of two words\"\n"), std::string::npos);
}

// Values of any size are written as numbers the reader takes back: 1e59 printed with
// three decimals has 64 characters, the largest double with five over 300.
TEST(IT8FormatWriter, LargeValuesReadBack)
{
    const double values[] = {1e59, -1e59, 1e57, 1e100, -1e200, 1.7976931348623157e308, -1.7976931348623157e308};
    for (int type : {int(MvColorType::Lab), int(MvColorType::XYZ)}) {
        MvMatrix m(3, 3, type);
        for (int i = 0; i < 9; ++i)
            m.GetValueRef(i % 3, i / 3) = values[i % 7];
        const MvString text = IT8FormatMatrixWriter(m, MvMatrix(), MvMatrix(), nullptr, 0).WriteString();
        const MvMatrix back = Read(S(text), type);
        EXPECT_TRUE(back == m) << S(text);
    }
    const MvMatrix spectrum = Filled(MvColorType::Reflectance, 36, 1, 1e300);
    EXPECT_TRUE(Read(S(IT8FormatMatrixWriter(spectrum, MvMatrix(), MvMatrix(), nullptr, 0).WriteString())) == spectrum);
    // Long numbers with a decimal comma.
    const std::string digits = "1" + std::string(70, '0');
    EXPECT_EQ(Column(Read(Table("LAB_L LAB_A LAB_B", digits + ",5 -" + digits + " 0,25\n")), 0),
        (std::vector<double>{1e70, -1e70, 0.25}));
}
