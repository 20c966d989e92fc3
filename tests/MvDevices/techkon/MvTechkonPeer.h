#pragma once

// A stand-in for the Techkon device service: a thread of the test process that listens
// on 127.0.0.1 at a port the system chooses, takes one client connection at a time,
// records every request in arrival order and answers from a script.
//
//     MvTechkonPeer peer;                         // listening at once
//     setenv("MV_TECHKON_PORT", peer.PortText().c_str(), 1);
//     peer.Answer("Init", "Init", MvTechkonPeer::Message("Init", "Init", "OK"));
//     peer.AnswerAll("SetProperty", MvTechkonPeer::Message("SetProperty", "{NAME}", "{DATA}"));
//     device->Open();
//     peer.Push(MvTechkonPeer::Message("SendMessage", "Measurement", "Sample"));
//     EXPECT_EQ(peer.Requests()[0].type, "Init");
//
// Scripts: a reply is keyed by the request's (TYPE, NAME). Answer sets the lasting reply
// of a key; AnswerOnce queues replies that are used, in order, before it. AnswerAll is the
// reply of a type for names without an entry of their own. "{NAME}" and "{DATA}" in a
// reply become the request's name and data. A reply made of several parts goes out as one
// send per part with pause milliseconds between them; several messages in one part go
// out in one send. A request without any reply gets none. Push sends a text to the
// connected client at once, as the service's unsolicited events.
//
// Requests are parsed however they arrive, split over reads or several in one, by the
// simulated service's protocol core (sim/techkon), independent of the plug-in's parser.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MvTechkonWire.h"

class MvTechkonPeer {
public:
    using Request = MvTechkonRequest;
    struct Reply {
        std::vector<std::string> parts;
        int pauseMs = 0;
    };

    MvTechkonPeer();
    ~MvTechkonPeer();
    MvTechkonPeer(const MvTechkonPeer&) = delete;
    MvTechkonPeer& operator=(const MvTechkonPeer&) = delete;

    int Port() const { return mPort; }
    std::string PortText() const { return std::to_string(mPort); }

    // The protocol text of one message; data lines are joined by CR LF.
    static std::string Message(const std::string& type, const std::string& name, const std::string& data = "");
    // A message whose data carries "Error:" and "Description:" lines.
    static std::string ErrorMessage(const std::string& type, const std::string& name, const std::string& code,
        const std::string& description);
    // A message that ends without its END_DATA line.
    static std::string IncompleteMessage(const std::string& type, const std::string& name, const std::string& code,
        const std::string& description);

    void Answer(const std::string& type, const std::string& name, const std::string& text);
    void Answer(const std::string& type, const std::string& name, const Reply& reply);
    void AnswerOnce(const std::string& type, const std::string& name, const std::string& text);
    void AnswerAll(const std::string& type, const std::string& text);
    // Drops every script entry.
    void ClearScript();

    // Sends text to the client now; false when none is connected (waits up to a second for
    // one to be accepted).
    bool Push(const std::string& text);

    // The requests so far, waiting up to two seconds until at least atLeast arrived.
    std::vector<Request> Requests(size_t atLeast = 0);
    // Every byte the clients sent, in order.
    std::string ReceivedBytes();
    void ClearRequests();
    // Connections accepted so far.
    int Connections() const { return mConnections.load(); }
    // Closes the client connection (the service going away); the peer accepts the next.
    void DropClient();

private:
    void Run();
    void Serve(int client);
    void Respond(int client, const Request& request);
    bool SendAll(int client, const std::string& text);

    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    std::thread mThread;

    std::mutex mLock;  // everything below
    std::condition_variable mChanged;
    int mClient = -1;
    bool mDropClient = false;
    std::map<std::pair<std::string, std::string>, Reply> mReplies;
    std::map<std::pair<std::string, std::string>, std::deque<Reply>> mOnceReplies;
    std::map<std::string, Reply> mTypeReplies;
    std::vector<Request> mRequests;
    std::string mReceived;
    std::mutex mSendLock;  // one send at a time on the client socket
};
