#include "MvPDF/PDFFunctionTrafo.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvPDF/PDFComplexObject.h"
#include "PDFTestSupport.h"

namespace {

// A function stream of the document: dictionary text and data bytes.
PDFObj StreamFunction(PDFTestDoc& doc, const std::string& dictText, const std::string& data)
{
    const PDFObj dict = doc.Parse(dictText);
    MvObjectPtr<MvStream> bytes;
    bytes.Adopt(PDFMemory(data));
    return doc->NewStream(bytes.Get(), false, 0, false, dict, false);
}

MvObjectPtr<PDFFunctionTrafo> Make(const PDFObj& function)
{
    MvObjectPtr<PDFFunctionTrafo> f;
    f.Adopt(function.CreateFunction(nullptr, false));
    return f;
}

std::vector<double> Eval(PDFFunctionTrafo& f, std::initializer_list<double> in)
{
    MvVector v(int(in.size()));
    int i = 0;
    for (double x : in)
        v[i++] = x;
    const MvVector out = f.Apply(v);
    std::vector<double> r;
    for (int k = 0; k < out.GetDim(); ++k)
        r.push_back(out[k]);
    return r;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

}  // namespace

TEST(PDFFunction, ExponentialFunctions)
{
    PDFTestDoc doc;
    auto f = Make(doc.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSrcDim(), 1);
    EXPECT_EQ(f->GetDstDim(0), 1);
    EXPECT_DOUBLE_EQ(Eval(*f, {0.5})[0], 0.25);
    EXPECT_DOUBLE_EQ(Eval(*f, {2.0})[0], 1.0);  // clipped to Domain first
    // Without Range: the range of C0 and C1, here (0 1); N 1 gives 1 - x.
    auto g = Make(doc.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"));
    EXPECT_EQ(g->GetRange().GetDim(), 2);
    EXPECT_DOUBLE_EQ(g->GetRange()[0], 0.0);
    EXPECT_DOUBLE_EQ(g->GetRange()[1], 1.0);
    EXPECT_DOUBLE_EQ(Eval(*g, {0.25})[0], 0.75);
    // Default C0 (0) and C1 (1), several outputs, Range clipping.
    auto h = Make(doc.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 0.2] /C1 [1 0.6] /N 1 /Range [0 0.5 0 1] >>"));
    EXPECT_EQ(Eval(*h, {1.0}), (std::vector<double>{0.5, 0.6}));
    EXPECT_PDF_ERROR(Make(doc.Parse("<< /FunctionType 2 /Domain [0 1] >>")), "2 pdfErrExpectedNumber");
    EXPECT_PDF_ERROR(Make(doc.Parse("<< /FunctionType 2 /Domain 5 /N 1 >>")), "5 expected array, not int");
    // A C1 shorter than C0, and more inputs than Domain pairs, are index errors.
    EXPECT_MV_ERROR(Make(doc.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] /N 1 >>")), MvErr::IndexError);
    auto bad = Make(doc.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] /N 1 /Range [0 1 0 1] >>"));
    EXPECT_MV_ERROR(Eval(*bad, {0.5}), MvErr::IndexError);
    EXPECT_MV_ERROR(Eval(*f, {0.5, 0.5}), MvErr::IndexError);
}

TEST(PDFFunction, FactoryTypes)
{
    PDFTestDoc doc;
    EXPECT_FALSE(Make(doc.Parse("<< /FunctionType 1 /Domain [0 1] >>")));
    EXPECT_FALSE(Make(doc.Parse("<< /FunctionType 7 /Domain [0 1] >>")));
    EXPECT_PDF_ERROR(Make(doc.Parse("<< /Domain [0 1] >>")), "2 pdfErrExpectedNumber");
    EXPECT_PDF_ERROR(Make(doc.Parse("<< /FunctionType /Two >>")), "2 pdfErrExpectedNumber");
    // An array of two one-output functions: two outputs of the same input.
    auto a = Make(doc.Parse("[<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] "
                            "/C0 [1] /C1 [0] /N 2 >> << /FunctionType 1 >>]"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetDstDim(0), 2);
    EXPECT_EQ(a->GetSrcDim(), 1);
    EXPECT_EQ(Eval(*a, {0.5}), (std::vector<double>{0.5, 0.75}));
}

TEST(PDFFunction, StitchingAtTheBounds)
{
    PDFTestDoc doc;
    // Two sub-functions x and 2x (clipped to 0..1 each by their ranges).
    auto f = Make(doc.Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
                            "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
                            "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >> ] >>"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetDstDim(0), 1);
    // The range of the sub-functions joined: (0 20).
    EXPECT_DOUBLE_EQ(f->GetRange()[0], 0.0);
    EXPECT_DOUBLE_EQ(f->GetRange()[1], 20.0);
    EXPECT_DOUBLE_EQ(Eval(*f, {0.25})[0], 0.5);   // first: (0.25 - 0) / 0.5 encoded
    EXPECT_DOUBLE_EQ(Eval(*f, {0.5})[0], 10.0);   // exactly the bound: the second, encoded input 0
    EXPECT_DOUBLE_EQ(Eval(*f, {0.75})[0], 15.0);
    EXPECT_DOUBLE_EQ(Eval(*f, {1.0})[0], 20.0);   // the last interval holds Domain max
    EXPECT_DOUBLE_EQ(Eval(*f, {-3.0})[0], 0.0);
    // Encode reversed maps the interval backwards; an unknown sub-function passes the
    // encoded value through.
    auto g = Make(doc.Parse("<< /FunctionType 3 /Domain [0 2] /Bounds [1] /Encode [1 0 0 1] /Functions ["
                            "<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 1 >> ] >>"));
    EXPECT_DOUBLE_EQ(Eval(*g, {0.25})[0], 0.75);
    EXPECT_DOUBLE_EQ(Eval(*g, {1.5})[0], 0.5);
}

TEST(PDFFunction, FunctionsContainingThemselvesAreBounded)
{
    PDFTestDoc doc;
    const PDFObj f = doc.Parse("<< /FunctionType 3 /Domain [0 1] /Encode [0 1] >>");
    const PDFObj ref = doc->SetObject(f, 0, 0);
    const PDFObj functions = PDFObj::MakeArray(0);
    functions.AppendArrayItem(ref);
    f.SetDictEntry(pdfName_Functions, functions);
    EXPECT_PDF_ERROR(Make(ref), "18 Functions nested too deep");
    const PDFObj array = PDFObj::MakeArray(0);
    const PDFObj arrayRef = doc->SetObject(array, 0, 0);
    array.AppendArrayItem(arrayRef);
    EXPECT_PDF_ERROR(Make(arrayRef), "18 Functions nested too deep");
    // Each level naming the next twice: bounded by the count of functions made.
    PDFObj next = doc->SetObject(doc.Parse("<< /FunctionType 2 /Domain [0 1] /N 1 >>"), 0, 0);
    for (int level = 0; level < 30; ++level) {
        const PDFObj stitch = doc.Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] >>");
        const PDFObj kids = PDFObj::MakeArray(0);
        kids.AppendArrayItem(next);
        kids.AppendArrayItem(next);
        stitch.SetDictEntry(pdfName_Functions, kids);
        next = doc->SetObject(stitch, 0, 0);
    }
    EXPECT_PDF_ERROR(Make(next), "18 Too many functions");
}

TEST(PDFFunction, SampledFunctions)
{
    PDFTestDoc doc;
    // Two samples 0 and 255: the middle interpolates to 0.5.
    auto f = Make(StreamFunction(doc, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
        Bytes({0, 255})));
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(Eval(*f, {0.5})[0], 0.5);
    EXPECT_DOUBLE_EQ(Eval(*f, {1.0})[0], 1.0);
    // Four bits: two samples per byte, the high half first (0x0F: 0 then 15).
    auto four = Make(StreamFunction(doc,
        "<< /FunctionType 0 /Domain [0 1] /Range [0 15] /Decode [0 15] /Size [4] /BitsPerSample 4 >>",
        Bytes({0x0F, 0x5A})));
    EXPECT_NEAR(Eval(*four, {0.0})[0], 0.0, 1e-9);
    EXPECT_NEAR(Eval(*four, {1.0 / 3})[0], 15.0, 1e-9);
    EXPECT_NEAR(Eval(*four, {2.0 / 3})[0], 5.0, 1e-9);
    EXPECT_NEAR(Eval(*four, {1.0})[0], 10.0, 1e-9);
    // Two inputs, 2 x 3 grid: the stream runs with the first input fastest.
    // Sample (i0, i1) = 10 * i0 + i1 at stream position i0 + 2 * i1.
    auto grid = Make(StreamFunction(doc,
        "<< /FunctionType 0 /Domain [0 1 0 2] /Range [0 255] /Decode [0 255] /Size [2 3] /BitsPerSample 8 >>",
        Bytes({0, 10, 1, 11, 2, 12})));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetSrcDim(), 2);
    struct Case {
        double x0, x1, value;
    } cases[] = {{0, 0, 0}, {1, 0, 10}, {0, 1, 1}, {1, 1, 11}, {0, 2, 2}, {1, 2, 12}, {0.5, 0, 5}, {0, 1.5, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0 * 10 + c.x1);
        EXPECT_NEAR(Eval(*grid, {c.x0, c.x1})[0], c.value, 1e-12);
    }
    EXPECT_MV_ERROR(Eval(*grid, {0.5}), MvErr::IndexError);  // fewer inputs than m
    // Encode picks part of the table; 16-bit samples; short data leaves later nodes 0.
    auto encoded = Make(StreamFunction(doc,
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Encode [1 2] /Size [3] /BitsPerSample 16 >>",
        Bytes({0, 0, 0x80, 0x00, 0xFF, 0xFF})));
    EXPECT_NEAR(Eval(*encoded, {0.0})[0], 32768.0 / 65535, 1e-12);
    EXPECT_NEAR(Eval(*encoded, {1.0})[0], 1.0, 1e-12);
    auto shortData = Make(StreamFunction(doc,
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>", Bytes({255})));
    EXPECT_DOUBLE_EQ(Eval(*shortData, {0.0})[0], 1.0);
    EXPECT_DOUBLE_EQ(Eval(*shortData, {1.0})[0], 0.0);
}

TEST(PDFFunction, SampledFunctionSizesAreChecked)
{
    PDFTestDoc doc;
    const char* bad[] = {
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 3 >>",
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8 >>",
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [-4] /BitsPerSample 8 >>",
        "<< /FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1] /Size [65536 65536 65536] /BitsPerSample 8 >>",
        "<< /FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 >>",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            Make(StreamFunction(doc, text, "abcd"));
            ADD_FAILURE() << "accepted";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::PDFError);
            EXPECT_EQ(std::string(e.GetMessage()).substr(0, 2), "2 ");
        }
    }
}

TEST(PDFFunction, ClipToIntervals)
{
    const MvVector limits(4, 0, 1.0, 0.0, -1.0, 1.0);  // the first pair reversed
    const MvVector clipped = PDFFunctionTrafo::ClipToIntervals(limits, MvVector(2, 0, 2.0, -3.0));
    EXPECT_DOUBLE_EQ(clipped[0], 1.0);
    EXPECT_DOUBLE_EQ(clipped[1], -1.0);
    const MvVector inside = PDFFunctionTrafo::ClipToIntervals(limits, MvVector(2, 0, 0.5, 0.25));
    EXPECT_DOUBLE_EQ(inside[0], 0.5);
    EXPECT_DOUBLE_EQ(inside[1], 0.25);
    EXPECT_MV_ERROR(PDFFunctionTrafo::ClipToIntervals(limits, MvVector(3)), MvErr::IndexError);
}

TEST(PDFFunction, SampledFourInputsHitTheirNodesAndAgreeWithTheTable)
{
    PDFTestDoc doc;
    // Size (2 3 2 2), two outputs; sample k of node (i0 i1 i2 i3) sits at stream position
    // (i0 + 2 (i1 + 3 (i2 + 2 i3))) x 2 + k.
    const int sizes[4] = {2, 3, 2, 2};
    std::string samples;
    for (int p = 0; p < 2 * 3 * 2 * 2 * 2; ++p)
        samples += char((p * 37 + 11) % 256);
    for (const char* domain : {"[0 1 0 1 0 1 0 1]", "[0 2 -1 1 0 1 10 20]"}) {
        SCOPED_TRACE(domain);
        const std::string dict = std::string("<< /FunctionType 0 /Domain ") + domain
            + " /Range [0 1 0 1] /Size [2 3 2 2] /BitsPerSample 8 >>";
        auto f = Make(StreamFunction(doc, dict, samples));
        ASSERT_TRUE(f);
        const MvVector& d = f->GetDomain();
        for (int i3 = 0; i3 < 2; ++i3)
            for (int i2 = 0; i2 < 2; ++i2)
                for (int i1 = 0; i1 < 3; ++i1)
                    for (int i0 = 0; i0 < 2; ++i0) {
                        const int idx[4] = {i0, i1, i2, i3};
                        MvVector in(4);
                        for (int j = 0; j < 4; ++j)
                            in[j] = d[2 * j] + (d[2 * j + 1] - d[2 * j]) * idx[j] / (sizes[j] - 1);
                        const MvVector out = f->Apply(in);
                        const int p = i0 + 2 * (i1 + 3 * (i2 + 2 * i3));
                        for (int k = 0; k < 2; ++k)
                            EXPECT_NEAR(out[k], uint8_t(samples[size_t(p * 2 + k)]) / 255.0, 1e-12);
                    }
    }
    // Between the nodes: the same grid in the lookup-table transform (simplex, linear in
    // the fourth input), filled node by node in its own order.
    auto f = Make(StreamFunction(doc,
        "<< /FunctionType 0 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1] /Size [2 3 2 2] /BitsPerSample 8 >>",
        samples));
    MvObjectPtr<MvTrafoLutTrafo> lut;
    lut.Adopt(new MvTrafoLutTrafo(kMvWeightsSimplexLinearFourth));
    MvArray<int> grid;
    for (int s : sizes)
        grid.Append(s);
    lut->Setup(4, 2, 0, 0, grid, kMvLutPrecomputed);
    for (int p = 0; p < 24; ++p) {
        const int i0 = p % 2, i1 = p / 2 % 3, i2 = p / 6 % 2, i3 = p / 12;
        lut->SetNodeOutput(((i0 * 3 + i1) * 2 + i2) * 2 + i3,
            MvVector(2, 0, uint8_t(samples[size_t(p * 2)]) / 255.0, uint8_t(samples[size_t(p * 2 + 1)]) / 255.0));
    }
    for (int k = 0; k < 50; ++k) {
        const MvVector in(4, 0, (k * 7 % 50) / 49.0, (k * 13 % 50) / 49.0, (k * 29 % 50) / 49.0, (k * 3 % 50) / 49.0);
        const MvVector ours = f->Apply(in);
        const MvVector table = lut->Apply(in);
        EXPECT_NEAR(ours[0], table[0], 1e-12);
        EXPECT_NEAR(ours[1], table[1], 1e-12);
    }
}
