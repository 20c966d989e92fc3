#pragma once

#include <map>
#include <string>

#include "MvCore/MvDefs.h"

// Where the 3D view keeps its persistent settings ("GLPolygonMode", "GLSphereSlices",
// "GLObjectTracking"), read and written as integers. The program installs a store over
// its settings accessors; until then an in-memory store answers, so the view logic runs
// without the message bus.
class MV_EXPORT GLSettings {
public:
    virtual ~GLSettings() = default;
    virtual int GetInt(const char* key, int defaultValue) = 0;
    virtual void SetInt(const char* key, int value) = 0;
};

// Values kept for the process's life; unknown keys answer their default.
class MV_EXPORT GLMemorySettings : public GLSettings {
public:
    int GetInt(const char* key, int defaultValue) override;
    void SetInt(const char* key, int value) override;
    void Clear() { mValues.clear(); }

private:
    std::map<std::string, int, std::less<>> mValues;
};

// The user preferences of the application library (1013), one short-lived MvwxPrefs per
// access; what the program installs once the library is bound.
class MV_EXPORT GLPrefsSettings : public GLSettings {
public:
    int GetInt(const char* key, int defaultValue) override;
    void SetInt(const char* key, int value) override;
};

// The store in use: the installed one, else the process's in-memory store.
MV_EXPORT GLSettings& GetGLSettings();
// Installs a store (not owned; it must outlive every back end); null restores the
// in-memory one. Returns the store installed before.
MV_EXPORT GLSettings* SetGLSettings(GLSettings* settings);
