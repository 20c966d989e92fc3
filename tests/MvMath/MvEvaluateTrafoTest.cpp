/*
 * Checks transforms that evaluate a text formula on a colour, where the channels are addressed one
 * by one as x0, x1 and so on, generically as xi, or together as the column matrix x. Small helpers
 * build input matrices and slow the evaluation down; the tests then compare the results of Apply
 * and ApplyMatrix, the error codes and the variables left behind. Variables live in the transform
 * and outlast a call, so several tests set one first and depend on the order of the calls after
 * it. Storage in a database, reference counting and use on several threads follow at the end.
 */
#include "MvMath/MvEvaluateTrafo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMathTestSupport.h"
#include "MvTrafoTestSupport.h"

namespace {

// Colour types are four-character codes, so shorter names are padded with a space.
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kXYZ = MV_FOURCC('X', 'Y', 'Z', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kGray = MV_FOURCC('G', 'R', 'A', 'Y');

// A formula transform whose every colour takes a quarter of a second, for the progress
// cadence of ApplyMatrix.
class MvSlowEvaluateTrafo : public MvEvaluateTypeTrafo {
public:
    using MvEvaluateTypeTrafo::MvEvaluateTypeTrafo;
    // ApplyMatrix goes through this virtual method for each column, so a matrix of three columns
    // takes at least 750 ms.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return MvEvaluateTypeTrafo::Transform(in, info);
    }
};

// Builds a matrix from its columns: Columns(2, {{1, 2}, {3, 4}}, 0) has 3 at row 0, column 1. A
// column shorter than rows makes at() throw; surplus entries are ignored.
MvMatrix Columns(int rows, const std::vector<std::vector<double>>& columns, int type)
{
    MvMatrix m(rows, int(columns.size()), type);
    for (size_t c = 0; c < columns.size(); ++c)
        for (int r = 0; r < rows; ++r)
            m.GetValueRef(r, int(c)) = columns[c].at(size_t(r));
    return m;
}

}  // namespace

TEST(MvEvaluateTypeTrafo, ColoursThroughFormulas)
{
    // srcDim and dstDim are fixed in the constructor, while in may have another length. matrices
    // is the expected answer of UsesMatrices().
    struct Case {
        const char* formula;
        int srcDim;
        int dstDim;
        std::vector<double> in;
        std::vector<double> out;
        bool matrices;
    };
    // A channel written beyond the output dimension is dropped (x3 = 1 with three outputs changes
    // nothing), and a bracket inside a comment does not count as matrix use. The four inputs of
    // the last row are cut to two, giving 1 + 2 = 3 beside the untouched 2.
    const Case cases[] = {
        {"x0 = x0 * 2; x1 = 1 - x1", 2, 2, {0.25, 0.5}, {0.5, 0.5}, false},
        {"xi = xi * xi", 3, 3, {2, 3, 4}, {4, 9, 16}, false},
        {"x0 = (x0 + x1 + x2) / 3", 3, 1, {3, 6, 9}, {6}, false},
        {"x1 = x0; x2 = x0", 1, 3, {0.5}, {0.5, 0.5, 0.5}, false},
        {"x3 = 1", 3, 3, {1, 2, 3}, {1, 2, 3}, false},
        {"x = [1 0 0; 0 1 0; 0 0 2] * x", 3, 3, {1, 2, 3}, {1, 2, 6}, true},
        {"x = [1 1 1] * x", 3, 1, {1, 2, 3}, {6}, true},
        {"# [ in a comment only\nx0 = -x0", 1, 1, {2}, {-2}, false},
        // The input is resized to the larger side first: channel x3 exists and is 0.
        {"x0 = x3 + 1", 3, 4, {5, 6, 7}, {1, 6, 7, 0}, false},
        {"x0 = x0 + x1", 2, 2, {1, 2, 3, 4}, {3, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        MvEvaluateTypeTrafo t(c.formula, c.srcDim, c.dstDim, kRGB, kLab);
        EXPECT_EQ(t.UsesMatrices(), c.matrices);
        const MvVector out = t.Apply(MvVector(int(c.in.size()), kRGB, c.in.data()));
        EXPECT_EQ(ValuesOf(out), c.out);
        EXPECT_EQ(out.GetColorType(), kLab);
        EXPECT_EQ(t.GetSrcDim(), c.srcDim);
        // The fixed dimension wins over the argument 99, as kLab wins over kCMYK below; the
        // argument only matters when nothing is fixed.
        EXPECT_EQ(t.GetDstDim(99), c.dstDim);
        EXPECT_EQ(t.GetSrcColorType(), kRGB);
        EXPECT_EQ(t.GetDstColorType(kCMYK), kLab);
    }
}

TEST(MvEvaluateTypeTrafo, PerChannelFormulaRunsOncePerChannelAndOnceMore)
{
    MvEvaluateTypeTrafo t("n += 1; xi = xi * xi", 3, 3, 0, 0);
    // n += 1 reads n, so it needs a value before the first run.
    t.SetVariable("n", 0.0);
    EXPECT_EQ(ValuesOf(t.Apply(MakeVector({2, 3, 4}))), (std::vector<double>{4, 9, 16}));
    EXPECT_EQ(t.GetVariable("n"), 4.0);
    // The last run over the whole colour sees xi as the last channel left it.
    EXPECT_EQ(t.GetVariable("xi"), 256.0);
    // The closing run squares xi from 16 to 256 but does not store it in the last channel, which
    // keeps 4 * 4 = 16.
    EXPECT_EQ(t.GetVariable("x2"), 16.0);
}

TEST(MvEvaluateTypeTrafo, UndefinedChannelAndVariablesAsConstants)
{
    // Both dimensions are 3, so the channels end at x2 and x3 is an unknown name, not a channel
    // holding 0.
    MvEvaluateTypeTrafo reads("x0 = x3", 3, 3, 0, 0);
    try {
        reads.Apply(MakeVector({1, 2, 3}));
        // Without this line the test would pass if Apply returned normally.
        ADD_FAILURE() << "no error";
    } catch (const MvError& err) {
        EXPECT_EQ(err.GetCode(), MvErr::StringInvalid);
        EXPECT_STREQ(err.GetMessage(), "Undefined: x3");
    }
    reads.SetVariable("x3", 7.0);  // the transform stays usable
    EXPECT_EQ(ValuesOf(reads.Apply(MakeVector({1, 2, 3}))), (std::vector<double>{7, 2, 3}));

    MvEvaluateTypeTrafo doubles("x0 = x0 * k", 2, 2, 0, 0);
    doubles.SetVariable("k", 2.0);
    EXPECT_EQ(ValuesOf(doubles.Apply(MakeVector({3, 1}))), (std::vector<double>{6, 1}));
    // k survives the first Apply, so this call still doubles: 5 * 2 = 10.
    EXPECT_EQ(ValuesOf(doubles.Apply(MakeVector({5, 1}))), (std::vector<double>{10, 1}));
    EXPECT_TRUE(doubles.UsesName("k"));
    EXPECT_FALSE(doubles.UsesName("z"));
    // Names are compared whole: x0 occurs in the formula, x alone does not.
    EXPECT_FALSE(doubles.UsesName("x"));

    MvEvaluateTypeTrafo matrix("x = x * k + [1; 1]", 2, 2, 0, 0);
    // A matrix formula sees the same variables: 1 * 3 + 1 = 4 and 2 * 3 + 1 = 7.
    matrix.SetVariable("k", 3.0);
    EXPECT_EQ(matrix.GetVariable("k"), 3.0);
    EXPECT_EQ(ValuesOf(matrix.Apply(MakeVector({1, 2}))), (std::vector<double>{4, 7}));
    EXPECT_TRUE(matrix.UsesName("k"));
    EXPECT_MV_ERROR(matrix.GetVariable("q"), MvErr::StringInvalid);
}

TEST(MvEvaluateTypeTrafo, ConstructionRejectsStrayCharacters)
{
    EXPECT_MV_ERROR(MvEvaluateTypeTrafo("x0 = 1 $", 1, 1, 0, 0), MvErr::FormatErr);
    EXPECT_MV_ERROR(MvEvaluateTypeTrafo("x0 = \xFF", 1, 1, 0, 0), MvErr::FormatErr);
    // Text behind # is skipped, so a stray character there does no harm.
    EXPECT_NO_THROW(MvEvaluateTypeTrafo("x0 = 1 # $", 1, 1, 0, 0));
    // The scans stop at the first "xi" and the first "[": what lies behind fails in Apply.
    EXPECT_MV_ERROR(MvEvaluateTypeTrafo("x = [1] * x $", 1, 1, 0, 0), MvErr::FormatErr);
    // Both markers stand ahead of the stray character, so neither scan reaches it and construction
    // succeeds. In the formula before, no xi occurs and the search for it runs on to the $.
    MvEvaluateTypeTrafo late("xi = 1; x = [1] * x $", 1, 1, 0, 0);
    EXPECT_MV_ERROR(late.Apply(MakeVector({1})), MvErr::FormatErr);
    // Errors of the evaluators pass out of Apply unchanged.
    MvEvaluateTypeTrafo wrong("x = [1 2] * x", 3, 3, 0, 0);
    EXPECT_MV_ERROR(wrong.Apply(MakeVector({1, 2, 3})), MvErr::DimMismatch);
    MvEvaluateTypeTrafo unknown("x0 = foo(x0)", 1, 1, 0, 0);
    EXPECT_MV_ERROR(unknown.Apply(MakeVector({1})), MvErr::UndefProc);
}

TEST(MvEvaluateTrafo, MatrixFormulaSetsTheOutputDimension)
{
    // Without fixed dimensions the rows of "x" give the output's dimension.
    MvEvaluateTrafo t("x = [1 1 1; 1 -1 0] * x");
    // Row 0 gives 1 + 2 + 3 = 6 and row 1 gives 1 - 2 = -1. With no output type fixed, the colour
    // type of the input is kept.
    const MvVector out = t.Apply(MakeVector({1, 2, 3}, kRGB));
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{6, -1}));
    EXPECT_EQ(out.GetColorType(), kRGB);
    // A dimension of 0 means not fixed, and the two getters below then hand back the caller's
    // argument.
    EXPECT_EQ(t.GetSrcDim(), 0);
    EXPECT_EQ(t.GetDstDim(3), 3);
    EXPECT_EQ(t.GetDstColorType(kXYZ), kXYZ);
    MvEvaluateTrafo scalar("x = sum(x) + [0]");
    EXPECT_EQ(ValuesOf(scalar.Apply(MakeVector({1, 2, 3}))), (std::vector<double>{6}));
}

TEST(MvEvaluateTypeTrafo, ApplyMatrixOfColours)
{
    MvEvaluateTypeTrafo toGray("x0 = avg(x0; x1; x2)", 3, 1, kRGB, kGray);
    const MvMatrix rgb = Columns(3, {{0.3, 0.6, 0.9}, {1, 1, 1}, {0, 0.5, 1}, {0.3, 0.6, 0.9}}, kRGB);
    const MvMatrix gray = toGray.ApplyMatrix(rgb);
    ASSERT_EQ(gray.GetRows(), 1);
    ASSERT_EQ(gray.GetCols(), 4);
    EXPECT_EQ(gray.GetColorType(), kGray);
    // The average of (0.3, 0.6, 0.9) is subject to rounding, so these comparisons allow a few
    // units in the last place.
    EXPECT_DOUBLE_EQ(gray(0, 0), 0.6);
    EXPECT_DOUBLE_EQ(gray(0, 1), 1.0);
    EXPECT_DOUBLE_EQ(gray(0, 2), 0.5);
    EXPECT_DOUBLE_EQ(gray(0, 3), 0.6);

    MvEvaluateTypeTrafo scale("x = [2 0; 0 3] * x", 2, 2, kLab, kXYZ);
    const MvMatrix scaled = scale.ApplyMatrix(Columns(2, {{1, 1}, {2, -1}}, kLab));
    EXPECT_EQ(scaled.GetColorType(), kXYZ);
    // Column 1 holds (2, -1), which gives 2 * 2 = 4 and 3 * -1 = -3.
    EXPECT_EQ(scaled(0, 1), 4.0);
    EXPECT_EQ(scaled(1, 1), -3.0);

    // Repeated columns are evaluated again: a formula may keep state.
    MvEvaluateTypeTrafo counter("n += 1; x0 = n", 1, 1, 0, 0);
    counter.SetVariable("n", 0.0);
    const MvMatrix counted = counter.ApplyMatrix(Columns(1, {{5}, {5}, {5}}, 0));
    // The third run sees n = 3; reusing the result of an equal column would leave 1 here.
    EXPECT_EQ(counted(0, 2), 3.0);

    // Without columns nothing is evaluated, so the result has no rows either, although the output
    // dimension is fixed at 1. The colour type is set all the same.
    const MvMatrix none = toGray.ApplyMatrix(MvMatrix(3, 0, kRGB));
    EXPECT_EQ(none.GetRows(), 0);
    EXPECT_EQ(none.GetCols(), 0);
    EXPECT_EQ(none.GetColorType(), kGray);

}

TEST(MvEvaluateTrafo, ApplyMatrixFailsOnRaggedResults)
{
    MvEvaluateTrafo t("x = x * k + [0]");
    // With k = 1 and [0] added the formula returns its input, so the result keeps two rows.
    t.SetVariable("k", 1.0);
    const MvMatrix ok = t.ApplyMatrix(Columns(2, {{1, 2}, {3, 4}}, 0));
    EXPECT_EQ(ok(1, 1), 4.0);
    // A second result of another dimension.
    class Ragged : public MvEvaluateTrafo {
    public:
        Ragged() : MvEvaluateTrafo("x = x * k + [0]") {}
        MvVector Transform(const MvVector& in, MvTrafoInfo** info) override
        {
            MvVector out = MvEvaluateTrafo::Transform(in, info);
            // Only the second colour is shortened: column 0 yields two values and column 1 yields
            // one, which does not fill its column.
            if (++mCalls == 2)
                out.SetDim(1);
            return out;
        }
        int mCalls = 0;
    } ragged;
    ragged.SetVariable("k", 1.0);
    EXPECT_MV_ERROR(ragged.ApplyMatrix(Columns(2, {{1, 2}, {3, 4}}, 0)), MvErr::IndexError);
}

TEST(MvEvaluateTypeTrafo, ProgressEveryTwoHundredMillisecondsBetweenColumns)
{
    // Each colour takes 250 ms, longer than the 200 ms between reports, so a report is due ahead
    // of each later column.
    MvSlowEvaluateTrafo slow("x0 = x0 + 1", 1, 1, 0, 0);
    MvRecordingProgress progress;
    const MvMatrix out = slow.ApplyMatrix(Columns(1, {{1}, {2}, {3}}, 0), &progress);
    EXPECT_EQ(out(0, 2), 4.0);
    // The values fit the index of the coming column over the last index: 1 / 2, then 2 / 2.
    EXPECT_EQ(progress.mValues, (std::vector<double>{0.5, 1.0}));  // never 0, never after the last

    MvEvaluateTypeTrafo fast("x0 = x0 + 1", 1, 1, 0, 0);
    MvRecordingProgress quiet;
    fast.ApplyMatrix(Columns(1, {{1}, {2}, {3}}, 0), &quiet);
    EXPECT_TRUE(quiet.mValues.empty());
    // The slow transform makes a report due here too, with no receiver for it.
    EXPECT_NO_THROW(slow.ApplyMatrix(Columns(1, {{1}, {2}}, 0), nullptr));
}

TEST(MvEvaluateTypeTrafo, WriteAndReadBack)
{
    // The line breaks and the # line belong to the formula and have to survive storage unchanged.
    MvEvaluateTypeTrafo original("# per channel\nxi = limit(xi * 2; 0; 1)\nxi = xi + 0", 3, 2, kCMYK, kLab);
    MvDataBase db;
    original.Write(db);
    EXPECT_STREQ(db.GetString("Type", "").c_str(), "MvEvaluateTypeTrafo");
    EXPECT_STREQ(db.GetString("Formula", "").c_str(), original.GetFormula().c_str());
    // The defaults passed here and below differ from the expected values, so a key that was not
    // written fails the comparison.
    EXPECT_EQ(db.GetInt("SrcDim", -1), 3);
    EXPECT_EQ(db.GetInt("DstDim", -1), 2);
    EXPECT_EQ(db.GetInt("SrcColorType", 0), kCMYK);
    EXPECT_EQ(db.GetInt("DstColorType", 0), kLab);

    // Through the text form, as a settings file keeps it.
    MvDataBase reloaded;
    reloaded.Parse(db.ToString());
    // Starts with other dimensions and colour types, so matching getters prove that the values
    // came from Read.
    MvEvaluateTypeTrafo copy("", 0, 0, 0, 0);
    copy.Read(reloaded);
    EXPECT_STREQ(copy.GetFormula().c_str(), original.GetFormula().c_str());
    EXPECT_EQ(copy.GetSrcDim(), 3);
    EXPECT_EQ(copy.GetDstDim(0), 2);
    EXPECT_EQ(copy.GetSrcColorType(), kCMYK);
    EXPECT_EQ(copy.GetDstColorType(0), kLab);
    const MvVector in = MakeVector({0.2, 0.7, 0.1}, kCMYK);
    EXPECT_EQ(ValuesOf(copy.Apply(in)), ValuesOf(original.Apply(in)));
    // 0.2 * 2 = 0.4, and 0.7 * 2 = 1.4 is limited to 1. The third channel falls away because the
    // output has two.
    EXPECT_EQ(ValuesOf(copy.Apply(in)), (std::vector<double>{0.4, 1.0}));
    EXPECT_EQ(copy.Apply(in).GetColorType(), kLab);

    MvEvaluateTypeTrafo matrixOriginal("x = [0 1; 1 0] * x", 2, 2, kRGB, kRGB);
    MvDataBase matrixDb;
    matrixOriginal.Write(matrixDb);
    MvEvaluateTypeTrafo matrixCopy("x0 = 0", 1, 1, 0, 0);
    // The target began as a channel formula, so Read has to work out the matrix use again from the
    // new text. The matrix swaps the two channels.
    matrixCopy.Read(matrixDb);
    EXPECT_TRUE(matrixCopy.UsesMatrices());
    EXPECT_EQ(ValuesOf(matrixCopy.Apply(MakeVector({1, 2}))), (std::vector<double>{2, 1}));
}

TEST(MvEvaluateTypeTrafo, BadStoredTransformLeavesTargetAsItWas)
{
    MvEvaluateTypeTrafo t("x0 = x0 * 3", 1, 1, kGray, kGray);
    struct Bad {
        const char* key;
        const char* value;
    };
    // Each row spoils one key of an otherwise complete transform. The last number does not fit a
    // 32-bit int.
    const Bad cases[] = {
        {"Formula", "x0 = 1 $"},
        {"SrcDim", "-1"},
        {"DstDim", "5000"},
        {"DstDim", "99999999999"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        MvDataBase db;
        t.Write(db);
        // This value is acceptable by itself. Were members assigned as they are read, the colour
        // type could already be 7 when the bad key fails, so Read has to check everything before
        // it changes anything.
        db.SetString("SrcColorType", "7");
        db.SetString(c.key, c.value);
        EXPECT_MV_ERROR(t.Read(db), MvErr::FormatErr);
        EXPECT_STREQ(t.GetFormula().c_str(), "x0 = x0 * 3");
        EXPECT_EQ(t.GetSrcColorType(), kGray);
        EXPECT_EQ(t.GetDstDim(0), 1);
        EXPECT_EQ(ValuesOf(t.Apply(MakeVector({2}))), (std::vector<double>{6}));
    }
    MvDataBase onlyType;
    onlyType.SetString("Type", "MvEvaluateTypeTrafo");
    t.Read(onlyType);  // missing keys keep what the transform has
    EXPECT_STREQ(t.GetFormula().c_str(), "x0 = x0 * 3");
    EXPECT_EQ(t.GetSrcColorType(), kGray);
}

TEST(MvEvaluateTypeTrafo, CastsAndReferenceCounting)
{
    MvEvaluateTypeTrafo* t = new MvEvaluateTypeTrafo("x0 = 1", 1, 1, 0, 0);
    MvTrafo* base = t;
    // The cast succeeds for the object's own class and for the bases named here, and yields the
    // same object.
    EXPECT_EQ(MvCast<MvEvaluateTypeTrafo>(base), t);
    EXPECT_EQ(MvCast<MvEvaluateTrafo>(base), t);
    EXPECT_EQ(MvCast<MvTrafo>(base), base);
    EXPECT_STREQ(base->GetClassName(), "MvEvaluateTypeTrafo");
    MvObjectPtr<MvTrafo> holder(base);
    EXPECT_EQ(base->GetRefCount(), 2);
    // Gives up the creator's reference; from here on holder alone keeps the object alive.
    base->Release();
    EXPECT_EQ(ValuesOf(holder->Apply(MakeVector({5}))), (std::vector<double>{1}));
    // The vector-data forwarder of the base reaches the formula as well.
    MvVector out;
    holder->Apply(MakeVector({5}), out);
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{1}));
}

TEST(MvEvaluateTypeTrafo, RandomOnWorkerThreads)
{
    // One transform per thread (a transform serves one thread at a time); the random
    // generator they share hands every thread its own states.
    constexpr int kThreads = 4;
    constexpr int kColours = 500;
    // Sized before the threads start. Each thread appends to its own element only, so no lock is
    // needed.
    std::vector<std::vector<double>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&drawn, i] {
            MvEvaluateTypeTrafo t("x0 = rnd(1)", 1, 1, 0, 0);
            MvMatrix in(1, kColours);
            const MvMatrix out = t.ApplyMatrix(in);
            for (int c = 0; c < kColours; ++c)
                drawn[size_t(i)].push_back(out(0, c));
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::vector<double> all;
    for (const std::vector<double>& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    // Sorting puts equal values side by side, so adjacent_find reaching the end proves that none
    // of the 2000 values was drawn twice, within a thread or between threads.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kColours));
}
