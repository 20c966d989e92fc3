#pragma once

#include <cstdint>
#include <utility>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

// A first-in first-out list of owned pointers in a ring buffer. Appending to a full ring
// moves it into 2 * count + 1 slots, oldest first, so n appends copy O(n) pointers.
template <class T>
class MvList {
public:
    static constexpr int kInitialCapacity = 10;

    MvList() { mSlots.SetSize(kInitialCapacity); }
    MvList(const MvList&) = delete;
    MvList& operator=(const MvList&) = delete;
    ~MvList() { Clear(); }

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mSlots.GetSize(); }

    void Append(T* element)
    {
        if (mCount >= GetCapacity())
            SetCapacity(2 * mCount + 1);
        mTail = (mTail + 1) % GetCapacity();
        mSlots[mTail] = element;
        ++mCount;
    }

    // Element i, 0 the oldest; MvErr::IndexError outside 0..count - 1.
    T* At(int i) const
    {
        if (i < 0 || i >= mCount || GetCapacity() == 0)
            MV_RAISE(IndexError, "MvList index outside the list");
        return mSlots[(mHead + i) % GetCapacity()];
    }

    // Deletes every element and releases the slots.
    void Clear()
    {
        for (int i = 0; i < mCount; ++i)
            delete mSlots[(mHead + i) % GetCapacity()];
        mCount = 0;
        mHead = 0;
        mTail = -1;
        mSlots.RemoveAll();
    }

    // Empties the list without deleting the elements: their owner is now the caller.
    void Forget()
    {
        mCount = 0;
        mHead = 0;
        mTail = -1;
        mSlots.RemoveAll();
    }

    // The elements oldest first in slots 0..count - 1 of a ring of capacity slots.
    void SetCapacity(int capacity)
    {
        MvArray<T*> slots;
        slots.SetSize(capacity);
        for (int i = 0; i < mCount; ++i)
            slots[i] = mSlots[(mHead + i) % GetCapacity()];
        mSlots = std::move(slots);
        mHead = 0;
        mTail = mCount - 1;
    }

private:
    int32_t mCount = 0;
    int32_t mHead = 0;
    int32_t mTail = -1;
    MvArray<T*> mSlots;
};

// Lines of the Techkon text protocol.
constexpr const char* kMvTechkonBeginMessage = "BEGIN_MESSAGE";
constexpr const char* kMvTechkonEndMessage = "END_MESSAGE";
constexpr const char* kMvTechkonBeginData = "BEGIN_DATA";
constexpr const char* kMvTechkonEndData = "END_DATA";
constexpr const char* kMvTechkonType = "TYPE:";
constexpr const char* kMvTechkonName = "NAME:";
constexpr const char* kMvTechkonError = "Error:";
constexpr const char* kMvTechkonDescription = "Description:";

// One message of the Techkon device service: a type, a name and data lines. A record
// used as a container holds the messages parsed from a received text in its list and
// owns them. Used on one thread.
class MvTechkonMessage {
public:
    MvTechkonMessage() = default;
    MvTechkonMessage(const MvString& type, const MvString& name, const MvString& data) :
        mType(type), mName(name), mData(data)
    {
    }
    MvTechkonMessage(const MvTechkonMessage&) = delete;
    MvTechkonMessage& operator=(const MvTechkonMessage&) = delete;

    // The protocol text: the framing lines, type, name and data, each line ended by CR LF,
    // then an empty line. Description, error code and flag are not written.
    MvString Write() const;
    // Parses text into the list (cleared first when asked) and answers the number of
    // messages in it. Never fails on malformed text: unknown lines are ignored and a
    // message without its END_MESSAGE line is dropped.
    int Parse(const MvString& text, bool clearFirst);
    // Empties the texts, clears the flag and deletes every child.
    void Clear();

    int GetCount() const { return mMessages.GetCount(); }
    // Child i, 0 the oldest; MvErr::IndexError outside.
    MvTechkonMessage* At(int i) const { return mMessages.At(i); }
    MvList<MvTechkonMessage>& Messages() { return mMessages; }

    MvString mType;
    MvString mName;
    MvString mData;  // data lines joined by CR LF, no trailing line end
    MvString mDescription;  // value of the last "Description:" data line
    MvString mErrorCode;  // value of the last "Error:" data line
    bool mComplete = false;  // set by END_DATA, cleared by BEGIN_MESSAGE and error lines

private:
    MvList<MvTechkonMessage> mMessages;
};

// True when text holds a CR or LF: such a value would add lines to a request.
bool MvTechkonHasLineBreak(const MvString& text);
