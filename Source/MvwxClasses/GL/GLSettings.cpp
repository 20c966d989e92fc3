/*
 * Chooses where integer settings are kept: GetGLSettings answers with the store installed by
 * SetGLSettings or, without one, with a map in memory.
 */
#include "MvwxClasses/GL/GLSettings.h"

#include "MvwxClasses/Foundation/Mvwx.h"

namespace {
GLMemorySettings& MemoryStore()
{
    // Built at first use, so it is ready even for a call during static initialisation.
    static GLMemorySettings store;
    return store;
}

// User-interface thread only.
GLSettings* gInstalled = nullptr;
}  // namespace

int GLMemorySettings::GetInt(const char* key, int defaultValue)
{
    const auto it = mValues.find(std::string_view(key));
    return it == mValues.end() ? defaultValue : it->second;
}

void GLMemorySettings::SetInt(const char* key, int value) { mValues[key] = value; }

int GLPrefsSettings::GetInt(const char* key, int defaultValue) { return MvwxPrefs().GetInt(key, defaultValue); }

void GLPrefsSettings::SetInt(const char* key, int value) { MvwxPrefs().SetInt(key, value); }

GLSettings& GetGLSettings() { return gInstalled ? *gInstalled : MemoryStore(); }

GLSettings* SetGLSettings(GLSettings* settings)
{
    // Returned so that a caller can put it back.
    GLSettings* old = gInstalled;
    gInstalled = settings;
    return old;
}
