/*
 * Wraps the POSIX socket calls so that callers see only plain integers, handles and an opaque
 * address list. A client connection runs from Resolve and Create through Connect to Send and
 * Receive, with the two wait functions in between, and ends with Close and FreeAddresses. Failures
 * of the socket calls go through Fail or Refuse, which store the error for LastError; Resolve
 * reports through its own error argument instead.
 */
#include "MvSystem/MvNetSocket.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Owns the whole chain getaddrinfo returned; defined here so that the header needs no system
// includes.
struct MvNetAddressList {
    addrinfo* first = nullptr;
};

namespace {

// errno of the last failed call here, kept apart from later calls that touch errno.
thread_local int tLastError = 0;

int Fail(int error)
{
    tLastError = error;
    return -1;
}

bool Refuse(int error)
{
    tLastError = error;
    return false;
}

int SystemFamily(int family)
{
    switch (family) {
    case MvNet::kIPv4:
        return AF_INET;
    case MvNet::kIPv6:
        return AF_INET6;
    default:
        return AF_UNSPEC;
    }
}

// Only the named constant is translated; other numbers reach the system unchanged, so 0 leaves the
// choice to it.
int SystemType(int type) { return type == MvNet::kStream ? SOCK_STREAM : type; }
int SystemProtocol(int protocol) { return protocol == MvNet::kTcp ? IPPROTO_TCP : protocol; }

int SocketFamily(MvNetHandle handle)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return AF_UNSPEC;
    return address.ss_family;
}

int Wait(MvNetHandle handle, short events, int64_t microseconds)
{
    if (handle == kMvNetInvalid)
        return Fail(EBADF);
    pollfd entry{handle, events, 0};
    // A negative time counts as zero: the state is polled once without waiting.
    if (microseconds < 0)
        microseconds = 0;
    // Split into seconds and nanoseconds: 2500000 microseconds become 2 s and 500000000 ns.
    const timespec timeout{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    for (;;) {
        const int ready = ppoll(&entry, 1, &timeout, nullptr);
        if (ready >= 0) {
            // The system reports a descriptor that is not open as a ready entry, so it is turned
            // into a failure here. A hang-up or socket error still counts as ready, and the next
            // Receive or Send meets it.
            if (ready > 0 && (entry.revents & POLLNVAL))
                return Fail(EBADF);
            return ready > 0 ? 1 : 0;
        }
        if (errno != EINTR)
            return Fail(errno);
    }
}

}  // namespace

namespace MvNet {

bool Startup() { return true; }

void Cleanup() {}

MvNetAddressList* Resolve(const char* host, const char* port, int family, int type, int protocol, int* error)
{
    addrinfo hints{};
    hints.ai_flags = 0;
    hints.ai_family = SystemFamily(family);
    hints.ai_socktype = SystemType(type);
    hints.ai_protocol = SystemProtocol(protocol);
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host, port, &hints, &found);
    // The resolver's code is a result of its own and not an errno, so LastError is left alone.
    if (error)
        *error = result;
    if (result != 0 || !found) {
        if (found)
            freeaddrinfo(found);
        return nullptr;
    }
    return new MvNetAddressList{found};
}

void FreeAddresses(MvNetAddressList* list)
{
    if (!list)
        return;
    if (list->first)
        freeaddrinfo(list->first);
    delete list;
}

MvNetHandle Create(int family, int type, int protocol)
{
    // A socket needs a definite family, while a lookup can leave it open.
    const int systemFamily = family == kAnyFamily ? AF_INET : SystemFamily(family);
    // Setting close-on-exec in the same call leaves no moment in which a program started by
    // another thread could inherit the socket.
    const int handle = socket(systemFamily, SystemType(type) | SOCK_CLOEXEC, SystemProtocol(protocol));
    if (handle < 0) {
        Fail(errno);
        return kMvNetInvalid;
    }
    return handle;
}

bool Connect(MvNetHandle& handle, const MvNetAddressList* list)
{
    if (!list || !list->first || handle == kMvNetInvalid)
        return Refuse(EINVAL);
    const addrinfo* entry = list->first;
    // The new socket is opened before the old one is closed, so on failure the caller's handle is
    // still valid. On success the handle changes, and settings made on the old socket, such as
    // SetBlocking(false), are gone.
    if (SocketFamily(handle) != entry->ai_family) {
        // The socket was made before the lookup; give it the family of the address.
        const int other = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (other < 0)
            return Refuse(errno);
        ::close(handle);
        handle = other;
    }
    for (;;) {
        if (connect(handle, entry->ai_addr, entry->ai_addrlen) == 0) {
            if (entry->ai_protocol == IPPROTO_TCP || entry->ai_socktype == SOCK_STREAM) {
                // Requests are small and each waits for its reply: no coalescing delay.
                const int on = 1;
                // The result is not checked: the connection works without the option.
                setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            }
            return true;
        }
        if (errno != EINTR)
            return Refuse(errno);
    }
}

bool Listen(MvNetHandle handle)
{
    if (listen(handle, SOMAXCONN) != 0)
        return Refuse(errno);
    return true;
}

bool SetBlocking(MvNetHandle handle, bool blocking)
{
    const int flags = fcntl(handle, F_GETFL);
    if (flags < 0)
        return Refuse(errno);
    // Changes the one bit within the current flags, so the others survive; nothing is written when
    // it already has the wanted value.
    const int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    if (wanted != flags && fcntl(handle, F_SETFL, wanted) != 0)
        return Refuse(errno);
    return true;
}

int64_t Receive(MvNetHandle handle, void* buffer, int64_t size)
{
    for (;;) {
        // size must not be negative: the cast would turn -1 into the largest size_t.
        const ssize_t count = recv(handle, buffer, size_t(size), 0);
        if (count >= 0)
            return count;
        if (errno != EINTR)
            return Fail(errno);
    }
}

int64_t Send(MvNetHandle handle, const void* bytes, int64_t size)
{
    for (;;) {
        // The system may take fewer bytes than offered, so the caller has to send the rest itself.
        const ssize_t count = send(handle, bytes, size_t(size), MSG_NOSIGNAL);
        if (count >= 0)
            return count;
        if (errno != EINTR)
            return Fail(errno);
    }
}

int WaitReadable(MvNetHandle handle, int64_t microseconds) { return Wait(handle, POLLIN, microseconds); }

int WaitWritable(MvNetHandle handle, int64_t microseconds) { return Wait(handle, POLLOUT, microseconds); }

// The caller's variable keeps the old number, which the system may give to the next descriptor; it
// must not be used or closed again.
void Close(MvNetHandle handle)
{
    if (handle != kMvNetInvalid)
        ::close(handle);
}

// Success does not reset the value, so it has meaning only right after a failed call.
int LastError() { return tLastError; }

// POSIX allows the two names to have different values, so both are tested.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace MvNet
