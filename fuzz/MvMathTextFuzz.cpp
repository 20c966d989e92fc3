// The vector and matrix text readers over arbitrary text: the one-line vector form, the
// vector block form and the four matrix forms. Every input must end in values or an
// MvError: no crash, no hang, no read outside the text. Whatever is read must write and
// read back to the same values.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvBuffer.h"

namespace {

// Bitwise, except that any two NaNs match (the text form keeps no payload).
bool Same(double a, double b)
{
    if (a != a && b != b)
        return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckSameValues(const MvVector& a, const MvVector& b)
{
    if (a.GetDim() != b.GetDim())
        std::abort();
    for (int i = 0; i < a.GetDim(); ++i)
        if (!Same(a[i], b[i]))
            std::abort();
}

void OneLineVector(const MvString& text)
{
    MvVector v(3, 0, 1.0, 2.0, 3.0);
    v.FromString(text);
    MvVector back;
    back.FromString(v.ToString("%.17g "));
    CheckSameValues(v, back);
}

void BlockVector(const MvString& text)
{
    MvVector v(20);
    MvBuffer in(text.c_str(), size_t(text.GetLength()));
    try {
        v.Read(in);
    } catch (const MvError&) {
        return;
    }
    MvBuffer out;
    v.Write(out, "%.17g");
    out.Seek(0, MvStream::kFromStart);
    MvVector back;
    back.Read(out);
    if (back.GetColorType() != v.GetColorType())
        std::abort();
    CheckSameValues(v, back);
}

void Matrix(const MvString& text, int flags)
{
    MvMatrix m(2, 2, 7);
    try {
        m.FromString(text, flags);
    } catch (const MvError&) {
        return;
    }
    MvString written;
    m.ToString(written, "%.17g ", flags);
    MvMatrix back(m.GetRows(), m.GetCols(), m.GetColorType());
    back.FromString(written, flags);
    if (back.GetRows() != m.GetRows() || back.GetCols() != m.GetCols() ||
        back.GetColorType() != m.GetColorType())
        std::abort();
    const int64_t count = m.GetRows() > 0 && m.GetCols() > 0 ? int64_t(m.GetRows()) * m.GetCols() : 0;
    for (int64_t i = 0; i < count; ++i)
        if (!Same(m.GetData()[i], back.GetData()[i]))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    OneLineVector(text);
    BlockVector(text);
    for (int flags = 0; flags < 4; ++flags)
        Matrix(text, flags);
    return 0;
}
