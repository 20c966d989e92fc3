/*
 * Plays the server side of a TCP message protocol with scripted replies, in one background thread.
 * The thread serves one client at a time, cuts the received bytes into messages, records each and
 * sends the reply the script holds for its type and name. Tests call in from their own thread, so
 * mLock guards the script, the records and the client handle, while mSendLock keeps whole sends
 * from mixing. mChanged wakes waiting tests when a client comes or goes or a request is recorded.
 */
#include "MvTechkonPeer.h"

#include <chrono>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // placeholder is not expanded again and the loop ends. from must not be empty, since an empty
    // text is found at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

MvTechkonPeer::MvTechkonPeer()
{
    mListen = MvTechkonListen(0);  // the system chooses the port
    mPort = MvTechkonPortOf(mListen);
    // Started last, because Run polls mListen at once.
    mThread = std::thread([this] { Run(); });
}

MvTechkonPeer::~MvTechkonPeer()
{
    // Both loops poll with short timeouts, 20 ms for accepting and 10 ms for serving, so they
    // notice the flag soon. The listening socket is closed only after the join, as the thread uses
    // it until then.
    mStop = true;
    mThread.join();
    close(mListen);
}

std::string MvTechkonPeer::Message(const std::string& type, const std::string& name, const std::string& data)
{
    return MvTechkonMessageText(type, name, data);
}

std::string MvTechkonPeer::ErrorMessage(const std::string& type, const std::string& name, const std::string& code,
    const std::string& description)
{
    return Message(type, name, "Error: " + code + "\r\nDescription: " + description);
}

std::string MvTechkonPeer::IncompleteMessage(const std::string& type, const std::string& name,
    const std::string& code, const std::string& description)
{
    // Written out by hand because the data block is left open: END_MESSAGE follows the description
    // directly.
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
        // A test may push before the thread has accepted the connection, hence the wait of up to a
        // second. The send itself happens after mLock is released, so a slow client does not hold
        // up the records.
        mChanged.wait_for(lock, std::chrono::seconds(1), [this] { return mClient >= 0; });
        client = mClient;
    }
    return client >= 0 && SendAll(client, text);
}

std::vector<MvTechkonPeer::Request> MvTechkonPeer::Requests(size_t atLeast)
{
    std::unique_lock<std::mutex> lock(mLock);
    // After two seconds this returns whatever has arrived, so the caller has to check the size.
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
    // The serving loop sees the flag within about 10 ms and returns to Run, which clears mClient.
    // With nobody connected the wait ends at once.
    mDropClient = true;
    mChanged.wait_for(lock, std::chrono::seconds(2), [this] { return mClient < 0; });
}

bool MvTechkonPeer::SendAll(int client, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mSendLock);
    return MvTechkonSendAll(client, text);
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
            // Clearing the flag here keeps a drop requested while nobody was connected from
            // hitting this new client.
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
            // Taking the send lock lets a send in progress finish before the socket closes.
            // mClient was cleared first, so a later Push no longer picks up this handle.
            std::lock_guard<std::mutex> lock(mSendLock);
            close(client);
        }
        mChanged.notify_all();
    }
}

void MvTechkonPeer::Serve(int client)
{
    MvTechkonFramer framer;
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
        framer.Append(chunk, size_t(n));
        // One recv may bring several messages or only part of one. The framer lives outside the
        // loop and so carries an unfinished message over to the next chunk.
        for (Request request; framer.Next(request);) {
            {
                std::lock_guard<std::mutex> lock(mLock);
                // Recorded before the reply goes out, so a test that has seen the answer also
                // finds the request.
                mRequests.push_back(request);
            }
            mChanged.notify_all();
            Respond(client, request);
        }
    }
}

void MvTechkonPeer::Respond(int client, const Request& request)
{
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(mLock);
        const std::pair<std::string, std::string> key{request.type, request.name};
        auto once = mOnceReplies.find(key);
        // One-time replies come first, in the order they were added, then the lasting reply for
        // type and name, then the one for the type alone. With AnswerOnce A and Answer B, the
        // first request gets A and later ones B. A request without a match is recorded but not
        // answered.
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
    // The pause falls between parts only: three parts with 50 ms take two pauses, 100 ms. The
    // reply is a copy, so mLock is free meanwhile.
    for (size_t i = 0; i < reply.parts.size(); ++i) {
        if (i > 0 && reply.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
        std::string text = reply.parts[i];
        // Placeholders are filled in part by part, so one split across two parts stays as it is.
        ReplaceAll(text, "{NAME}", request.name);
        ReplaceAll(text, "{DATA}", request.data);
        if (!SendAll(client, text))
            return;
    }
}
