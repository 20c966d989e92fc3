/*
 * Loads a shared library at run time and hands out its functions as a table of typed pointers. The
 * first call of Get opens the library and looks up the names one by one; later calls return the
 * same table. A failure prints the reason and aborts the process, so a caller that gets the table
 * back need not test its pointers.
 */
#pragma once

// The stand-in library libQuorvex.so loaded once per process by its path, with its entry
// points and its test interface, for tests that drive it as a front end does.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "QuorvexTest.h"

struct QuorvexLibrary {
    QuorvexInitFn AppInit = nullptr;
    QuorvexDeInitFn AppDeInit = nullptr;
    QuorvexSetCommFn SetUICommFunc = nullptr;
    QuorvexSetCommFn SetAppCommFunc = nullptr;
    QuorvexCallFn CallUI = nullptr;
    QuorvexCallFn CallApp = nullptr;
    // The types of the test functions are taken from their declarations in the header, so a
    // changed signature there reaches these pointers without an edit.
    decltype(&QuorvexTestSelectFace) SelectFace = nullptr;
    decltype(&QuorvexTestReset) Reset = nullptr;
    decltype(&QuorvexTestGetCount) GetCount = nullptr;
    decltype(&QuorvexTestGetMessage) GetMessage = nullptr;
    decltype(&QuorvexTestAddResponder) AddResponder = nullptr;
    decltype(&QuorvexTestUsePreset) UsePreset = nullptr;
    decltype(&QuorvexTestSeedStore) SeedStore = nullptr;
    decltype(&QuorvexTestGetStore) GetStore = nullptr;

    // Never unloaded: the library's own copy of the colour library keeps process state.
    static const QuorvexLibrary& Get(const char* path)
    {
        // The static is initialised once, even with several threads calling, so only the first
        // call's path counts; a different path later still gets the first library.
        static const QuorvexLibrary library = [path] {
            QuorvexLibrary l;
            // RTLD_NOW makes unresolved functions fail at this point and not in the middle of a
            // test; RTLD_LOCAL keeps the library's symbols from being used by objects loaded
            // later.
            void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
                std::abort();
            }
            // The field's own type decides the cast, so the name given must be that of the
            // matching function; dlsym knows nothing of signatures.
            auto resolve = [handle](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
                if (!fn) {
                    std::fprintf(stderr, "no %s in the stand-in library\n", name);
                    std::abort();
                }
            };
            resolve(l.AppInit, "AppInit");
            resolve(l.AppDeInit, "AppDeInit");
            resolve(l.SetUICommFunc, "SetUICommFunc");
            resolve(l.SetAppCommFunc, "SetAppCommFunc");
            resolve(l.CallUI, "CallUI");
            resolve(l.CallApp, "CallApp");
            resolve(l.SelectFace, "QuorvexTestSelectFace");
            resolve(l.Reset, "QuorvexTestReset");
            resolve(l.GetCount, "QuorvexTestGetCount");
            resolve(l.GetMessage, "QuorvexTestGetMessage");
            resolve(l.AddResponder, "QuorvexTestAddResponder");
            resolve(l.UsePreset, "QuorvexTestUsePreset");
            resolve(l.SeedStore, "QuorvexTestSeedStore");
            resolve(l.GetStore, "QuorvexTestGetStore");
            return l;
        }();
        return library;
    }
};
