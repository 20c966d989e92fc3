/*
 * Loads small test plug-ins and checks function lookup, finding the file behind an address, errors
 * thrown across the library boundary, and reloading. Create returns null when loading fails,
 * whereas Load on an existing object throws an error with the path and the loader's reason.
 * Function pointers stay usable only while their library is loaded, so the tests look them up
 * again after each reload.
 */
#include "MvSystem/MvLibrary.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace fs = std::filesystem;

namespace {

using HashFunction = uint32_t (*)(const char*);
using CountFunction = int (*)();
using FailFunction = void (*)(int);

std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

MvFileSpec FileSpecOf(const std::string& path)
{
    MvFileSpec fileSpec;
    fileSpec.SetPath(path.c_str());
    return fileSpec;
}

std::string PluginPath(const char* name) { return std::string(MV_TEST_PLUGIN_DIR) + "/" + name + kMvLibrarySuffix; }

// Libraries from Create are given back through Release, not delete. unique_ptr skips the deleter
// for null, so a failed Create needs no special handling.
struct LibraryDeleter {
    void operator()(MvLibrary* library) const { library->Release(); }
};
using LibraryPtr = std::unique_ptr<MvLibrary, LibraryDeleter>;

// The cast cannot check the signature, so Function has to match what the plug-in exports. A
// missing name comes through as null and must be tested before the call.
template <class Function>
Function Lookup(MvLibrary& library, const char* name)
{
    return reinterpret_cast<Function>(library.GetFunction(name));
}

}  // namespace

TEST(MvLibrary, HostFindsExportedFunctions)
{
    const LibraryPtr library(MvLibrary::Create(FileSpecOf(PluginPath("MvTestPluginExport"))));
    ASSERT_TRUE(library);
    EXPECT_EQ(S(library->GetFileSpec().GetPath()), PluginPath("MvTestPluginExport"));
    EXPECT_EQ(library->GetFileSpec().GetFileType(), MvFileType::Library);

    const auto hash = Lookup<HashFunction>(*library, "MvTestPluginHash");
    ASSERT_NE(hash, nullptr);
    // The plug-in computes the hash on its side, so equal values show that the call, its argument
    // and its result crossed the boundary correctly.
    EXPECT_EQ(hash("Simulated spectro"), MvString("Simulated spectro").GetHashCode());
    // A name the library does not export: null, no error.
    EXPECT_EQ(library->GetFunction("MvTestPluginFail"), nullptr);
    EXPECT_EQ(library->GetFunction(""), nullptr);
}

// A library finds its own file from one of its functions; the program's functions name
// the program, and an address no file holds names nothing.
TEST(MvLibrary, FileOfAnAddressIsTheLoadedFileThatHoldsIt)
{
    const LibraryPtr library(MvLibrary::Create(FileSpecOf(PluginPath("MvTestPluginExport"))));
    ASSERT_TRUE(library);
    const auto hash = Lookup<HashFunction>(*library, "MvTestPluginHash");
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(S(MvLibrary::GetFileOf(reinterpret_cast<const void*>(hash)).GetPath()), PluginPath("MvTestPluginExport"));
    // Both sides are made canonical because the program may be known by a relative or linked path,
    // and /proc/self/exe is itself a link to the running executable.
    EXPECT_EQ(fs::canonical(S(MvLibrary::GetFileOf(reinterpret_cast<const void*>(&FileSpecOf)).GetPath())),
        fs::canonical("/proc/self/exe"));
    EXPECT_TRUE(MvLibrary::GetFileOf(nullptr).GetPath().IsEmpty());
    // A valid address in memory that is not mapped from any file, unlike the null pointer before
    // it.
    int onTheStack = 0;
    EXPECT_TRUE(MvLibrary::GetFileOf(&onTheStack).GetPath().IsEmpty());
}

TEST(MvLibrary, ErrorThrownInAPluginIsCaughtInTheHost)
{
    // The plug-in's own copy of the library records the error and opens its log; unloading
    // it afterwards gives those blocks back (LeakSanitizer checks this).
    const LibraryPtr library(MvLibrary::Create(FileSpecOf(PluginPath("MvTestPluginThrow"))));
    ASSERT_TRUE(library);
    const auto fail = Lookup<FailFunction>(*library, "MvTestPluginFail");
    ASSERT_NE(fail, nullptr);
    bool caught = false;
    try {
        fail(MvErr::MeasureFailed);
    } catch (const MvError& error) {
        // Without this flag the test would pass even if the plug-in function simply returned. The
        // library stays loaded past the catch block, so anything of the error that lives in the
        // plug-in is still mapped while it is read.
        caught = true;
        EXPECT_EQ(error.GetCode(), MvErr::MeasureFailed);
        EXPECT_STREQ(error.GetMessage(), "raised in the plug-in");
        EXPECT_STREQ(error.GetFile(), "TestPluginThrow");
    }
    EXPECT_TRUE(caught);
}

TEST(MvLibrary, LoadFailuresNameThePathAndTheLoadersReason)
{
    MvLogCapture quiet;
    MvTempDir temp;
    const std::string missing = temp.File("Missing.so");
    // Create turns the failure into null; the same path given to Load below throws instead.
    EXPECT_EQ(MvLibrary::Create(FileSpecOf(missing)), nullptr);

    MvWinLibrary library;
    try {
        library.Load(FileSpecOf(missing));
        ADD_FAILURE() << "loaded a missing library";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::SystemError);
        const std::string text = error.GetMessage();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(text.rfind("System error: ", 0), 0u) << text;
        EXPECT_NE(text.find(" Couldn't load library: " + missing + " ("), std::string::npos) << text;
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
    }
    EXPECT_FALSE(library.IsLoaded());

    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Load reads it. This file exists, so the loader has to give a different reason than for the
    // missing one.
    std::ofstream(temp.File("Broken.so")) << "not a shared library";
    try {
        library.Load(FileSpecOf(temp.File("Broken.so")));
        ADD_FAILURE() << "loaded a broken library";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::SystemError);
        EXPECT_NE(std::string(error.GetMessage()).find(temp.File("Broken.so") + ": "), std::string::npos)
            << error.GetMessage();
    }
    EXPECT_FALSE(library.IsLoaded());
    // dlopen hands out the running program when it gets no file name, so an empty path must not
    // reach it.
    EXPECT_MV_ERROR(library.Load(MvFileSpec()), MvErr::SystemError);  // never the program itself
    EXPECT_FALSE(library.IsLoaded());
}

TEST(MvLibrary, BareNameIsAlsoLookedUpInTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    // For a name without a slash dlopen searches its library paths, which normally leave out the
    // current folder, so that lookup has to be made separately.
    fs::current_path(MV_TEST_PLUGIN_DIR);
    const MvFileSpec bare(MvString("MvTestPluginExport") + kMvLibrarySuffix);
    ASSERT_TRUE(bare.GetFolder().IsEmpty());
    const LibraryPtr library(MvLibrary::Create(bare));
    // Restored before the ASSERT, because a failing ASSERT leaves the test at once and later tests
    // would run in the wrong folder.
    fs::current_path(before);
    ASSERT_TRUE(library);
    EXPECT_NE(library->GetFunction("MvTestPluginHash"), nullptr);
}

TEST(MvLibrary, FunctionsNeedALoadedLibrary)
{
    MvLogCapture quiet;
    MvWinLibrary library;
    EXPECT_MV_ERROR(library.GetFunction("MvTestPluginHash"), MvErr::LibraryNLoadErr);
    library.Load(FileSpecOf(PluginPath("MvTestPluginExport")));
    EXPECT_TRUE(library.IsLoaded());
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_MV_ERROR(library.GetFunction("MvTestPluginHash"), MvErr::LibraryNLoadErr);
    library.Unload();  // twice is harmless
}

TEST(MvLibrary, LoadingAnotherLibraryFreesTheFirst)
{
    MvWinLibrary library;
    library.Load(FileSpecOf(PluginPath("MvTestPluginExport")));
    auto count = Lookup<CountFunction>(library, "MvTestPluginCount");
    ASSERT_NE(count, nullptr);
    // The counter lives in the plug-in's own data, which makes it a witness for unloading.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(), 2);

    // This unloads the first library, so the pointer in count no longer leads to valid code and is
    // looked up again further down.
    library.Load(FileSpecOf(PluginPath("MvTestPluginThrow")));
    EXPECT_EQ(S(library.GetFileSpec().GetFileName()), std::string("MvTestPluginThrow") + kMvLibrarySuffix);
    EXPECT_EQ(library.GetFunction("MvTestPluginHash"), nullptr);
    EXPECT_NE(library.GetFunction("MvTestPluginFail"), nullptr);

    // Loaded afresh, the first library starts counting again.
    library.Load(FileSpecOf(PluginPath("MvTestPluginExport")));
    count = Lookup<CountFunction>(library, "MvTestPluginCount");
    ASSERT_NE(count, nullptr);
    // A first library that had stayed in memory would answer 3 here.
    EXPECT_EQ(count(), 1);
}
