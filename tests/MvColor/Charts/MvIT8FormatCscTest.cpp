#include <string>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"

namespace {

int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }
std::string S(const MvString& text) { return text.c_str(); }

MvMatrix Make(int type, int rows, std::initializer_list<double> values)
{
    const int cols = int(values.size()) / rows;
    MvMatrix m(rows, cols, type);
    int i = 0;
    for (double v : values) {
        m.GetValueRef(i % rows, i / rows) = v;
        ++i;
    }
    return m;
}

void ReadCsc(const std::string& text, MvMatrix& device, MvMatrix& cie)
{
    CSCFormatMatrixReader reader(&device, &cie);
    reader.ReadString(MvString(text.c_str()));
}

}  // namespace

TEST(CSCFormat, WriterBytesAndReadBack)
{
    const MvMatrix rgb = Make(Code("RGB "), 3, {255, 0, 127.5, 0, 255, 51});
    const MvMatrix lab = Make(Code("Lab "), 3, {53.24, 80.09, 67.2, 87.73, -86.18, 83.18});
    // Colorimetric data first: the writer puts the device values in front.
    const MvString text = CSCFormatMatrixWriter(lab, rgb).WriteString();
    EXPECT_EQ(S(text),
        "% CSC gammut file\n% Version: 2\n\n% Cyan;Magenta;Yellow;Black;L;a;b\n"
        "0.00;100.00;50.00;0.00;53.24;80.09;67.20\n"
        "100.00;0.00;80.00;0.00;87.73;-86.18;83.18\n");
    MvMatrix device;
    MvMatrix cie;
    ReadCsc(S(text), device, cie);
    EXPECT_EQ(device.GetColorType(), Code("RGB "));  // the zero black column
    ASSERT_EQ(device.GetCols(), 2);
    EXPECT_NEAR(device.GetValue(0, 0), 255.0, 1e-9);
    EXPECT_NEAR(device.GetValue(2, 0), 127.5, 1e-9);
    EXPECT_NEAR(device.GetValue(2, 1), 51.0, 1e-9);
    EXPECT_TRUE(cie == lab);

    const MvString cmyk = CSCFormatMatrixWriter(Make(Code("CMYK"), 4, {10, 20, 30, 40}), MvMatrix()).WriteString();
    EXPECT_EQ(S(cmyk), "% CSC gammut file\n% Version: 2\n\n% Cyan;Magenta;Yellow;Black\n10.00;20.00;30.00;40.00\n");
    // The format has no columns for other device types.
    EXPECT_MV_ERROR(CSCFormatMatrixWriter(Make(Code("5CLR"), 5, {1, 2, 3, 4, 5}), lab).WriteString(),
        MvErr::WrongDataType);
    EXPECT_MV_ERROR(CSCFormatMatrixWriter(rgb, Make(Code("CMYK"), 4, {1, 2, 3, 4, 5, 6, 7, 8})).WriteString(),
        MvErr::WrongDataType);
}

TEST(CSCFormat, ReaderColumnsAndNumbers)
{
    MvMatrix device;
    MvMatrix cie;
    ReadCsc("% title\n% L;a;b;Cyan;Magenta;Yellow;Black\r\n50;1;2;10,5;20, 30, 0\r\n% later comment\n\n"
            "60 3 4 1 2 3 4\nshort 1\n",
        device, cie);
    EXPECT_EQ(device.GetColorType(), Code("CMYK"));
    ASSERT_EQ(device.GetCols(), 2);
    EXPECT_EQ(device.GetValue(0, 0), 10.5);
    EXPECT_EQ(device.GetValue(1, 0), 20.0);
    EXPECT_EQ(device.GetValue(3, 1), 4.0);
    EXPECT_EQ(cie.GetColorType(), Code("Lab "));
    EXPECT_EQ(cie.GetValue(0, 1), 60.0);

    // Both device groups: the later one wins, the column count counts both.
    ReadCsc("% Cyan;Magenta;Yellow;Black;Red;Green;Blue;X;Y;Z\n1 2 3 4 5 6 7 8 9\n1 2 3 4 5 6 7 8 9 10\n", device, cie);
    EXPECT_EQ(device.GetColorType(), Code("RGB "));
    ASSERT_EQ(device.GetCols(), 1);
    EXPECT_EQ(device.GetValue(0, 0), 5.0);
    EXPECT_EQ(cie.GetColorType(), Code("XYZ "));

    EXPECT_MV_ERROR(ReadCsc("% L;a;b\n" + std::string(10000, '1') + "\n", device, cie), MvErr::BufferTooSmall);
}

TEST(CSCFormat, ContentTest)
{
    struct Case {
        std::string text;
        bool csc;
    };
    const Case cases[] = {
        {"% x;y;z\n", true},
        {"%" + std::string(98, ' ') + "L;A;B", true},
        {"%" + std::string(99, ' ') + "L;a;b", false},
        {"% RED;green;Blue", true},
        {"\xEF\xBB\xBF% CSC gammut file\r\n% Version: 2\r\n\r\n% Cyan;Magenta;Yellow;Black;L;a;b\r\n", true},
        {"CGATS.17\nLAB_L", false},
        // The names where CSC does not put its column line.
        {"CGATS.17\nDESCRIPTOR \"L;a;b\"\n", false},
        {"CGATS.17\n% L;a;b\n", false},
        {"L;a;b\n1;2;3\n", false},
        {"% title\n10;20;30\n% L;a;b\n", false},
        {"# X;Y;Z\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCscText(MvString(c.text.c_str())), c.csc) << c.text;
}
