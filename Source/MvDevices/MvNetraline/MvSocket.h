#pragma once

#include <cstdint>

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvSystem/MvNetSocket.h"

// Option bits of MvSocket.
constexpr uint32_t kMvSocketAlwaysReadable = 1u << 0;  // WaitReadable answers true at once
constexpr uint32_t kMvSocketStayNonBlocking = 1u << 1;  // Connect leaves the socket non-blocking

// Largest chunk one Receive takes.
constexpr int kMvSocketChunkBytes = 4096;

// The handle and the address list of one MvSocket; reference-counted.
class SocketConn : public MvObject {
public:
    ~SocketConn() override;

    MvNetHandle mHandle = kMvNetInvalid;
    MvNetAddressList* mAddresses = nullptr;  // owned
};

// A TCP client connection to the Techkon device service. Operations report failures as
// false and never throw for the network; Resolve, Create, Connect and SetBlocking close the
// socket before they give false. One device object owns it and uses it on one thread.
class MvSocket {
public:
    MvSocket();
    MvSocket(const MvSocket&) = delete;
    MvSocket& operator=(const MvSocket&) = delete;
    // Closes an open socket and releases the connection record.
    virtual ~MvSocket();

    // Starts the network library; paired with the cleanup of the next Close.
    virtual bool Startup();
    virtual void SetFlags(uint32_t mask, bool on);
    // Looks the host and port up into the connection record.
    virtual bool Resolve();
    virtual bool Create();
    // Connects to the first resolved address, then sets blocking mode unless option bit 1.
    virtual bool Connect();
    // Startup, Create, Resolve and Connect with these settings.
    virtual bool Open(const MvString& host, const MvString& port, uint32_t flags);
    virtual void Close();
    virtual void Disconnect();
    // One receive of at most kMvSocketChunkBytes: out holds exactly the bytes, count (when
    // not null) their number. Zero bytes (the peer closed) is a success with empty out.
    virtual bool Receive(MvString& out, int* count);
    // The whole text. A partial send goes on with the rest; ten attempts in a row that
    // send nothing give false.
    virtual bool Send(const MvString& text);
    // Waits up to microseconds for data; true at once with kMvSocketAlwaysReadable.
    virtual bool WaitReadable(int microseconds);
    virtual bool Listen();
    virtual bool IsConnected();
    // The system's error number of the last failed network call (errno).
    virtual int GetLastError();
    virtual bool SetBlocking(bool blocking);

private:
    SocketConn& Conn();

    uint32_t mOptions = 0;
    MvString mHost;
    MvString mPort;
    SocketConn* mConn;  // one reference of ours
    int32_t mFamily = MvNet::kAnyFamily;
    int32_t mSocketType = MvNet::kStream;
    int32_t mProtocol = MvNet::kTcp;
    bool mStarted = false;  // a Startup waits for the cleanup of Close
};
