#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"

// TCP client sockets of the platform, the few calls the device code needs. Nothing here
// throws: results are booleans or counts, and MvNet::LastError gives the system's error
// number of the last failed call on this thread (errno).

// A socket of the platform (a POSIX file descriptor); kMvNetInvalid when there is none.
using MvNetHandle = int;
constexpr MvNetHandle kMvNetInvalid = -1;

// The result of a name lookup; owned by the caller, freed with MvNet::FreeAddresses.
struct MvNetAddressList;

namespace MvNet {

// Address families, socket types and protocols as the callers name them (the platform's
// own numbers differ between systems).
constexpr int kAnyFamily = 0;
constexpr int kIPv4 = 1;
constexpr int kIPv6 = 2;
constexpr int kStream = 1;
constexpr int kTcp = 6;

// The network library's start and end; they pair like WSAStartup and WSACleanup. The
// POSIX sockets need neither: Startup always succeeds.
bool Startup();
void Cleanup();

// Looks host and port (a number or a service name) up; null when the lookup fails, with
// error set to the resolver's code (EAI_*), or when it gives no address.
MvNetAddressList* Resolve(const char* host, const char* port, int family, int type, int protocol, int* error);
void FreeAddresses(MvNetAddressList* list);

// A new socket; kMvNetInvalid on failure. kAnyFamily makes an IPv4 socket, which Connect
// replaces when the address it connects to is of another family.
MvNetHandle Create(int family, int type, int protocol);
// Connects to the first address of the list only, in blocking mode. TCP sockets send
// at once (no Nagle delay): each request of the callers waits for its reply.
bool Connect(MvNetHandle& handle, const MvNetAddressList* list);
bool Listen(MvNetHandle handle);
bool SetBlocking(MvNetHandle handle, bool blocking);
// At most size bytes: their count, 0 when the peer closed, -1 on failure (also when a
// non-blocking socket has nothing: WouldBlock(LastError()) tells).
int64_t Receive(MvNetHandle handle, void* buffer, int64_t size);
// Up to size bytes, never raising SIGPIPE on a closed connection: the count sent, -1 on
// failure.
int64_t Send(MvNetHandle handle, const void* bytes, int64_t size);
// Waits up to microseconds for data (or the peer's close): 1 readable, 0 time-out,
// -1 failure (an invalid handle included).
int WaitReadable(MvNetHandle handle, int64_t microseconds);
// The same for room to send.
int WaitWritable(MvNetHandle handle, int64_t microseconds);
void Close(MvNetHandle handle);

int LastError();
// The error of a non-blocking call that could not go on at once.
bool WouldBlock(int error);

}  // namespace MvNet
