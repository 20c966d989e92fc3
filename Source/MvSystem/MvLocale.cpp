/*
 * Formats text with the "C" locale, so that 1.5 keeps its point whatever locale the program runs
 * in. Outside Windows, MvCLocaleScope switches the calling thread for its lifetime, and both
 * formatting and scanning run inside one.
 */
#include "MvSystem/MvLocale.h"

#include <cstdio>

#include <locale.h>

namespace {

#if !defined(_WIN32)
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
#endif

}  // namespace

#if defined(_WIN32)
MvCLocaleScope::MvCLocaleScope() : mPrevious(nullptr) {}
MvCLocaleScope::~MvCLocaleScope() = default;

int MvFormatC(char* buffer, size_t size, const char* format, va_list args)
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return _vsnprintf_l(buffer, size, format, locale, args);
}

int MvScanC(const char* text, const char* format, va_list args)
{
    return vsscanf(text, format, args);
}
#else
MvCLocaleScope::MvCLocaleScope() : mPrevious(uselocale(CLocale())) {}

// Restores what this thread used before, so a scope must end on the thread that began it, and
// nested scopes in reverse order.
MvCLocaleScope::~MvCLocaleScope() { uselocale(static_cast<locale_t>(mPrevious)); }

int MvFormatC(char* buffer, size_t size, const char* format, va_list args)
{
    const MvCLocaleScope scope;
    return std::vsnprintf(buffer, size, format, args);
}

int MvScanC(const char* text, const char* format, va_list args)
{
    const MvCLocaleScope scope;
    return std::vsscanf(text, format, args);
}
#endif
