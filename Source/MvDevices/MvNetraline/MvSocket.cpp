/*
 * Keeps one TCP client connection on top of the MvNet calls. Open starts the network library,
 * creates the handle, resolves host and port and connects, stopping at the first step that fails.
 * The handle and address list live in a SocketConn record, while mStarted remembers a library
 * start that still needs its cleanup. Close releases all three and resets them, so failing steps
 * can call it and a repeated call finds nothing left to release.
 */
#include "MvDevices/MvNetraline/MvSocket.h"

#include <cstring>

#include "MvCore/MvError.h"

namespace {

constexpr const char* kSourceFile = "Source/MvDevices/MvNetraline";
// Send attempts in a row that may make no progress before Send gives up.
constexpr int kSendAttempts = 10;
// How long one of those attempts waits for room in the send buffer.
constexpr int64_t kSendWaitUs = 100000;

}  // namespace

SocketConn::~SocketConn()
{
    MvNet::FreeAddresses(mAddresses);
    MvNet::Close(mHandle);
}

MvSocket::MvSocket() : mConn(new SocketConn) {}

MvSocket::~MvSocket()
{
    if (mConn) {
        // Close must run before Release, because the record's destructor frees the handle and
        // addresses but does not give back the library start.
        if (mConn->mHandle != kMvNetInvalid || mConn->mAddresses)
            Close();
        mConn->Release();
    }
}

SocketConn& MvSocket::Conn()
{
    if (!mConn)
        throw MvError(MvErr::PtrInvalid, "MvSocket without connection record", kSourceFile, __LINE__, 0);
    return *mConn;
}

bool MvSocket::Startup()
{
    if (!MvNet::Startup())
        return false;
    // The new start comes before the old one is given back, so reopening without Close goes from
    // one pending start to two and back to one, never through zero.
    if (mStarted)
        MvNet::Cleanup();  // one pending cleanup per socket
    mStarted = true;
    return true;
}

void MvSocket::SetFlags(uint32_t mask, bool on)
{
    if (on)
        mOptions |= mask;
    else
        mOptions &= ~mask;
}

bool MvSocket::Resolve()
{
    SocketConn& conn = Conn();
    MvNet::FreeAddresses(conn.mAddresses);
    conn.mAddresses = nullptr;
    int error = 0;
    conn.mAddresses = MvNet::Resolve(mHost.c_str(), mPort.c_str(), mFamily, mSocketType, mProtocol, &error);
    if (!conn.mAddresses) {
        Close();
        return false;
    }
    return true;
}

bool MvSocket::Create()
{
    SocketConn& conn = Conn();
    MvNet::Close(conn.mHandle);  // a socket of an earlier Open is not leaked
    conn.mHandle = MvNet::Create(mFamily, mSocketType, mProtocol);
    if (conn.mHandle == kMvNetInvalid) {
        Close();
        return false;
    }
    return true;
}

bool MvSocket::Connect()
{
    SocketConn& conn = Conn();
    if (!conn.mAddresses)
        return false;
    if (!MvNet::Connect(conn.mHandle, conn.mAddresses)) {
        (void)MvNet::LastError();  // read, not reported
        Close();
        return false;
    }
    // Flags of 2 (kMvSocketStayNonBlocking) pass false here; flags of 0 or 1 pass true.
    return SetBlocking((mOptions & kMvSocketStayNonBlocking) == 0);
}

bool MvSocket::Open(const MvString& host, const MvString& port, uint32_t flags)
{
    SetFlags(flags, true);
    if (!Startup())
        return false;
    if (!Create())
        return false;
    mHost = host;
    mPort = port;
    // Assigned, not or-ed, so option bits from an earlier Open or SetFlags do not survive into
    // this connection.
    mOptions = flags;
    if (!Resolve())
        return false;
    return Connect();
}

void MvSocket::Close()
{
    SocketConn& conn = Conn();
    MvNet::FreeAddresses(conn.mAddresses);
    conn.mAddresses = nullptr;
    MvNet::Close(conn.mHandle);
    conn.mHandle = kMvNetInvalid;
    if (mStarted) {
        MvNet::Cleanup();
        mStarted = false;
    }
}

void MvSocket::Disconnect() { Close(); }

bool MvSocket::Receive(MvString& out, int* count)
{
    out = MvString();
    char buffer[kMvSocketChunkBytes];
    std::memset(buffer, 0, sizeof(buffer));
    const int64_t received = MvNet::Receive(Conn().mHandle, buffer, sizeof(buffer));
    // On failure out is already empty and count keeps its old value.
    if (received < 0)
        return false;
    out = MvString(buffer, int(received));
    if (count)
        *count = int(received);
    return true;
}

bool MvSocket::Send(const MvString& text)
{
    const MvNetHandle handle = Conn().mHandle;
    if (handle == kMvNetInvalid)
        return false;
    const char* bytes = text.c_str();
    int64_t left = text.GetLength();
    int idle = 0;
    while (left > 0) {
        const int64_t sent = MvNet::Send(handle, bytes, left);
        if (sent > 0) {
            bytes += sent;
            left -= sent;
            // Progress resets the counter, so a long text may need far more than kSendAttempts
            // calls in total.
            idle = 0;
            continue;
        }
        if (sent < 0 && !MvNet::WouldBlock(MvNet::LastError()))
            return false;
        // The tenth idle attempt returns before waiting, so a stalled peer costs at most nine
        // waits of 100 ms, about 0.9 s.
        if (++idle >= kSendAttempts)
            return false;
        MvNet::WaitWritable(handle, kSendWaitUs);
    }
    return true;
}

bool MvSocket::WaitReadable(int microseconds)
{
    if (mOptions & kMvSocketAlwaysReadable)
        return true;
    // Only a positive result counts as readable; anything else gives false.
    return MvNet::WaitReadable(Conn().mHandle, microseconds) > 0;
}

bool MvSocket::Listen() { return MvNet::Listen(Conn().mHandle); }

bool MvSocket::IsConnected() { return Conn().mHandle != kMvNetInvalid; }

int MvSocket::GetLastError() { return MvNet::LastError(); }

bool MvSocket::SetBlocking(bool blocking)
{
    if (!MvNet::SetBlocking(Conn().mHandle, blocking)) {
        Close();
        return false;
    }
    return true;
}
