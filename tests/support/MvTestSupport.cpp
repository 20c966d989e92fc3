/*
 * Helpers for the tests: scopes over process-wide state, and small functions for files, text and
 * shell commands. The locale, environment, debug-category and log scopes save the state they find
 * and put it back in the destructor, so nested scopes of one kind must end in reverse order. The
 * log capture swaps in its own stream, and its accessors read what that stream has stored.
 */
#include "MvTestSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "MvTools/MvDebug.h"
#include "Mvio/MvStream.h"

MvTempDir::MvTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mvtest-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the writable buffer; pattern then holds
    // the real name.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    mPath = pattern;
}

MvTempDir::~MvTempDir()
{
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

MvCommaLocale::MvCommaLocale()
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    mSaved = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "fr_FR",
             "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8"}) {
        // An installed locale counts only if its decimal point really is a comma; otherwise the
        // next name is tried.
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            mActive = true;
            return;
        }
    }
    std::setlocale(LC_ALL, mSaved.c_str());
}

MvCommaLocale::~MvCommaLocale() { std::setlocale(LC_ALL, mSaved.c_str()); }

std::string MvReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MvWriteWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string> MvStdStrings(const MvArray<MvString>& array)
{
    std::vector<std::string> out;
    for (const MvString& s : array)
        out.emplace_back(s.c_str());
    return out;
}

std::string MvRepeatText(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

std::string MvCommandOutput(const std::string& command)
{
    std::string out;
    // pclose runs on every return once popen has succeeded; unique_ptr skips its deleter for a
    // null pipe.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

MvEnvScope::MvEnvScope(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // The value is copied before unsetenv can invalidate the pointer. An empty value stays
        // distinct from an unset variable.
        mSaved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        unsetenv(name);
    }
}

MvEnvScope::~MvEnvScope()
{
    for (const Saved& saved : mSaved) {
        if (saved.value)
            setenv(saved.name.c_str(), saved.value->c_str(), 1);
        else
            unsetenv(saved.name.c_str());
    }
}

class MvLogCapture::Stream : public MvStreamImplemented {
public:
    void Write(const void* data, int64_t count, int64_t* written) override
    {
        // Stored by length, so NUL bytes survive; an empty write adds no line but still reports
        // its count.
        if (count > 0)
            lines.emplace_back(static_cast<const char*>(data), size_t(count));
        if (written)
            *written = count;
    }
    std::vector<std::string> lines;
};

MvDebugCategoriesScope::MvDebugCategoriesScope()
{
    for (int i = 0; i < kMvDebugCategoryCount; ++i)
        mOn.push_back(GetDebugCategory(i).on.load());
}

MvDebugCategoriesScope::~MvDebugCategoriesScope()
{
    for (int i = 0; i < kMvDebugCategoryCount; ++i)
        SetDebugCategory(i, mOn[size_t(i)]);
}

MvLogCapture::MvLogCapture() : mStream(new Stream()), mPrevious(GetDebugStream())
{
    // Our reference is taken before the switch, so the previous stream outlives its replacement as
    // log stream.
    if (mPrevious)
        mPrevious->AddRef();
    SetDebugStream(mStream);
}

MvLogCapture::~MvLogCapture()
{
    // The log goes back to the previous stream before our references are dropped, so it is never
    // left on a released one.
    SetDebugStream(mPrevious);  // null: the default stream
    if (mPrevious)
        mPrevious->Release();
    mStream->Release();
}

const std::vector<std::string>& MvLogCapture::Lines() const
{
    return mStream->lines;
}

void MvLogCapture::Clear()
{
    mStream->lines.clear();
}

std::string MvLogCapture::Text() const
{
    std::string text;
    for (const std::string& line : mStream->lines)
        text += line;
    return text;
}
