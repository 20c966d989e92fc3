/*
 * Reads, edits, prints and byte-swaps ICC lookup-table tags: MvICCLutTag covers lut8 and lut16,
 * MvICC4LutTag covers lutAtoB and lutBtoA. MvICCLutTag derives a Layout of table offsets from the
 * tag bytes again for each access, and Entry uses it to read or write one table entry, also on
 * behalf of Dump and of SetFromText, which can replace the whole block. MvICC4LutTag follows
 * element offsets stored in the tag, and GetCLUT, GetMatrix and ReadCurves decode what GetElement
 * locates. Layout offsets count from the start of the tag data, while stored element offsets also
 * count the 8-byte type header in front of it.
 */
#include "MvColor/ICC/MvICCLutTag.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "MvColor/ICC/MvICCData.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "Mvio/MvXStream.h"

using namespace MvICCData;

namespace {

// Reads a number from data that is either in host order or still in big-endian file order.
// SwapByteOrder needs this because it must read an offset before it knows the data to be in host
// order.
uint32_t Load32In(const uint8_t* p, int order)
{
    return order == GetHostByteOrder() ? LoadHost32(p) : LoadBE32(p);
}

// g^i with the cap applied on the way, so no product can wrap.
int64_t NodeCount(const uint8_t* grid, int inputs, int64_t cap)
{
    int64_t nodes = 1;
    for (int k = 0; k < inputs; ++k) {
        // The running product is at most cap before this step and a factor is at most 255, so
        // testing after each multiply is early enough. Three axes of 33 points give 33, 1089,
        // 35937; an axis of 0 points gives 0 nodes, and no inputs at all give 1.
        nodes *= grid[k];
        if (nodes > cap)
            MV_RAISE(InvalidICCTag, nullptr);
    }
    return nodes;
}

// Node count when all axes share one grid size, as in lut8 and lut16. The caller must keep inputs
// within 0 to 255, since that many bytes of the buffer are filled.
int64_t UniformNodeCount(int grid, int inputs)
{
    uint8_t points[255];
    std::memset(points, grid, size_t(inputs));
    return NodeCount(points, inputs, MvICCLutTag::kMaxCLUTNodes);
}

// Grid coordinate of each input of a node, last input fastest.
void NodeCoordinates(int64_t node, const uint8_t* grid, int inputs, int* out)
{
    // Peels off the digits of the node number, starting with the fastest axis. With 3 points on
    // each of 3 axes, node 5 gives 5 % 3 = 2, then 1 % 3 = 1, then 0, so the coordinates are 0, 1,
    // 2.
    for (int k = inputs - 1; k >= 0; --k) {
        // A grid byte of 0 would otherwise divide by zero.
        const int g = std::max<int>(grid[k], 1);
        out[k] = int(node % g);
        node /= g;
    }
}

// The integers of a line; false when a token is not one.
bool ParseIntegers(const MvString& line, std::vector<int64_t>& out)
{
    out.clear();
    const char* p = line.c_str();
    const char* end = p + line.GetLength();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p >= end)
            break;
        int64_t v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        // A token has to end at a blank or at the end of the line, so "12x" and "1.5" reject the
        // line, as does a number too large for 64 bits. A line of blanks passes with an empty
        // list.
        if (ec != std::errc() || (next < end && *next != ' ' && *next != '\t'))
            return false;
        out.push_back(v);
        p = next;
    }
    return true;
}

// The numbers after the key's tab; the C locale's reading of each token.
std::vector<double> ParseNumbers(const MvString& text)
{
    std::vector<double> out;
    const char* p = text.c_str();
    const char* end = p + text.GetLength();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p >= end)
            break;
        double v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc()) {
            // The failed token starts at a non-blank character, so this loop moves on by at least
            // one and the outer loop cannot stall.
            while (p < end && *p != ' ' && *p != '\t')
                ++p;  // a word that is not a number: skipped
            continue;
        }
        out.push_back(v);
        p = next;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// lut8 and lut16

struct MvICCLutTag::Layout {
    // Must view the tag's own bytes: SetMatrix and Entry write through this pointer and store
    // nothing back afterwards.
    MvICCTagData data;
    int inputs = 0;
    int outputs = 0;
    int grid = 0;
    int width = 1;  // bytes per table value
    int64_t inputEntries = 0;
    int64_t outputEntries = 0;
    int64_t nodes = 0;
    int64_t inputOffset = 0;
    int64_t clutOffset = 0;
    int64_t outputOffset = 0;
};

MV_IMPLEMENT_CLASS(MvICCLutTag, MvICCTag)

MvICCLutTag::MvICCLutTag(uint32_t signature, uint32_t type) : MvICCTag(signature) { SetType(type); }

// Converts the nine matrix numbers and, for lut16, all 16-bit values from the two entry counts at
// 40 to the end of the data. The first four bytes and the lut8 tables are single bytes and stay as
// they are. The length is tested before the first swap, so a short tag raises with its bytes
// untouched.
void MvICCLutTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    const bool lut16 = GetType() == MvICCSig::Lut16;
    if (length < (lut16 ? 48 : 44))
        MV_RAISE(InvalidICCTag, nullptr);
    for (int i = 0; i < 9; ++i)
        Swap32At(p + 4 + 4 * i);
    if (lut16)
        for (int64_t i = 40; i + 2 <= length; i += 2)
            Swap16At(p + i);
    MvICCTag::SwapByteOrder();
}

// Works out where the three tables lie: input curves, then CLUT, then output curves, without gaps.
// For a lut16 with 3 inputs, 3 outputs, 256 entries per curve and 9 grid points, the input tables
// start at 44, the CLUT at 44 + 2 * 256 * 3 = 1580 and the output tables at 1580 + 2 * 3 * 729 =
// 5954. Only the fixed header is checked against the data length here; code that touches a table
// must check its range itself.
MvICCLutTag::Layout MvICCLutTag::GetLayout()
{
    Layout l;
    const bool lut16 = GetType() == MvICCSig::Lut16;
    if (!lut16 && GetType() != MvICCSig::Lut8)
        MV_RAISE(InvalidICCTag, nullptr);
    l.data = HostData(lut16 ? 48 : 44);
    const uint8_t* p = l.data.bytes;
    l.inputs = p[0];
    l.outputs = p[1];
    l.grid = p[2];
    l.width = lut16 ? 2 : 1;
    // lut16 stores its curve lengths in the header, while lut8 curves have a fixed 256 entries.
    l.inputEntries = lut16 ? LoadHost16(p + 40) : 256;
    l.outputEntries = lut16 ? LoadHost16(p + 42) : 256;
    l.nodes = UniformNodeCount(l.grid, l.inputs);
    l.inputOffset = lut16 ? 44 : 40;
    l.clutOffset = l.inputOffset + l.width * l.inputEntries * l.inputs;
    l.outputOffset = l.clutOffset + l.width * l.outputs * l.nodes;
    return l;
}

int MvICCLutTag::GetInputChannels() { return GetLayout().inputs; }
int MvICCLutTag::GetOutputChannels() { return GetLayout().outputs; }
int MvICCLutTag::GetGridPoints() { return GetLayout().grid; }
int MvICCLutTag::GetInputEntries() { return int(GetLayout().inputEntries); }
int MvICCLutTag::GetOutputEntries() { return int(GetLayout().outputEntries); }
int64_t MvICCLutTag::GetCLUTNodeCount() { return GetLayout().nodes; }

// Half-open byte range of the CLUT within the tag data. It follows from the header alone and is
// not compared with the data length.
void MvICCLutTag::GetCLUTRange(int64_t& offset, int64_t& end)
{
    const Layout l = GetLayout();
    offset = l.clutOffset;
    end = l.outputOffset;
}

MvMatrix MvICCLutTag::GetMatrix()
{
    const Layout l = GetLayout();
    MvMatrix m(3, 3);
    for (int i = 0; i < 9; ++i)
        m.GetValueRef(i / 3, i % 3) = S15Fixed16ToDouble(int32_t(LoadHost32(l.data.bytes + 4 + 4 * i)));
    return m;
}

// Overwrites the nine s15Fixed16 numbers at bytes 4 to 39 in place, row by row, where 1.0 is
// stored as 0x00010000. A matrix that is not 3 by 3 raises before anything is written.
void MvICCLutTag::SetMatrix(const MvMatrix& matrix)
{
    if (matrix.GetRows() != 3 || matrix.GetCols() != 3)
        MV_RAISE(DimMismatch, nullptr);
    const Layout l = GetLayout();
    for (int i = 0; i < 9; ++i)
        StoreHost32(l.data.bytes + 4 + 4 * i, uint32_t(DoubleToS15Fixed16(matrix.GetValue(i / 3, i % 3))));
}

// Reads or writes one value per channel at a given index of one table. Curve tables are stored
// channel after channel, so the values of an entry lie a whole table apart: entry 10 of a lut16
// with 256 input entries and 3 inputs is at 64, 576 and 1088. The outputs of a CLUT node lie side
// by side.
void MvICCLutTag::Entry(Table table, int index, MvArray<int>& values, bool set, int width)
{
    const Layout l = GetLayout();
    // An 8-bit access to a lut16, or a 16-bit access to a lut8, is refused instead of reading the
    // tables at the wrong width.
    if (width != l.width)
        MV_RAISE(InvalidICCTag, nullptr);
    int channels = 0;
    int64_t first = 0;
    int64_t stride = 0;  // bytes between the values of one entry
    switch (table) {
    case Table::Input:
        if (index < 0 || index >= l.inputEntries)
            MV_RAISE(IndexError, nullptr);
        channels = l.inputs;
        first = l.inputOffset + int64_t(width) * index;
        stride = int64_t(width) * l.inputEntries;
        break;
    case Table::Node:
        if (index < 0 || index >= l.nodes)
            MV_RAISE(IndexError, nullptr);
        channels = l.outputs;
        first = l.clutOffset + int64_t(width) * l.outputs * index;
        stride = width;
        break;
    case Table::Output:
        if (index < 0 || index >= l.outputEntries)
            MV_RAISE(IndexError, nullptr);
        channels = l.outputs;
        first = l.outputOffset + int64_t(width) * index;
        stride = int64_t(width) * l.outputEntries;
        break;
    }
    // Without this exit the byte count below would be computed from channels - 1 = -1, and
    // CheckRange would raise on a negative length.
    if (channels == 0) {
        if (!set)
            values.SetSize(0);
        return;
    }
    // One check covers the whole span from the first channel's value to the end of the last one,
    // so the loops below need no test of their own.
    CheckRange(l.data.length, first, stride * (channels - 1) + width);
    uint8_t* p = l.data.bytes + first;
    if (set) {
        // Too few values raise before the first store, so an entry is never half written; surplus
        // values are ignored.
        if (values.GetSize() < channels)
            MV_RAISE(DimMismatch, nullptr);
        const int max = width == 1 ? 255 : 65535;
        for (int c = 0; c < channels; ++c, p += stride) {
            const int v = std::clamp(values[c], 0, max);
            if (width == 1)
                *p = uint8_t(v);
            else
                StoreHost16(p, uint16_t(v));
        }
    } else {
        values.SetSize(channels);
        for (int c = 0; c < channels; ++c, p += stride)
            values[c] = width == 1 ? *p : LoadHost16(p);
    }
}

// Returns all curves of one side as a flat list, each value divided by divisor. Entry i of channel
// c lands at c * entries + i, so with 256 entries, entry 10 of channel 2 is at 522.
void MvICCLutTag::GetCurveTables(bool output, std::vector<double>& values, double divisor)
{
    const Layout l = GetLayout();
    const int channels = output ? l.outputs : l.inputs;
    const int64_t entries = output ? l.outputEntries : l.inputEntries;
    const int64_t first = output ? l.outputOffset : l.inputOffset;
    values.assign(size_t(channels * entries), 0.0);
    if (channels == 0 || entries == 0)
        return;
    CheckRange(l.data.length, first, int64_t(l.width) * entries * channels);
    const uint8_t* p = l.data.bytes + first;
    // The tables lie one after the other, channel by channel, as Entry reads them.
    for (int64_t i = 0; i < entries * channels; ++i, p += l.width)
        values[size_t(i)] = (l.width == 1 ? *p : LoadHost16(p)) / divisor;
}

// These six wrappers fix the table and the value width; Entry raises when the width does not fit
// the tag's type.
void MvICCLutTag::InputEntry8(int index, MvArray<int>& values, bool set) { Entry(Table::Input, index, values, set, 1); }
void MvICCLutTag::InputEntry16(int index, MvArray<int>& values, bool set) { Entry(Table::Input, index, values, set, 2); }
void MvICCLutTag::CLUTNode8(int node, MvArray<int>& values, bool set) { Entry(Table::Node, node, values, set, 1); }
void MvICCLutTag::CLUTNode16(int node, MvArray<int>& values, bool set) { Entry(Table::Node, node, values, set, 2); }
void MvICCLutTag::OutputEntry8(int index, MvArray<int>& values, bool set) { Entry(Table::Output, index, values, set, 1); }
void MvICCLutTag::OutputEntry16(int index, MvArray<int>& values, bool set) { Entry(Table::Output, index, values, set, 2); }

// Returns the outputs of one node, scaled from the full integer range to 0 to 1. A tag that is
// neither lut8 nor lut16 raises in GetLayout, reached through Entry.
MvVector MvICCLutTag::GetCLUTNode(int node)
{
    const bool lut16 = GetType() == MvICCSig::Lut16;
    MvArray<int> values;
    Entry(Table::Node, node, values, false, lut16 ? 2 : 1);
    MvVector out(values.GetSize(), MvColorType::NormClass);
    for (int c = 0; c < values.GetSize(); ++c)
        out[c] = lut16 ? UInt16ToDoubleRange(unsigned(values[c]), 0, 1) : UInt8ToDoubleRange(unsigned(values[c]), 0, 1);
    return out;
}

// Counterpart of GetCLUTNode for writing, with inputs from 0 to 1. Unlike the reader, it returns
// without doing anything when the type is neither lut8 nor lut16.
void MvICCLutTag::SetGridNode(int node, const MvVector& values)
{
    const bool lut16 = GetType() == MvICCSig::Lut16;
    if (!lut16 && GetType() != MvICCSig::Lut8)
        return;
    if (values.GetDim() != GetOutputChannels())
        MV_RAISE(DimMismatch, nullptr);
    MvArray<int> codes(values.GetDim());
    for (int c = 0; c < values.GetDim(); ++c)
        codes[c] = lut16 ? DoubleToUInt16Range(values[c], 0, 1) : DoubleToUInt8Range(values[c], 0, 1);
    Entry(Table::Node, node, codes, true, lut16 ? 2 : 1);
}

// Writes the labels and row shapes that SetFromText looks for, so the two must change together.
// The matrix is printed with four decimals, so a trip through the text rounds it: 0.43607 comes
// back as 0.4361.
void MvICCLutTag::Dump(MvXStream& stream)
{
    const Layout l = GetLayout();
    stream.Printf("Input channels:     \t%d\n", l.inputs);
    stream.Printf("Output channels:    \t%d\n", l.outputs);
    stream.Printf("Input curve length: \t%d\n", int(l.inputEntries));
    stream.Printf("Output curve length:\t%d\n", int(l.outputEntries));
    stream.Printf("Grid size:          \t%d\n", l.grid);
    const MvMatrix m = GetMatrix();
    for (int r = 0; r < 3; ++r)
        stream.Printf(r == 0 ? "Matrix:             \t%.4f %.4f %.4f\n" : "                    \t%.4f %.4f %.4f\n",
                      m.GetValue(r, 0), m.GetValue(r, 1), m.GetValue(r, 2));
    const int width = l.width;
    MvArray<int> values;
    stream.WriteText("\nInputCurves:\n");
    for (int j = 0; j < l.inputEntries; ++j) {
        Entry(Table::Input, j, values, false, width);
        stream.Printf("%d", j);
        for (int v : values)
            stream.Printf("\t%d", v);
        stream.WriteText("\n");
    }
    stream.WriteText("\nLUT:\n");
    uint8_t grid[255];
    std::memset(grid, l.grid, sizeof grid);
    int coordinates[255];
    for (int64_t j = 0; j < l.nodes; ++j) {
        Entry(Table::Node, int(j), values, false, width);
        // The coordinates are printed for the reader's benefit; SetFromText counts them but places
        // the node by its number alone.
        NodeCoordinates(j, grid, l.inputs, coordinates);
        stream.Printf("%d", int(j));
        for (int k = 0; k < l.inputs; ++k)
            stream.Printf("\t%d", coordinates[k]);
        for (int v : values)
            stream.Printf("\t%d", v);
        stream.WriteText("\n");
    }
    stream.WriteText("\nOutputCurves:\n");
    for (int j = 0; j < l.outputEntries; ++j) {
        Entry(Table::Output, j, values, false, width);
        stream.Printf("%d", j);
        for (int v : values)
            stream.Printf("\t%d", v);
        stream.WriteText("\n");
    }
}

MvString MvICCLutTag::GetText()
{
    const Layout l = GetLayout();
    return MvString::Format("Input: %d, Output: %d, LUT: %d points", int(l.inputEntries), int(l.outputEntries), l.grid);
}

// Parses text line by line, with last remembering the section a line without a label belongs to.
// Header and matrix lines are only collected; the first table label, or the end of the text, makes
// shapeTable apply them, and table rows then go through Entry. An error raised in a later row
// leaves the earlier changes in place.
void MvICCLutTag::SetFromText(const MvString& text)
{
    const bool lut16 = GetType() == MvICCSig::Lut16;
    if (!lut16 && GetType() != MvICCSig::Lut8)
        return;
    // The order matters: values index kKeys, the first five also index shape, and the comparisons
    // below rely on header keys coming before Matrix and table keys after it.
    enum Key { None = -1, Inputs, Outputs, InputLength, OutputLength, Grid, Matrix, InputCurves, LUT, OutputCurves };
    static const char* const kKeys[] = {"Input channels:", "Output channels:", "Input curve length:",
                                        "Output curve length:", "Grid size:", "Matrix:", "InputCurves:",
                                        "LUT:", "OutputCurves:"};
    // Header values: inputs, outputs, input entries, output entries, grid points.
    int64_t shape[5] = {0, 0, 0, 0, 0};
    try {
        const Layout l = GetLayout();
        const int64_t current[5] = {l.inputs, l.outputs, l.inputEntries, l.outputEntries, l.grid};
        std::copy(current, current + 5, shape);
    } catch (const MvError&) {
        // no usable table yet: every header line shapes a new one
    }
    // The shape before the text is applied, kept to tell whether a new block is needed.
    const int64_t held[5] = {shape[0], shape[1], shape[2], shape[3], shape[4]};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int matrixRow = -1;  // next row of a matrix being read, -1 when none
    bool matrixRead = false;
    bool shaped = false;
    Key last = None;

    // Applies the collected header once, so header or matrix lines that follow the first table
    // label no longer affect the block.
    auto shapeTable = [&] {
        if (shaped)
            return;
        shaped = true;
        // With an unchanged shape the block stays, and entries the text does not list keep their
        // values. Any difference starts a new block with zeroed tables.
        if (!std::equal(shape, shape + 5, held)) {
            const int64_t inputs = shape[0], outputs = shape[1], grid = shape[4];
            const int64_t n = lut16 ? shape[2] : 256, m = lut16 ? shape[3] : 256;
            // Must come before UniformNodeCount, whose buffer holds 255 axes, and before the
            // header casts, which would cut larger values. For lut8 the curve lengths in the text
            // are ignored in favour of 256.
            if (inputs < 0 || inputs > 255 || outputs < 0 || outputs > 255 || grid < 0 || grid > 255 ||
                (lut16 && (n < 0 || n > 65535 || m < 0 || m > 65535)))
                MV_RAISE(FormatErr, "lut shape out of range");
            const int64_t nodes = UniformNodeCount(int(grid), int(inputs));
            const int64_t width = lut16 ? 2 : 1;
            const int64_t length = (lut16 ? 44 : 40) + width * (inputs * n + outputs * m) + width * outputs * nodes;
            if (length > INT32_MAX)
                MV_RAISE(InvalidICCTag, nullptr);
            std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]());
            block[0] = uint8_t(inputs);
            block[1] = uint8_t(outputs);
            block[2] = uint8_t(grid);
            // A step of 16 bytes is four matrix numbers, so this hits elements 0, 4 and 8, the
            // diagonal.
            for (int i = 0; i < 3; ++i)
                StoreHost32(block.get() + 4 + 16 * i, 0x00010000);  // identity matrix
            if (lut16) {
                StoreHost16(block.get() + 40, uint16_t(n));
                StoreHost16(block.get() + 42, uint16_t(m));
            }
            // The counts and matrix above were stored in host order, so the block is handed over
            // as such.
            AdoptData(std::move(block), int32_t(length), GetHostByteOrder());
        }
        if (matrixRead) {
            MvMatrix mm(3, 3);
            for (int i = 0; i < 9; ++i)
                mm.GetValueRef(i / 3, i % 3) = matrix[i];
            SetMatrix(mm);
        }
    };

    std::vector<int64_t> numbers;
    MvArray<int> values;
    int pos = 0;
    const int length = text.GetLength();
    while (pos < length) {
        int lf = text.Find('\n', pos);
        if (lf < 0)
            lf = length;
        MvString line = text.Mid(pos, lf - pos).Trim("\r", false, true);
        pos = lf + 1;
        if (line.IsEmpty())
            continue;
        Key key = None;
        for (int k = 0; k <= OutputCurves; ++k)
            if (line.Find(kKeys[k]) == 0) {
                key = Key(k);
                break;
            }
        if (key >= InputCurves) {
            shapeTable();
            last = key;
            continue;
        }
        // Rows two and three of a matrix carry no label. A further unlabelled line after the third
        // row starts again at row 0.
        if (key == Matrix || (key == None && last == Matrix && matrixRow < 0)) {
            matrixRow = 0;
            last = Matrix;
        }
        if (key != None && key != Matrix)
            last = key;
        if (last == Matrix && matrixRow >= 0) {
            const MvString body = key == Matrix ? line.Mid(int(std::strlen(kKeys[Matrix]))) : line;
            const std::vector<double> row = ParseNumbers(body);
            // Takes the last three numbers of the row. A row with fewer than three leaves its
            // matrix values as they were but still counts towards the three rows.
            if (row.size() >= 3)
                for (int c = 0; c < 3; ++c)
                    matrix[3 * matrixRow + c] = row[row.size() - 3 + size_t(c)];
            if (++matrixRow == 3) {
                matrixRow = -1;
                matrixRead = true;
            }
            continue;
        }
        // The last number on the line wins and fractions are cut off, so 33.7 becomes 33. An
        // unlabelled line below a header label sets that same value again.
        if (last >= Inputs && last <= Grid) {
            const MvString body = key != None ? line.Mid(int(std::strlen(kKeys[key]))) : line;
            const std::vector<double> row = ParseNumbers(body);
            // A value no integer holds (NaN, 1e30) counts as out of range for shapeTable.
            if (!row.empty())
                shape[last] = row.back() >= 0 && row.back() <= INT32_MAX ? int64_t(row.back()) : -1;
            continue;
        }
        // Lines ahead of any label, and table lines containing something other than integers, are
        // skipped without an error.
        if (last < InputCurves || !ParseIntegers(line, numbers))
            continue;
        const int64_t inputs = shape[0], outputs = shape[1];
        const int width = lut16 ? 2 : 1;
        // Narrows to int by clamping, so a huge number cannot wrap into a small one; Entry then
        // clamps to the range of the table's width.
        auto take = [&](size_t from, int64_t count) {
            values.SetSize(int(count));
            for (int64_t c = 0; c < count; ++c)
                values[int(c)] = int(std::clamp<int64_t>(numbers[from + size_t(c)], INT32_MIN, INT32_MAX));
        };
        // Also reached by a table line of blanks only, which parses as an empty list and raises
        // here.
        if (numbers.empty() || numbers[0] < 0 || numbers[0] > INT32_MAX)
            MV_RAISE(IndexError, "lut text index");
        const int index = int(numbers[0]);
        // A row counts only if it has exactly the expected number of values; others are ignored.
        // With 3 inputs and 3 outputs a LUT row has 7: in "5 0 1 2 100 200 300" node 5 receives
        // 100, 200, 300.
        if (last == InputCurves && int64_t(numbers.size()) == 1 + inputs) {
            take(1, inputs);
            Entry(Table::Input, index, values, true, width);
        } else if (last == LUT && int64_t(numbers.size()) == 1 + inputs + outputs) {
            take(size_t(1 + inputs), outputs);
            Entry(Table::Node, index, values, true, width);
        } else if (last == OutputCurves && int64_t(numbers.size()) == 1 + outputs) {
            take(1, outputs);
            Entry(Table::Output, index, values, true, width);
        }
    }
    // Covers text that has a header or matrix but no table label; otherwise it does nothing.
    shapeTable();
}

// ---------------------------------------------------------------------------------------
// lutAtoB and lutBtoA

MV_IMPLEMENT_CLASS(MvICC4LutTag, MvICCTag)

MvICC4LutTag::MvICC4LutTag(uint32_t signature, uint32_t type) : MvICCTag(signature) { SetType(type); }

namespace {

constexpr int kMaxLutInputs = MvICCLutTag::kMaxLutInputs;

// Offsets into the data of the element offsets, by kind: A, B, M, matrix, CLUT.
constexpr int kOffsetField[5] = {20, 4, 12, 8, 16};

}  // namespace

// The element offsets and the 16-bit CLUT values are converted. The matrix and the curve
// sets stay big-endian in either order and are read as such: real tags let the matrix
// overlap a curve set, and converting one would garble the other.
void MvICC4LutTag::SwapByteOrder()
{
    uint8_t* p = RawBytes();
    const int64_t length = RawLength();
    if (!p)
        return;
    // Four leading bytes and five 4-byte element offsets make up the fixed part.
    if (length < 24)
        MV_RAISE(InvalidICCTag, nullptr);
    // Has to be read before the loop below swaps the stored offsets, and in the order the data has
    // now.
    const int64_t clut = Load32In(p + 16, GetByteOrder());
    // Every range is checked before the first byte moves.
    int64_t clutValues = 0;
    if (clut != 0) {
        if (clut < 8)
            MV_RAISE(ArgErr, nullptr);
        // The CLUT starts with a 20-byte header: grid sizes first, the bytes per value at 16, and
        // the values from 20 on.
        CheckRange(length, clut - 8, 20);
        const int inputs = p[0];
        if (inputs > kMaxLutInputs)
            MV_RAISE(InvalidICCTag, nullptr);
        const uint8_t* e = p + clut - 8;
        // Only two-byte values need conversion. The count is nodes times outputs, so 17 points on
        // 3 axes with 3 outputs give 4913 * 3 = 14739 swaps.
        if (e[16] == 2) {
            clutValues = NodeCount(e, inputs, MvICCLutTag::kMaxCLUTNodes) * p[1];
            CheckRange(length, clut - 8 + 20, 2 * clutValues);
        }
    }
    for (int k = 0; k < 5; ++k)
        Swap32At(p + 4 + 4 * k);
    for (int64_t i = 0; i < clutValues; ++i)
        Swap16At(p + clut - 8 + 20 + 2 * i);
    MvICCTag::SwapByteOrder();
}

// Returns 0 both for an unknown kind and for an element the tag does not have, so callers treat
// the two alike.
uint32_t MvICC4LutTag::GetElementOffset(int kind)
{
    if (kind < 0 || kind > 4)
        return 0;
    return LoadHost32(HostData(24).bytes + kOffsetField[kind]);
}

// Gives a view from the element to the end of the tag data, because the tag stores no element
// lengths. Readers must check how much of it they need. An absent element gives an empty view with
// null bytes.
MvICCTagData MvICC4LutTag::GetElement(int kind)
{
    const int64_t offset = GetElementOffset(kind);
    if (offset == 0)
        return {};
    if (offset < 8)
        MV_RAISE(ArgErr, nullptr);
    const MvICCTagData d = GetData(GetHostByteOrder());
    if (offset - 8 > d.length)
        MV_RAISE(InvalidICCTag, nullptr);
    return {int32_t(d.length - (offset - 8)), d.bytes + (offset - 8)};
}

// A curves sit on the device side and B and M curves on the other, so the direction decides which
// count applies. A lutAtoB with 4 inputs and 3 outputs has 4 A curves and 3 each of B and M; a
// type other than lutAtoB is taken as the reverse. Matrix and CLUT give 0.
int MvICC4LutTag::GetChannelCount(int kind)
{
    const uint8_t* p = HostData(24).bytes;
    const bool aToB = GetType() == MvICCSig::LutAtoB;
    if (kind == kACurves)
        return aToB ? p[0] : p[1];
    if (kind == kBCurves || kind == kMCurves)
        return aToB ? p[1] : p[0];
    return 0;
}

// Returns twelve raw s15Fixed16 numbers, the 3 by 3 part row by row and then the three offsets.
// Without a matrix element the result is the identity with zero offsets, so a caller that must
// tell the cases apart has to ask GetElementOffset, as Dump does.
MvArray<int32_t> MvICC4LutTag::GetMatrix()
{
    MvArray<int32_t> m(12, 0);
    m[0] = m[4] = m[8] = 0x00010000;
    const MvICCTagData e = GetElement(kMatrix);
    if (e.bytes) {
        CheckRange(e.length, 0, 48);
        for (int i = 0; i < 12; ++i)
            m[i] = int32_t(LoadBE32(e.bytes + 4 * i));
    }
    return m;
}

// Without a CLUT element the result is a default MvCLUT with no data set. Two-byte values are
// passed on in host order, since the element comes from host-order data.
MvCLUT MvICC4LutTag::GetCLUT()
{
    MvCLUT clut;
    const MvICCTagData e = GetElement(kCLUT);
    if (!e.bytes)
        return clut;
    CheckRange(e.length, 0, 20);
    const uint8_t* p = HostData(24).bytes;
    const int inputs = p[0];
    const int outputs = p[1];
    const int precision = e.bytes[16];
    if (inputs > kMaxLutInputs || (precision != 1 && precision != 2))
        MV_RAISE(InvalidICCTag, nullptr);
    // Size in bytes: 17 points on 3 axes, 3 outputs and 2 bytes per value need 4913 * 3 * 2 =
    // 29478, which must fit behind the 20-byte header.
    const int64_t size = NodeCount(e.bytes, inputs, MvICCLutTag::kMaxCLUTNodes) * outputs * precision;
    CheckRange(e.length, 20, size);
    MvArray<int> points(inputs);
    for (int k = 0; k < inputs; ++k)
        points[k] = e.bytes[k];
    clut.SetGridPoints(points);
    clut.SetOutputChannels(outputs);
    clut.SetBytesPerValue(precision);
    clut.SetData(e.bytes + 20, size);
    return clut;
}

// Walks count curves packed one after another, each with its own 8-byte type header, and makes a
// tag object for each. A curve's size is known only from its content, so one bad curve ends the
// walk with an error. In that case out holds the curves read so far, followed by empty pointers.
void MvICC4LutTag::ReadCurves(MvICCTagData view, int count, std::vector<MvObjectPtr<MvICCTag>>& out)
{
    const int64_t tagLength = GetData(GetHostByteOrder()).length;
    out.clear();
    out.resize(size_t(std::max(count, 0)));
    const uint8_t* at = view.bytes;
    int64_t remaining = view.length;
    for (int k = 0; k < count; ++k) {
        // Twelve bytes cover the type header and the first four data bytes, which hold the
        // function type or the entry count read below.
        if (!at || remaining < 12)
            MV_RAISE(InvalidICCTag, nullptr);
        const uint32_t type = LoadBE32(at);
        int64_t dataLength = 0;
        MvObjectPtr<MvICCTag> curve;
        if (type == MvICCSig::Parametric) {
            const int parameters = MvICCParametricCurveTag::ParameterCount(LoadBE16(at + 8));
            if (parameters < 0)
                MV_RAISE(ArgErr, nullptr);
            dataLength = 4 + 4 * int64_t(parameters);
            curve.Adopt(new MvICCParametricCurveTag(MvICCSig::Parametric));
        } else {
            // Four bytes of count plus two per entry, rounded up to a multiple of 4 where the next
            // curve starts. Three entries take 10 bytes, rounded to 12, so the walk advances by
            // 20. Types other than parametric are read this way, and 64-bit arithmetic keeps a
            // huge count from wrapping before the check below.
            dataLength = (4 + 2 * int64_t(LoadBE32(at + 8)) + 3) & ~int64_t(3);
            curve.Adopt(new MvICCCurveTag(MvICCSig::Curve));
        }
        if (dataLength + 8 > remaining || dataLength + 8 > tagLength)
            MV_RAISE(InvalidICCTag, nullptr);
        // Curve sets stay big-endian even after SwapByteOrder, so the bytes are passed on as file
        // order.
        curve->SetData(at + 8, int32_t(dataLength), kICCFileOrder);
        out[size_t(k)] = std::move(curve);
        at += dataLength + 8;
        remaining -= dataLength + 8;
    }
}

// Prints the tag's elements, with "None" for a missing curve set or matrix. GetCLUT runs first, so
// a malformed CLUT raises before anything is printed.
void MvICC4LutTag::Dump(MvXStream& stream)
{
    const MvCLUT clut = GetCLUT();
    const int inputs = clut.GetInputCount();
    const int outputs = clut.GetData() ? clut.GetOutputChannels() : 0;
    stream.Printf("Input channels: %d\n", inputs);
    stream.Printf("Output channels: %d\n", outputs);
    stream.WriteText("Grid size:");
    for (int k = 0; k < inputs; ++k)
        stream.Printf(" %d", clut.GetGridPoints(k));
    stream.WriteText("\n");
    stream.Printf("Precision: %d\n", clut.GetData() ? clut.GetBytesPerValue() : 0);

    static const char* const kSetNames[3] = {"A", "B", "M"};
    for (int kind = kACurves; kind <= kMCurves; ++kind) {
        stream.Printf("%s curves:\n", kSetNames[kind]);
        const MvICCTagData element = GetElement(kind);
        if (element.bytes) {
            std::vector<MvObjectPtr<MvICCTag>> curves;
            ReadCurves(element, GetChannelCount(kind), curves);
            for (size_t k = 0; k < curves.size(); ++k) {
                stream.Printf("%s curve %d\n", kSetNames[kind], int(k));
                curves[k]->Dump(stream);
            }
        } else {
            stream.WriteText("None\n");
        }
        stream.WriteText("\n");
    }
    stream.WriteText("Matrix:\n");
    if (GetElementOffset(kMatrix) != 0) {
        const MvArray<int32_t> m = GetMatrix();
        for (int i = 0; i < 12; ++i)
            stream.Printf("%d\t%f\n", i, S15Fixed16ToDouble(m[i]));
    } else {
        stream.WriteText("None\n");
    }
    stream.WriteText("\n");
    stream.WriteText("LUT:\n");
    if (!clut.GetData())
        return;
    const int precision = clut.GetBytesPerValue();
    // GetCLUT has already refused more than kMaxLutInputs inputs, so this array and the
    // coordinates below are large enough.
    uint8_t grid[kMaxLutInputs] = {};
    for (int k = 0; k < inputs; ++k)
        grid[k] = uint8_t(clut.GetGridPoints(k));
    int coordinates[kMaxLutInputs];
    const uint8_t* values = clut.GetData();
    const int64_t nodes = clut.GetNodeCount64();
    for (int64_t j = 0; j < nodes; ++j) {
        NodeCoordinates(j, grid, inputs, coordinates);
        stream.Printf("%d", int(j));
        for (int k = 0; k < inputs; ++k)
            stream.Printf("\t%d", coordinates[k]);
        for (int c = 0; c < outputs; ++c) {
            // Nodes follow each other with their outputs side by side: output 1 of node 5, with 3
            // outputs of 2 bytes, is at (5 * 3 + 1) * 2 = 32.
            const uint8_t* v = values + (j * outputs + c) * precision;
            stream.Printf("\t%d", precision == 1 ? int(*v) : int(LoadHost16(v)));
        }
        stream.WriteText("\n");
    }
}
