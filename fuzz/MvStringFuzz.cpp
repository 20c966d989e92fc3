// Text decoders and parsers of MvString and MvDate over arbitrary bytes.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvTools/MvDate.h"

// Feeds one input to the string and date code in turn, mostly for crashes alone, with results
// dropped. Two properties are checked and abort when broken: the UTF-16 round trip and quoting
// followed by unquoting. An MvError is an accepted outcome only in the steps wrapped in a try;
// elsewhere it would escape the target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const int n = int(size);
    MvString s;
    // The same string object takes all four passes, so each call also has to replace what an
    // earlier or failed one left.
    for (int unit : {0, 1, 2, 4}) {
        try {
            s.SetUnicode(data, n, unit, unit == 2 ? kMvBigEndian : kMvLittleEndian);
        } catch (const MvError&) {
        }
    }
    const MvString text(reinterpret_cast<const char*>(data), n);
    MvArray<char32_t> points;
    MvString errors;
    text.DecodeUTF8(points, kMvBigEndian, true, true, &errors);
    // UTF-16 written, read back and written again gives the same units.
    MvArray<char16_t> units;
    // These units are the reference, not the input, because arbitrary bytes need not be valid
    // UTF-8.
    text.ToUTF16(units, kMvLittleEndian, true, true, &errors);
    MvString back;
    back.SetUTF16Array(units, kMvLittleEndian);
    MvArray<char16_t> again;
    back.ToUTF16(again, kMvLittleEndian, true, true);
    // Equal sizes must be settled first, as the loop indexes both arrays by the first one's size.
    if (units.GetSize() != again.GetSize())
        std::abort();
    for (int i = 0; i < units.GetSize(); ++i)
        if (units[i] != again[i])
            std::abort();
    (void)text.UTF8ToLatin1().Latin1ToUTF8().UTF8ToMac().MacToUTF8().FoldToASCII();
    try {
        unsigned char bytes[32768];
        int count = 0;
        // Two hex digits make one byte, so 65536 characters fill the 32768 bytes exactly.
        if (text.GetLength() <= 2 * int(sizeof bytes))
            text.GetHex(bytes, &count);
    } catch (const MvError&) {
    }

    MvArray<MvString> fields;
    text.Tokenize(fields);
    text.Tokenize(fields, ",;");
    text.Split(fields, ',', kMvSplitQuoted | kMvSplitTrailingEmpty);
    (void)text.GetTokenCount(true, ", ");
    if (!(text.Quote().Unquote() == text))
        std::abort();
    (void)text.Unescape(true);
    (void)text.ToDouble();
    (void)text.ToInt64();
    (void)text.StripTrailingZeros();
    (void)text.ReplaceLineEnds("\n");
    // With 5 bytes, the first argument gets 2 and the second gets 3.
    const int half = text.GetLength() / 2;
    (void)MatchWildcard(text.Mid(0, half).c_str(), text.Mid(half).c_str());
    MvDate date;
    try {
        date.SetFromString(text);
    } catch (const MvError&) {
    }
    return 0;
}
