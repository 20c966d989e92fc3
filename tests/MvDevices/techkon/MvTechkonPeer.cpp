#include "MvTechkonPeer.h"

#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kEnd = "END_MESSAGE";

// The lines of text split at CR LF, lone CR or lone LF.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string After(const std::string& line, const std::string& keyword)
{
    std::string value = line.substr(keyword.size());
    while (!value.empty() && value.front() == ' ')
        value.erase(value.begin());
    return value;
}

bool StartsWith(const std::string& line, const std::string& keyword) { return line.compare(0, keyword.size(), keyword) == 0; }

MvTechkonPeer::Request ParseRequest(const std::string& raw)
{
    MvTechkonPeer::Request request;
    request.raw = raw;
    bool inData = false;
    for (const std::string& line : Lines(raw)) {
        if (line == "BEGIN_DATA") {
            inData = true;
        } else if (line == "END_DATA") {
            inData = false;
        } else if (inData) {
            if (!request.data.empty())
                request.data += "\r\n";
            request.data += line;
        } else if (StartsWith(line, "TYPE:")) {
            request.type = After(line, "TYPE:");
        } else if (StartsWith(line, "NAME:")) {
            request.name = After(line, "NAME:");
        }
    }
    return request;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

MvTechkonPeer::MvTechkonPeer()
{
    mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;  // the system chooses
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(mListen, 4);
    socklen_t length = sizeof(address);
    getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { Run(); });
}

MvTechkonPeer::~MvTechkonPeer()
{
    mStop = true;
    mThread.join();
    close(mListen);
}

std::string MvTechkonPeer::Message(const std::string& type, const std::string& name, const std::string& data)
{
    std::string text = "BEGIN_MESSAGE\r\nTYPE: " + type + "\r\nNAME: " + name + "\r\nBEGIN_DATA\r\n";
    if (!data.empty())
        text += data + "\r\n";
    return text + "END_DATA\r\nEND_MESSAGE\r\n\r\n";
}

std::string MvTechkonPeer::ErrorMessage(const std::string& type, const std::string& name, const std::string& code,
    const std::string& description)
{
    return Message(type, name, "Error: " + code + "\r\nDescription: " + description);
}

std::string MvTechkonPeer::IncompleteMessage(const std::string& type, const std::string& name,
    const std::string& code, const std::string& description)
{
    return "BEGIN_MESSAGE\r\nTYPE: " + type + "\r\nNAME: " + name + "\r\nBEGIN_DATA\r\nError: " + code +
        "\r\nDescription: " + description + "\r\nEND_MESSAGE\r\n\r\n";
}

void MvTechkonPeer::Answer(const std::string& type, const std::string& name, const std::string& text)
{
    Answer(type, name, Reply{{text}, 0});
}

void MvTechkonPeer::Answer(const std::string& type, const std::string& name, const Reply& reply)
{
    std::lock_guard<std::mutex> lock(mLock);
    mReplies[{type, name}] = reply;
}

void MvTechkonPeer::AnswerOnce(const std::string& type, const std::string& name, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mLock);
    mOnceReplies[{type, name}].push_back(Reply{{text}, 0});
}

void MvTechkonPeer::AnswerAll(const std::string& type, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mLock);
    mTypeReplies[type] = Reply{{text}, 0};
}

void MvTechkonPeer::ClearScript()
{
    std::lock_guard<std::mutex> lock(mLock);
    mReplies.clear();
    mOnceReplies.clear();
    mTypeReplies.clear();
}

bool MvTechkonPeer::Push(const std::string& text)
{
    int client = -1;
    {
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait_for(lock, std::chrono::seconds(1), [this] { return mClient >= 0; });
        client = mClient;
    }
    return client >= 0 && SendAll(client, text);
}

std::vector<MvTechkonPeer::Request> MvTechkonPeer::Requests(size_t atLeast)
{
    std::unique_lock<std::mutex> lock(mLock);
    mChanged.wait_for(lock, std::chrono::seconds(2), [&] { return mRequests.size() >= atLeast; });
    return mRequests;
}

std::string MvTechkonPeer::ReceivedBytes()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mReceived;
}

void MvTechkonPeer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mLock);
    mRequests.clear();
    mReceived.clear();
}

void MvTechkonPeer::DropClient()
{
    std::unique_lock<std::mutex> lock(mLock);
    mDropClient = true;
    mChanged.wait_for(lock, std::chrono::seconds(2), [this] { return mClient < 0; });
}

bool MvTechkonPeer::SendAll(int client, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mSendLock);
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

void MvTechkonPeer::Run()
{
    while (!mStop) {
        pollfd entry{mListen, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0)
            continue;
        const int client = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ++mConnections;
        const int on = 1;  // replies and events go out at once, as the service's would
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        {
            std::lock_guard<std::mutex> lock(mLock);
            mClient = client;
            mDropClient = false;
        }
        mChanged.notify_all();
        Serve(client);
        {
            std::lock_guard<std::mutex> lock(mLock);
            mClient = -1;
        }
        {
            std::lock_guard<std::mutex> lock(mSendLock);
            close(client);
        }
        mChanged.notify_all();
    }
}

void MvTechkonPeer::Serve(int client)
{
    std::string buffer;
    size_t searched = 0;
    while (!mStop) {
        {
            std::lock_guard<std::mutex> lock(mLock);
            if (mDropClient)
                return;
        }
        pollfd entry{client, POLLIN, 0};
        if (poll(&entry, 1, 10) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = recv(client, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;  // the client closed
        {
            std::lock_guard<std::mutex> lock(mLock);
            mReceived.append(chunk, size_t(n));
        }
        buffer.append(chunk, size_t(n));
        HandleInput(client, buffer, searched);
    }
}

void MvTechkonPeer::HandleInput(int client, std::string& buffer, size_t& searched)
{
    for (;;) {
        size_t start = 0;
        while (start < buffer.size() && (buffer[start] == '\r' || buffer[start] == '\n'))
            ++start;
        buffer.erase(0, start);
        searched = searched > start ? searched - start : 0;
        const size_t end = buffer.find(kEnd, searched);
        if (end == std::string::npos) {
            // Bytes searched stay searched: a long request costs linear time.
            const size_t keep = std::strlen(kEnd);
            searched = buffer.size() > keep ? buffer.size() - keep : 0;
            return;
        }
        size_t stop = buffer.find('\n', end);
        if (stop == std::string::npos) {
            searched = end;
            return;  // the END_MESSAGE line goes on
        }
        ++stop;
        if (buffer.compare(stop, 2, "\r\n") == 0)
            stop += 2;
        const Request request = ParseRequest(buffer.substr(0, stop));
        buffer.erase(0, stop);
        searched = 0;
        {
            std::lock_guard<std::mutex> lock(mLock);
            mRequests.push_back(request);
        }
        mChanged.notify_all();
        Respond(client, request);
    }
}

void MvTechkonPeer::Respond(int client, const Request& request)
{
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(mLock);
        const std::pair<std::string, std::string> key{request.type, request.name};
        auto once = mOnceReplies.find(key);
        if (once != mOnceReplies.end() && !once->second.empty()) {
            reply = once->second.front();
            once->second.pop_front();
        } else if (auto lasting = mReplies.find(key); lasting != mReplies.end()) {
            reply = lasting->second;
        } else if (auto all = mTypeReplies.find(request.type); all != mTypeReplies.end()) {
            reply = all->second;
        } else {
            return;
        }
    }
    for (size_t i = 0; i < reply.parts.size(); ++i) {
        if (i > 0 && reply.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
        std::string text = reply.parts[i];
        ReplaceAll(text, "{NAME}", request.name);
        ReplaceAll(text, "{DATA}", request.data);
        if (!SendAll(client, text))
            return;
    }
}
