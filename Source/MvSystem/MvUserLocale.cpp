#include "MvSystem/MvUserLocale.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

MvString GetUserLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return MvString(value);
    }
    return MvString();
}

MvString GetUserCharset()
{
    // newlocale with "" reads the environment the way setlocale(LC_CTYPE, "") would,
    // without changing the locale of the process or of any thread.
    locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (!user)
        return MvString();
    const char* codeset = nl_langinfo_l(CODESET, user);
    MvString result(codeset ? codeset : "");
    freelocale(user);
    return result;
}

namespace {

// Bytes of the UTF-8 sequence that starts with lead; 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF5)
        return 4;
    return 0;
}

}  // namespace

bool ConvertUTF8ToCharset(const MvString& text, const char* charset, MvString& out)
{
    if (!charset || !*charset || text.CountInvalidUTF8() != 0)
        return false;
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == iconv_t(-1))
        return false;
    const int length = text.GetLength();
    // No character set here needs more than four bytes for one UTF-8 byte; the buffer
    // grows when one does.
    std::vector<char> buffer(size_t(length) * 4 + 16);
    char* in = const_cast<char*>(text.c_str());
    size_t inLeft = size_t(length);
    size_t used = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* dst = buffer.data() + used;
        size_t dstLeft = buffer.size() - used;
        const size_t result = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        used = size_t(dst - buffer.data());
        if (result != size_t(-1))
            break;
        if (errno == E2BIG) {
            buffer.resize(buffer.size() * 2);
        } else if (errno == EILSEQ) {
            // A valid character without a place in the target set.
            const int skip = SequenceLength(static_cast<unsigned char>(*in));
            if (skip == 0 || size_t(skip) > inLeft) {
                ok = false;
                break;
            }
            if (used + 1 > buffer.size())
                buffer.resize(buffer.size() * 2);
            buffer[used++] = '?';
            in += skip;
            inLeft -= size_t(skip);
        } else {
            ok = false;
            break;
        }
    }
    if (ok) {
        // Flush a stateful encoding's shift sequence.
        buffer.resize(used + 16);
        char* dst = buffer.data() + used;
        size_t dstLeft = buffer.size() - used;
        if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1))
            ok = false;
        used = size_t(dst - buffer.data());
    }
    iconv_close(cd);
    if (!ok)
        return false;
    out = MvString(buffer.data(), int(used));
    return true;
}
