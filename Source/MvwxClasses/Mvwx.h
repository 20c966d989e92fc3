#pragma once

// Settings accessors: user preferences, application data and global data live in the
// application library and are read and written by message. An accessor is a short-lived
// local object; it is on the bus for its whole life. No toolkit needed.
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvwxClasses/MvCommObject.h"

// One store, fixed by its message id. A read sends {id, all-ones, 0, key} and takes the
// library's synchronous reply "key = value"; a write sends {id, all-ones, 1, "key = value"}.
// Every accessor has the all-ones id, so a reply reaches every accessor of its store: a
// reply is taken only by an accessor that is reading and only when it names the key that
// accessor asked for.
class MV_EXPORT MvwxData : public MvCommObject {
public:
    static constexpr const char* kClassName = "MvwxData";
    static constexpr uint64_t kCommId = ~uint64_t(0);

    ~MvwxData() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    void HandleMessage(const MvAppMessage& message) override;

    // The stored value; defaultValue when there is none, it is empty, or no library
    // answers.
    MvString GetString(const MvString& key, const MvString& defaultValue);
    // The default for an empty value, else MvString::ToBool.
    bool GetBool(const MvString& key, bool defaultValue);
    // The default for an empty value, else MvString::ToInt (0 for a value without digits).
    int32_t GetInt(const MvString& key, int32_t defaultValue);
    // Lost without notice while no library is bound.
    void SetString(const MvString& key, const MvString& value);
    void SetBool(const MvString& key, bool value);
    void SetInt(const MvString& key, int32_t value);
    // Tells the library that settings were changed (1012).
    void NotifyChanged();

    int32_t GetMessageId() const { return mMessageId; }

protected:
    explicit MvwxData(int32_t messageId);

private:
    MvString mReply;
    int32_t mMessageId;
    MvString mAskedKey; // the key of the read under way
    bool mReading = false;
};

// User preferences (1013).
class MV_EXPORT MvwxPrefs : public MvwxData {
public:
    MvwxPrefs();
};

// Application data (1016).
class MV_EXPORT MvwxAppData : public MvwxData {
public:
    MvwxAppData();
};

// Global data (1018).
class MV_EXPORT MvwxGlobalData : public MvwxData {
public:
    MvwxGlobalData();
};
