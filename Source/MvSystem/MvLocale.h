#pragma once

#include <cstdarg>
#include <cstddef>

// Runs the C library's number formatting and scanning in the "C" locale on this
// thread, whatever locale the process has switched to (a GUI program changes it).
class MvCLocaleScope {
public:
    MvCLocaleScope();
    ~MvCLocaleScope();
    MvCLocaleScope(const MvCLocaleScope&) = delete;
    MvCLocaleScope& operator=(const MvCLocaleScope&) = delete;

private:
    void* mPrevious;
};

// vsnprintf in the C locale: the length of the whole output, whatever size allows.
int MvFormatC(char* buffer, size_t size, const char* format, va_list args);
// vsscanf in the C locale: the number of fields read, as the C library counts them.
int MvScanC(const char* text, const char* format, va_list args);
