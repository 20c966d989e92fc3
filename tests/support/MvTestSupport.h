#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

// A fresh folder for one test, removed with everything in it afterwards.
class MvTempDir {
public:
    MvTempDir();
    ~MvTempDir();
    MvTempDir(const MvTempDir&) = delete;
    MvTempDir& operator=(const MvTempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::string File(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

// Switches the whole process to a locale with a decimal comma while it lives, when one
// is installed; restores the previous locale afterwards. Active() tells whether one was.
class MvCommaLocale {
public:
    MvCommaLocale();
    ~MvCommaLocale();
    MvCommaLocale(const MvCommaLocale&) = delete;
    MvCommaLocale& operator=(const MvCommaLocale&) = delete;

    bool Active() const { return mActive; }

private:
    std::string mSaved;
    bool mActive = false;
};

// The bytes of a file; empty when it cannot be read.
std::string MvReadWholeFile(const std::filesystem::path& path);
// Makes path a file holding exactly bytes.
void MvWriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// The strings of an array as standard strings (each up to its first NUL), for EXPECT_EQ.
std::vector<std::string> MvStdStrings(const MvArray<MvString>& array);

// n copies of piece one after the other.
std::string MvRepeatText(const std::string& piece, int n);

// What a shell command writes to its standard output; empty when it cannot be started.
std::string MvCommandOutput(const std::string& command);

// Unsets the named environment variables while it lives; afterwards each is set back to
// its old value, or unset again when it had none.
class MvEnvScope {
public:
    explicit MvEnvScope(std::initializer_list<const char*> names);
    ~MvEnvScope();
    MvEnvScope(const MvEnvScope&) = delete;
    MvEnvScope& operator=(const MvEnvScope&) = delete;

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> mSaved;
};

// Puts every debug-log category switch back as it was when the scope began, for tests
// whose code switches categories on (loading plug-ins switches on their category).
class MvDebugCategoriesScope {
public:
    MvDebugCategoriesScope();
    ~MvDebugCategoriesScope();
    MvDebugCategoriesScope(const MvDebugCategoriesScope&) = delete;
    MvDebugCategoriesScope& operator=(const MvDebugCategoriesScope&) = delete;

private:
    std::vector<bool> mOn;
};

class MvStream;

// Collects the debug-log lines written while it lives: it makes a small in-memory stream
// the log stream and puts the previous one back afterwards. Each Write of the log is one
// line (with its line end). Read the lines once the writing threads are done.
class MvLogCapture {
public:
    MvLogCapture();
    ~MvLogCapture();
    MvLogCapture(const MvLogCapture&) = delete;
    MvLogCapture& operator=(const MvLogCapture&) = delete;

    const std::vector<std::string>& Lines() const;
    std::string Text() const;
    void Clear();

    class Stream;

private:
    Stream* mStream;      // one reference of ours; the log holds another while capturing
    MvStream* mPrevious;  // the log stream before, with a reference of ours (may be null)
};

// Runs body and expects an MvError with the given code.
#define EXPECT_MV_ERROR(body, expectedCode)                                            \
    do {                                                                             \
        try {                                                                        \
            body;                                                                    \
            ADD_FAILURE() << "expected MvError " << (expectedCode) << " from " #body; \
        } catch (const MvError& mvErr) {                                             \
            EXPECT_EQ(mvErr.GetCode(), (expectedCode)) << #body;                     \
        }                                                                            \
    } while (0)
// The MvError body raises; a failure and an empty error when it raises none.
template <class Body>
MvError MvRaisedError(Body&& body, const char* text)
{
    try {
        body();
    } catch (const MvError& error) {
        return error;
    }
    ADD_FAILURE() << "expected an MvError from " << text;
    return MvError();
}
// The error and the place it names (the short source name, without the Mv prefix, and line).
#define EXPECT_MV_ERROR_AT(body, expectedCode, expectedFile, expectedLine)       \
    do {                                                                       \
        const MvError mvErr = MvRaisedError([&] { body; }, #body);             \
        EXPECT_EQ(mvErr.GetCode(), (expectedCode)) << #body;                   \
        EXPECT_STREQ(mvErr.GetFile() ? mvErr.GetFile() : "", (expectedFile)) << #body; \
        EXPECT_EQ(mvErr.GetLine(), (expectedLine)) << #body;                   \
    } while (0)
