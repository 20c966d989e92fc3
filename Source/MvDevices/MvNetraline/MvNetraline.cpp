/*
 * Drives a measuring instrument through a service reached over a socket, with text messages in
 * both directions. SendRequest writes a message, waits, and has ReadSocket cut complete messages
 * out of the byte stream; DispatchMessage then routes them as values, properties or events, which
 * update the members that GetInfo and GetData answer from. Messages that arrive unasked are
 * collected when the host polls "Button", wait in mReceived and take effect in the next Measure.
 * Open makes the connection that requests need, and ConnectInstrument sets up the instrument
 * session on top of it.
 */
#include "MvDevices/MvNetraline/MvNetraline.h"

#include <cstring>
#include <memory>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr int kLogSockets = 12;
constexpr int kLogDevice = 17;  // "MeasDevice"

// A reply that has begun gets this long between two chunks to go on (real time: it is
// the network's pace, not the instrument's) ...
constexpr int kReplyGapUs = 200000;
// A reply that has not begun when the request's fixed wait is over gets this much longer
// to begin (real time): a busy computer may start the service late.
constexpr int kReplyGraceUs = 250000;
// ... and this long in all (real time), so a peer that never ends a message cannot hold
// the caller.
constexpr double kReplyLimitMs = 30000;
// A request, the requests its reply's events send, and so on: a scan event fetches values
// and then the patch width, so two levels are the most the instruments need.
constexpr int kMaxRequestDepth = 8;

// Spectra of the instruments: 31 values from 400 to 700 nm in 10 nm steps, placed from
// channel 2 of the 36 channels from 380 to 730 nm; the ends are extrapolated.
constexpr int kFirstMeasuredChannel = 2;
constexpr int kLastMeasuredChannel = 32;

// Takes the bare name of an MvErr code, and records the fixed source name kMvNetralineSourceFile
// with the line of the throw.
#define MV_NETRALINE_RAISE(code, message) throw MvError(MvErr::code, (message), kMvNetralineSourceFile, __LINE__, 0)

// The value names of "GetValues" replies, the first value field of their lines and
// whether they fill the scan values.
struct ValueName {
    const char* name;
    int firstField;
    bool scan;
};
constexpr ValueName kValueNames[] = {
    {"SampleRemission", 0, false},
    {"ScanSampleRemission", 0, true},
    {"SpotRemissionColorimetric", 1, false},
    {"ScanRemissionColorimetric", 1, true},
};

// Names are compared without regard to case; null means a value name that ProcessValues refuses.
const ValueName* FindValueName(const MvString& name)
{
    for (const ValueName& entry : kValueNames)
        if (name.CompareNoCase(entry.name) == 0)
            return &entry;
    return nullptr;
}

// One spectrum from a values line of TAB-separated fields.
MvVector SpectrumFromLine(const MvString& line, int firstField, int dim)
{
    MvVector v(dim, MvColorType::Reflectance);
    double* values = &v.GetValueRef(0);
    int pos = 0;
    // field counts the tokens of the line and k the channels, and k moves on only once firstField
    // is reached. With firstField 1, field 0 is skipped, field 1 lands in channel 2 (400 nm) and
    // field 31 in channel 32 (700 nm). An empty token ends the line early.
    for (int field = 0, k = kFirstMeasuredChannel; k < dim; ++field) {
        const MvString token = line.NextToken(pos, false, "\t");
        if (token.IsEmpty())
            break;
        if (field >= firstField)
            values[k++] = token.ToDouble();
    }
    return MvColors::ExtrapolateEnds(v, kFirstMeasuredChannel, kLastMeasuredChannel);
}

// One GetInfo call of the base table.
class InfoCall {
public:
    InfoCall(const char* key, const char* data, char* out, int outLen) :
        mKey(key), mData(data), mOut(out), mOutLen(outLen)
    {
    }
    bool Is(const char* key) const { return std::strcmp(mKey, key) == 0; }
    const char* NeedData() const
    {
        if (!mData)
            MV_NETRALINE_RAISE(ArgErr, MvString::Format("GetInfo %s without data", mKey).c_str());
        return mData;
    }
    // Checks room for length characters and the NUL (error tooSmall) and the buffer
    // (MvErr::ArgErr), in the order given.
    void Check(int length, int tooSmall, bool outFirst) const
    {
        if (outFirst)
            CheckOut();
        // The terminator needs a place too: the answer "1" has length 1 and passes from mOutLen 2
        // on.
        if (length >= mOutLen)
            throw MvError(tooSmall, mKey, kMvNetralineSourceFile, __LINE__, 0);
        CheckOut();
    }
    void Answer(const MvString& text, int tooSmall, bool outFirst = false) const
    {
        Check(text.GetLength(), tooSmall, outFirst);
        std::memcpy(mOut, text.c_str(), size_t(text.GetLength()) + 1);
    }
    void Answer(bool flag, int tooSmall) const { Answer(MvString(flag ? "1" : "0"), tooSmall); }

private:
    void CheckOut() const
    {
        if (!mOut)
            MV_NETRALINE_RAISE(ArgErr, MvString::Format("GetInfo %s without answer buffer", mKey).c_str());
    }

    const char* mKey;
    const char* mData;
    char* mOut;
    int mOutLen;
};

}  // namespace

MvNetraline::MvNetraline(const char* deviceName) :
    mSpotValues(3, MvColorType::XYZ), mDeviceName(deviceName), mIlluminant("D50"), mObserver("O2"),
    mPolarizationFilter("AUTO"), mWhiteReference("AUTO")
{
    SetDebugCategory(kLogSockets, false);
    SetDebugCategory(kLogDevice, true);
}

// Ends the session without dispatching the reply, so no event handler runs on an object that is
// being destroyed, and lets no exception leave the destructor.
MvNetraline::~MvNetraline()
{
    try {
        EndConnection(false);
    } catch (...) {
        // A service that is gone cannot be told; the socket is closed below regardless.
    }
    if (mSocket.IsConnected())
        mSocket.Close();
}

void MvNetraline::Open()
{
    // An open connection is kept as it is, which lets ConnectInstrument call Open without asking
    // first.
    if (mSocket.IsConnected())
        return;
    MvString port = GetEnvironmentText(kMvTechkonPortVariable);
    if (port.IsEmpty())
        port = kMvTechkonPort;
    // Bytes and scan positions left from an earlier connection would otherwise be joined to the
    // first reply of this one.
    mInput = MvString();
    mScanned = mDelivered = 0;
    mInMessage = false;
    // Non-blocking, so that Receive cannot hold the caller; the waiting is done by WaitReadable
    // with its time limits.
    if (!mSocket.Open(kMvTechkonHost, port, 0) || !mSocket.SetBlocking(false)) {
        mSocket.Close();
        MV_NETRALINE_RAISE(IOErr, "Invalid socket!");
    }
    SendRequest("Init", "Init", "MvNetraline-Plugin", kMvTechkonWaitShort, true);
}

void MvNetraline::EndConnection(bool dispatchReply)
{
    if (mDeviceConnected) {
        // Cleared before the request goes out: if sending fails, a later call, such as the one in
        // the destructor after a failed Close, does not try to disconnect again.
        mDeviceConnected = false;
        if (dispatchReply) {
            SendRequest("Disconnect", "", "", kMvTechkonWaitLong, false);
        } else {
            // Written to the socket directly, because SendRequest would raise on a failed write
            // and dispatch the reply. The reply is read and dropped.
            const MvString request = MvTechkonMessage("Disconnect", "", "").Write();
            if (mSocket.Send(request)) {
                SleepMs(kMvTechkonWaitLong);
                (void)ReadSocket(kMvTechkonWaitLong);
            }
        }
    }
}

// The socket ends up closed on both paths; an error from the disconnect request still reaches the
// caller afterwards.
void MvNetraline::Close()
{
    try {
        EndConnection(true);
    } catch (...) {
        if (mSocket.IsConnected())
            mSocket.Close();
        throw;
    }
    if (mSocket.IsConnected())
        mSocket.Close();
}

void MvNetraline::SetMode(int mode) { mMode = mode; }

int MvNetraline::GetMode() { return mMode; }

void MvNetraline::BlackCalibration() {}

void MvNetraline::DumpSettings(bool fromDevice)
{
    // The mask has bits 0 to 21 set, so all 22 properties are requested at once.
    if (fromDevice)
        GetProperties((1u << 22) - 1);
}

// Sends one request and handles its reply before returning. With matchReply the reply is
// dispatched only if one of its messages has the type and name of the request; otherwise it is
// dropped without an error. Callers that depend on an effect must therefore check the state
// afterwards, as ConnectInstrument does with mDeviceConnected.
void MvNetraline::SendRequest(const MvString& type, const MvString& name, const MvString& data, unsigned wait,
    bool matchReply)
{
    // Messages are read line by line, so a line break inside a value would be taken as the end of
    // its line.
    if (MvTechkonHasLineBreak(type) || MvTechkonHasLineBreak(name) || MvTechkonHasLineBreak(data))
        MV_NETRALINE_RAISE(ArgErr, "A request value holds a line break");
    // Replies dispatch their events, which may send requests of their own; a service that
    // answers each with another event must not exhaust the stack.
    if (mRequestDepth >= kMaxRequestDepth)
        MV_NETRALINE_RAISE(IOErr, "- Requests nested too deep");
    ++mRequestDepth;
    // Counts down on every way out, exceptions included; otherwise failed requests would add up
    // until each new one was refused as nested too deep.
    struct DepthGuard {
        int32_t& depth;
        ~DepthGuard() { --depth; }
    } guard{mRequestDepth};
    MvTechkonMessage scratch(type, name, data);
    if (!mSocket.Send(scratch.Write()))
        MV_NETRALINE_RAISE(IOErr, "Socket write failed!");
    SleepMs(int(wait));
    mSocket.WaitReadable(kReplyGraceUs);  // at once when the reply is there
    const MvString reply = ReadSocket(int(wait));
    scratch.Parse(reply, false);
    bool matched = false;
    for (int i = 0; i < scratch.GetCount(); ++i) {
        const MvTechkonMessage* message = scratch.At(i);
        // One incomplete message rejects the whole reply, and this happens before a part of it is
        // dispatched.
        if (!message->mComplete) {
            MV_NETRALINE_RAISE(IOErr, MvString::Format("- Invalid response message:\n\tError code: %s\n\tError text: %s",
                                          message->mErrorCode.c_str(), message->mDescription.c_str())
                                          .c_str());
        }
        if (!matchReply || (message->mType == type && message->mName == name))
            matched = true;
    }
    // One match is enough to dispatch the entire reply, so events that arrived together with the
    // answer are handled too.
    if (matched)
        HandleReceivedText(reply);
}

// Looks for message ends in the lines not yet examined. mScanned is where the next unexamined line
// starts, mDelivered the end of the last complete message, and mInMessage tells whether a message
// has begun after it. With atEnd an unterminated last line is examined as well.
void MvNetraline::ScanReceived(bool atEnd)
{
    const char* s = mInput.c_str();
    const int length = mInput.GetLength();
    int pos = mScanned;
    for (;;) {
        int end = pos;
        while (end < length && s[end] != '\r' && s[end] != '\n')
            ++end;
        if (end == length && !atEnd)
            break;  // the line goes on in the next chunk
        int first = pos;
        while (first < end && s[first] == ' ')
            ++first;
        int last = first;
        while (last < end && s[last] != ' ')
            ++last;
        const int keyLength = last - first;
        // The first word of the line, after leading blanks, has to equal the end mark in full; a
        // longer word that merely starts with it does not end the message.
        if (keyLength == int(std::strlen(kMvTechkonEndMessage)) &&
            std::memcmp(s + first, kMvTechkonEndMessage, size_t(keyLength)) == 0) {
            mInMessage = false;
            // Points behind one line-end character. After "\r\n" the "\n" is left over and is
            // later read as an empty line, which opens no message.
            mDelivered = end < length ? end + 1 : end;
        } else if (end > pos) {
            mInMessage = true;  // the parser opens a record at any line that is not empty
        }
        if (end >= length) {
            pos = length;
            break;
        }
        pos = end + 1;
    }
    mScanned = pos;
}

// Returns the complete messages received so far as one text, empty if there are none. The start of
// an unfinished message stays in mInput for the next call, so a message may be spread over several
// reads.
MvString MvNetraline::ReadSocket(int wait)
{
    if (!mSocket.IsConnected())
        return MvString();
    bool readable = mSocket.WaitReadable(wait);
    if (!readable)
        return MvString();
    const uint32_t start = GetClock();
    while (readable) {
        MvString chunk;
        int count = 0;
        if (!mSocket.Receive(chunk, &count) || count == 0)
            break;  // nothing more for now, or the service closed the connection
        // Added in 64 bits so that the sum cannot overflow. The buffer is emptied before raising,
        // so the next read does not fail again on the same bytes.
        if (int64_t(mInput.GetLength()) + count > kMvTechkonMaxReplyBytes) {
            mInput = MvString();
            mScanned = mDelivered = 0;
            mInMessage = false;
            MV_NETRALINE_RAISE(IOErr, "- Reply too long");
        }
        mInput += chunk;
        ScanReceived(false);
        // The clock runs faster under a test time scale; the limit is for the network.
        if (double(GetElapsedClock(start)) * GetTimeScale() > kReplyLimitMs)
            break;
        // Inside a message the longer pause between chunks is granted; between messages the
        // caller's own wait decides whether another one is coming.
        readable = mSocket.WaitReadable(mInMessage ? kReplyGapUs : wait);
    }
    if (mScanned < mInput.GetLength()) {
        // Nothing more came: an unterminated last line counts when it ends a message.
        const int delivered = mDelivered;
        const int scanned = mScanned;
        const bool open = mInMessage;
        ScanReceived(true);
        // The last line ended no message, so it may be half a line. The positions go back to its
        // start and it is examined again together with the bytes that follow.
        if (mDelivered == delivered) {
            mScanned = scanned;
            mInMessage = open;
        }
    }
    // With 120 characters held, 110 scanned and 100 delivered, 100 are returned, 20 stay and
    // mScanned becomes 10, which is the same place in the shortened buffer.
    const MvString whole = mInput.Mid(0, mDelivered);
    mInput = mInput.Mid(mDelivered);
    mScanned -= mDelivered;
    mDelivered = 0;
    return whole;
}

// Polls for messages without acting on them: they are queued in mReceived until Measure dispatches
// them. False means that no complete message has come in.
bool MvNetraline::WaitForMessages()
{
    const MvString text = ReadSocket(kMvTechkonWaitShort);
    if (text.IsEmpty())
        return false;
    // Added, not replacing: an event of an earlier poll waits for Measure.
    mReceived.Parse(text, false);
    return true;
}

void MvNetraline::HandleReceivedText(const MvString& text)
{
    // The list is local because dispatching can send further requests, whose replies come through
    // here again while this loop is still running.
    MvTechkonMessage scratch;
    scratch.Parse(text, true);
    for (int i = 0; i < scratch.GetCount(); ++i)
        DispatchMessage(scratch.At(i));
}

void MvNetraline::DispatchMessage(MvTechkonMessage* message)
{
    if (!message)
        return;
    // Comes before the routing: for a complete message ReportError raises, so a failed reply never
    // gets as far as storing values.
    if (!message->mErrorCode.IsEmpty())
        ReportError(message);
    const MvString type = message->mType.ToUpper();
    if (type == "INIT" || type == "CONNECT" || type == "SENDMESSAGE")
        HandleEvent(message);
    else if (type == "GETVALUES")
        ProcessValues(message);
    else if (type == "GETPROPERTY" || type == "SETPROPERTY")
        HandleProperty(message);
}

void MvNetraline::ReportError(MvTechkonMessage* message)
{
    if (!message || !message->mComplete)
        return;
    const MvString text = message->mDescription + " [" + message->mErrorCode + "]";
    MV_NETRALINE_RAISE(MeasureUnexpectedReply, text.c_str());
}

void MvNetraline::ProcessValues(MvTechkonMessage* message)
{
    if (!message)
        return;
    if (message->mType.CompareNoCase("GetValues") != 0)
        MV_NETRALINE_RAISE(ArgErr, "Values reply of another type");
    const ValueName* kind = FindValueName(message->mName);
    if (!kind)
        MV_NETRALINE_RAISE(WrongDataType, message->mName.c_str());
    MvArray<MvString> lines;
    message->mData.Tokenize(lines, "\r\n");
    const int n = lines.GetSize();
    const int dim = MvColors::GetDimension(MvColorType::Reflectance);
    if (kind->scan) {
        // Checked before the matrix is created, so the length of a reply cannot ask for unlimited
        // memory.
        if (n > kMvTechkonMaxScanPatches)
            MV_NETRALINE_RAISE(FormatErr, MvString::Format("Scan of %d patches", n).c_str());
        MvMatrix scan(dim, n, MvColorType::Reflectance);
        for (int j = 0; j < n; ++j)
            scan.SetColumn(j, SpectrumFromLine(lines[j], kind->firstField, dim));
        // Assigned once all lines are converted; an error on the way leaves the previous scan in
        // place. A reply without lines gives a matrix of no columns, for which GetData hands out
        // the end mark at once.
        mScanValues = scan;
        mScanIndex = 0;
        return;
    }
    mSpotValues.SetDim(dim);
    mSpotValues.SetColorType(MvColorType::Reflectance);
    if (n > 0) {
        mSpotValues = SpectrumFromLine(lines[0], kind->firstField, dim);
        mScanIndex = 0;
    }
}

// Takes no reading itself: it dispatches the queued events, whose handlers store the values for
// GetData. The patch argument is not used.
void MvNetraline::Measure(const MvVectorData&)
{
    if (mMode != kMvModeReflectance && mMode != kMvModeReflectanceScan)
        MV_NETRALINE_RAISE(IllegalMeasureMode, nullptr);
    // The events are taken out first: one that fails is not dispatched again by the next
    // Measure.
    std::vector<std::unique_ptr<MvTechkonMessage>> events;
    // Reserved up front so that emplace_back cannot fail halfway, when some messages would belong
    // both to events and to mReceived.
    events.reserve(size_t(mReceived.GetCount()));
    for (int i = 0; i < mReceived.GetCount(); ++i)
        events.emplace_back(mReceived.At(i));
    // The pointers now belong to events; the list has to let go of them without deleting, or they
    // would be freed twice.
    mReceived.Messages().Forget();
    // Runs from the end of the queue to its start, so where two events store values of the same
    // kind, those of the one nearer the start remain.
    for (auto event = events.rbegin(); event != events.rend(); ++event)
        if ((*event)->mComplete)
            DispatchMessage(event->get());
}

// With a scan of three patches, calls one to three hand out columns 0, 1 and 2, and the fourth
// gives the empty vector and clears the scan. A spot reading can be fetched repeatedly. In other
// modes out is left unchanged.
void MvNetraline::GetData(MvVectorData& out)
{
    if (mMode == kMvModeReflectance) {
        out.Assign(mSpotValues);
    } else if (mMode == kMvModeReflectanceScan) {
        if (mScanIndex >= 0 && mScanIndex < mScanValues.GetCols()) {
            out.Assign(mScanValues.GetColumn(mScanIndex));
            ++mScanIndex;
        } else {
            out.Assign(MvVector());
            mScanValues.SetSize(0, 0);
            mScanIndex = 0;
        }
    }
}

void MvNetraline::AnswerOwnKey(const char* key, const MvString& text, char* out, int outLen, int minLength)
{
    // A text of n characters needs outLen of at least n + 1; minLength lets a caller demand more
    // room than the text itself takes.
    if (text.GetLength() >= outLen || outLen < minLength)
        throw MvError(MvErr::BufferTooSmall, key, kMvNetralineSourceFile, __LINE__, 0);
    if (!out)
        MV_NETRALINE_RAISE(ArgErr, MvString::Format("GetInfo %s without answer buffer", key).c_str());
    std::memcpy(out, text.c_str(), size_t(text.GetLength()) + 1);
}

const char* MvNetraline::NeedOwnData(const char* key, const char* data)
{
    if (!data)
        MV_NETRALINE_RAISE(ArgErr, MvString::Format("GetInfo %s without data", key).c_str());
    return data;
}

MvString MvNetraline::SelectedConditionName() const
{
    // An index without a name in the list, as with an empty list, counts as "M0".
    const MvString name = mConditionNames.GetTokenAt(mConditionIndex, false, "\t");
    return name.IsEmpty() ? MvString("M0") : name;
}

// An unknown name gives 0, the same answer as for the first name, so the result does not tell
// whether the name was found.
int MvNetraline::ConditionIndexOf(const MvString& name) const
{
    MvArray<MvString> names;
    mConditionNames.Tokenize(names, "\t");
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i] == name)
            return i;
    return 0;
}

bool MvNetraline::ConnectInstrument(const char* instrument)
{
    // False means that a session already existed, true that this call set one up, so a caller can
    // do its first-time setup once per session.
    if (mDeviceConnected)
        return false;
    // The qualified name runs this class's Open even when a derived class overrides it, so an
    // override may itself call ConnectInstrument without recursion.
    MvNetraline::Open();
    SendRequest("Connect", "Connect", instrument, kMvTechkonWaitLong, false);
    // The flag is set by a connection event in the dispatched reply. No reply, or one that reports
    // another state, leaves it false.
    if (!mDeviceConnected)
        MV_NETRALINE_RAISE(MeasDeviceNotFound, nullptr);
    return true;
}

// Looks without removing, so the events still wait for Measure. The received name is turned to
// upper case and compared as it is, so the wanted names must be given in upper case.
bool MvNetraline::ReceivedEvent(std::initializer_list<const char*> names) const
{
    for (int i = 0; i < mReceived.GetCount(); ++i) {
        const MvTechkonMessage* message = mReceived.At(i);
        if (!message->mComplete)
            continue;
        const MvString name = message->mName.ToUpper();
        for (const char* wanted : names)
            if (name == wanted)
                return true;
    }
    return false;
}

// Returns whether the event was one of the shared ones; on false the caller has to handle it.
// Names are expected in upper case, and a connection state other than "TRUE" counts as
// disconnected.
bool MvNetraline::HandleCommonEvent(const MvString& name, const MvString& data)
{
    if (name == "CONNECTIONSTATE" || name == "CONNECT") {
        mDeviceConnected = data == "TRUE";
    } else if (name == "CALIBRATIONABSOLUTE" || name == "CALIBRATIONPAPER") {
        mCalibrated = true;
    } else if (name == "CALIBRATIONERROR") {
        // Cleared before raising, so the device counts as uncalibrated once the error has been
        // caught.
        mCalibrated = false;
        MV_NETRALINE_RAISE(CalibrationFailed, nullptr);
    } else {
        return false;
    }
    return true;
}

// Stores the data in the member listed for the property name and returns true; false leaves the
// members untouched, so the caller can try other properties.
bool MvNetraline::StoreTextProperty(const MvString& name, const MvString& data,
    std::initializer_list<TextProperty> texts)
{
    for (const TextProperty& text : texts) {
        if (name == text.name) {
            *text.member = data;
            return true;
        }
    }
    return false;
}

void MvNetraline::ApplyConditionSteps(uint32_t conditionBit, uint32_t illuminantBit,
    std::initializer_list<FilterProperty> filters)
{
    // Without a session nothing is sent; the chosen index is kept in mConditionIndex.
    if (!mDeviceConnected)
        return;
    if (mHardwareClass > 1)
        SetProperties(conditionBit, SelectedConditionName());
    if (mConditionIndex < 0 || mConditionIndex > 3)
        return;
    // M0: illuminant A without filters; M1, M2: D50 without filters; M3: D50 with filters.
    // Each step reads the state as last reported, also by the replies of the step before.
    const bool on = mConditionIndex == 3;
    // Settings that already fit cause no request. For index 0 with a filter on and illuminant D50,
    // first "FALSE" goes to that filter and then "A" to the illuminant.
    for (const FilterProperty& filter : filters)
        if (filter.state->ToBool() != on)
            SetProperties(filter.bit, on ? "TRUE" : "FALSE");
    const char* illuminant = mConditionIndex == 0 ? "A" : "D50";
    if (mIlluminant != illuminant)
        SetProperties(illuminantBit, illuminant);
}

// False means the key is neither of the two filter keys and the caller has to answer it.
// "GetFilter" requests the property first and then answers from the state held afterwards.
bool MvNetraline::AnswerFilterKey(const char* key, const char* data, uint32_t filterBit, char* out,
    int outLen)
{
    if (std::strcmp(key, "SetFilter") == 0) {
        SetProperties(filterBit, NeedOwnData(key, data));
    } else if (std::strcmp(key, "GetFilter") == 0) {
        GetProperties(filterBit);
        const int minLength = mPolarizationFilter.GetLength() > 2 ? mPolarizationFilter.GetLength() : 2;
        AnswerOwnKey(key, mPolarizationFilter.ToBool() ? "1" : "0", out, outLen, minLength);
    } else {
        return false;
    }
    return true;
}

// Compares the key with the instrument's own ones and passes the rest to the base class. The error
// for a short buffer differs by key, BufferTooSmall or ArgErr, and callers can see the difference.
void MvNetraline::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_NETRALINE_RAISE(ArgErr, "GetInfo without key");
    const InfoCall q(key, data, out, outLen);
    constexpr int kSmall = MvErr::BufferTooSmall;
    constexpr int kArg = MvErr::ArgErr;
    if (q.Is("Name")) {
        q.Answer(mDeviceName, kSmall);
    } else if (q.Is("SerialNumber")) {
        q.Answer(mSerialNumber, kArg);
    } else if (q.Is("Button")) {
        // The room is checked before polling; otherwise a buffer that is too small would raise
        // only after messages had been taken from the socket, and the host would miss the press.
        q.Check(1, kSmall, false);
        q.Answer(WaitForMessages(), kSmall);
    } else if (q.Is("SupportsMode")) {
        const int mode = MvString(q.NeedData()).ToInt();
        q.Answer(mode == kMvModeReflectance || mode == kMvModeReflectanceScan, kSmall);
    } else if (q.Is("NeedsWhiteCalibration") || q.Is("SupportsWizard")) {
        q.Answer(true, kArg);
    } else if (q.Is("GetMeasurementConditionNames")) {
        q.Answer(mConditionNames, kSmall, true);
    } else if (q.Is("SupportsMeasurementConditions")) {
        q.Answer(!mConditionNames.IsEmpty(), kArg);
    } else if (q.Is("SetMeasurementCondition")) {
        const int index = MvString(q.NeedData()).ToInt();
        // An index outside the list is ignored without an error, and the previous condition stays.
        if (index >= 0 && index < mConditionNames.GetTokenCount(false, "\t")) {
            mConditionIndex = index;
            ApplyMeasurementCondition();
        }
    } else if (q.Is("GetMeasurementCondition")) {
        q.Answer(MvString::Format("%d", int(mConditionIndex)), kSmall);
    } else if (q.Is("GetIlluminantNames")) {
        q.Answer(mIlluminantNames, kSmall, true);
    } else if (q.Is("GetObserverNames")) {
        q.Answer(mObserverNames, kSmall, true);
    } else if (q.Is("GetDeviceVersion")) {
        q.Answer(MvString::Format("%d", int(mHardwareClass)), kSmall, true);
    } else if (q.Is("SetIlluminant")) {
        SetProperties(1u << 3, q.NeedData());
    } else if (q.Is("GetIlluminant")) {
        // The request comes first so that its reply can refresh mIlluminant; the answer is then
        // taken from the member. "GetObserver" works the same way.
        GetProperties(1u << 3);
        q.Answer(mIlluminant, kSmall);
    } else if (q.Is("SetObserver")) {
        SetProperties(1u << 4, q.NeedData());
    } else if (q.Is("GetObserver")) {
        GetProperties(1u << 4);
        q.Answer(mObserver, kSmall);
    } else {
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}
