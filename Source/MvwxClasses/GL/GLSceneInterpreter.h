#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

class GLHelper;

// The interpreter of the 3D view's scene script: blank-separated tokens, short commands
// in range units ("m", "l", "p", "t", "q", "c", "o", "ps", "sp", "cb", "z", "r", "x") and
// GL-style words in view units, drawn through the back end's primitives. Every run, and
// every included file, starts from a fresh state. Numbers read in the C conventions with
// a comma accepted as the decimal point; a missing or non-numeric token reads as 0.
class MV_EXPORT GLSceneInterpreter {
public:
    // Includes nest at most this deep; deeper ones are skipped like unreadable files.
    static constexpr int kMaxIncludeDepth = 8;
    // Larger included files are skipped: a scene is text of a few megabytes at most.
    static constexpr uint64_t kMaxIncludeBytes = uint64_t(64) << 20;

    explicit GLSceneInterpreter(GLHelper& helper) : mHelper(helper) {}

    void Run(const char* text, size_t length);
    // One GL-style word; its arguments are read from text at pos, which moves past them.
    void RunGLWord(std::string_view word, const char* text, size_t length, size_t& pos);

private:
    struct Script;
    void RunScript(const char* text, size_t length, int depth);
    void RunCommand(Script& s, std::string_view word, int depth);
    void Include(const MvString& path, int depth);

    GLHelper& mHelper;
    std::vector<MvString> mRunning;  // canonical paths of the included files being run
};
