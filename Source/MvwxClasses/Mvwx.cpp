#include "MvwxClasses/Mvwx.h"

#include "MvwxClasses/MvMessageIds.h"

namespace {
constexpr const char* kSeparator = " = ";
constexpr int kSeparatorLength = 3;
}  // namespace

MvwxData::MvwxData(int32_t messageId) : MvCommObject(kCommId, true), mMessageId(messageId) { }

MvwxData::~MvwxData()
{
    UnregisterCommObject(this);
    mReply = MvString();
}

void* MvwxData::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvCommObject::Cast(className);
}

const char* MvwxData::GetClassName() const { return kClassName; }

void MvwxData::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != mMessageId || !mReading)
        return;
    // "key = value": the value is everything behind the separator that follows the asked
    // key, so a value may itself hold " = " and a reply to another read is left alone.
    const MvString& text = message.Text;
    const int keyLength = mAskedKey.GetLength();
    if (keyLength > 0 && text.GetLength() >= keyLength + kSeparatorLength && text.Mid(0, keyLength) == mAskedKey
        && text.Mid(keyLength, kSeparatorLength) == kSeparator)
        mReply = text.Mid(keyLength + kSeparatorLength);
}

MvString MvwxData::GetString(const MvString& key, const MvString& defaultValue)
{
    // A read from a handler that runs inside this accessor's own read keeps the outer
    // read's state for when it returns.
    struct ReadScope {
        ReadScope(MvwxData& data, const MvString& key) :
            data(data), oldKey(data.mAskedKey), oldReading(data.mReading)
        {
            data.mAskedKey = key;
            data.mReading = true;
        }
        ~ReadScope()
        {
            data.mAskedKey = oldKey;
            data.mReading = oldReading;
        }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        MvwxData& data;
        MvString oldKey;
        bool oldReading;
    };

    mReply = MvString();
    MvString reply;
    {
        ReadScope scope(*this, key);
        SendToApp(MvAppMessage(mMessageId, kCommId, 0, key, 0));
        reply = mReply;
    }
    mReply = reply;
    return reply.IsEmpty() ? defaultValue : reply;
}

bool MvwxData::GetBool(const MvString& key, bool defaultValue)
{
    const MvString value = GetString(key, MvString());
    return value.IsEmpty() ? defaultValue : value.ToBool();
}

int32_t MvwxData::GetInt(const MvString& key, int32_t defaultValue)
{
    const MvString value = GetString(key, MvString());
    return value.IsEmpty() ? defaultValue : value.ToInt();
}

void MvwxData::SetString(const MvString& key, const MvString& value)
{
    SendToApp(MvAppMessage(mMessageId, kCommId, 1, key + kSeparator + value, 0));
}

void MvwxData::SetBool(const MvString& key, bool value) { SetString(key, value ? "true" : "false"); }

void MvwxData::SetInt(const MvString& key, int32_t value) { SetString(key, MvString().SetLong(value)); }

void MvwxData::NotifyChanged() { SendToApp(MvAppMessage(MvSavePreferences, kCommId, 0, MvString(), 0)); }

MvwxPrefs::MvwxPrefs() : MvwxData(MvPrefsValue) { }

MvwxAppData::MvwxAppData() : MvwxData(MvAppDataValue) { }

MvwxGlobalData::MvwxGlobalData() : MvwxData(MvGlobalDataValue) { }
