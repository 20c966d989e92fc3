/*
 * Runs MvSocket over the loopback address against MvTechkonPeer, an in-process peer that can push
 * bytes, drop the connection, record requests and answer them from a script. A typical test opens
 * the socket to the peer's port, makes it non-blocking, and then either collects pushed bytes
 * through ReceiveBytes or sends and compares what the peer recorded. Between them the tests tell
 * apart the outcomes of a receive: bytes, nothing pending, and a closed connection. The last test
 * turns the view round and checks the peer's own request splitting and scripted answers.
 */
#include "MvDevices/MvNetraline/MvSocket.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvTechkonPeer.h"

namespace {

// A port on which nothing listens: the port of a peer that is gone.
std::string ClosedPort()
{
    auto peer = std::make_unique<MvTechkonPeer>();
    // The port has to be read while the peer still exists; the reset below then frees it before
    // the caller tries to connect.
    const std::string port = peer->PortText();
    peer.reset();
    return port;
}

// Receives until count bytes arrived or two seconds passed.
std::string ReceiveBytes(MvSocket& socket, size_t count, int* largestChunk = nullptr)
{
    std::string all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // On a timeout the bytes gathered so far are returned, so the caller's comparison fails
    // instead of the test hanging. The last chunk is appended whole, so the result can be longer
    // than count.
    while (all.size() < count && std::chrono::steady_clock::now() < end) {
        if (!socket.WaitReadable(100000))
            continue;
        MvString chunk;
        // Starting at -1 exposes a successful Receive that leaves the count unset, since no chunk
        // has that length.
        int n = -1;
        if (!socket.Receive(chunk, &n))
            continue;
        EXPECT_EQ(n, chunk.GetLength());
        if (largestChunk && n > *largestChunk)
            *largestChunk = n;
        // The explicit length keeps a zero byte from cutting the chunk short.
        all.append(chunk.c_str(), size_t(chunk.GetLength()));
    }
    return all;
}

TEST(MvSocket, OpenWithNothingListeningFailsAndLeavesTheSocketClosed)
{
    MvSocket socket;
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_FALSE(socket.Open("127.0.0.1", ClosedPort().c_str(), 0));
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_FALSE(socket.Send("BEGIN_MESSAGE\r\n"));
    // The old text shows that Receive empties its output even when it fails.
    MvString out = "old";
    EXPECT_FALSE(socket.Receive(out, nullptr));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(socket.WaitReadable(500));
    // The same call gave false just above, so the flag alone makes the difference.
    socket.SetFlags(kMvSocketAlwaysReadable, true);
    EXPECT_TRUE(socket.WaitReadable(500));  // without touching the closed socket
}

TEST(MvSocket, NonBlockingReceiveWithNothingPendingGivesFalse)
{
    MvTechkonPeer peer;
    MvSocket socket;
    ASSERT_TRUE(socket.Open("127.0.0.1", peer.PortText().c_str(), 0));
    EXPECT_TRUE(socket.IsConnected());
    // In blocking mode the Receive below would wait for data that the peer never sends.
    ASSERT_TRUE(socket.SetBlocking(false));
    MvString out = "old";
    int count = -1;
    EXPECT_FALSE(socket.WaitReadable(500));
    EXPECT_FALSE(socket.Receive(out, &count));
    EXPECT_TRUE(out.IsEmpty());
    socket.Close();
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_FALSE(socket.Send("x"));
}

TEST(MvSocket, LongTextsArriveInChunksOfAtMost4096Bytes)
{
    MvTechkonPeer peer;
    MvSocket socket;
    ASSERT_TRUE(socket.Open("127.0.0.1", peer.PortText().c_str(), 0));
    ASSERT_TRUE(socket.SetBlocking(false));
    const std::string exact(4096, 'a');
    ASSERT_TRUE(peer.Push(exact));
    // The pause gives all 4096 bytes time to arrive; a read that came too early could take only a
    // part, and largest would stay below 4096.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int largest = 0;
    EXPECT_EQ(ReceiveBytes(socket, exact.size(), &largest), exact);
    EXPECT_EQ(largest, 4096);  // delivered whole

    // At 4096 bytes a chunk, 10000 bytes need at least three receives, for example 4096 + 4096 +
    // 1808. Only the upper limit is checked afterwards, because TCP may deliver smaller pieces.
    std::string longer;
    for (int i = 0; i < 10000; ++i)
        longer += char('a' + i % 26);
    ASSERT_TRUE(peer.Push(longer));
    largest = 0;
    EXPECT_EQ(ReceiveBytes(socket, longer.size(), &largest), longer);
    EXPECT_LE(largest, kMvSocketChunkBytes);
}

TEST(MvSocket, SendDeliversEveryByteOnceAlsoWhenTheBufferFills)
{
    MvTechkonPeer peer;
    MvSocket socket;
    ASSERT_TRUE(socket.Open("127.0.0.1", peer.PortText().c_str(), 0));
    ASSERT_TRUE(socket.SetBlocking(false));
    // Far more than the socket buffers hold: the sends are partial and go on with the rest.
    std::string text;
    // The numbered lines add up to 2488890 bytes, and since each number differs, a lost, repeated
    // or misplaced part changes the text.
    for (int i = 0; i < 200000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(socket.Send(text.c_str()));
    // A successful Send means that the system took the bytes, not that the peer has read them,
    // hence the polling.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peer.ReceivedBytes().size() < text.size() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which run to
    // megabytes.
    EXPECT_TRUE(peer.ReceivedBytes() == text);
}

TEST(MvSocket, ClosedPeerIsAnEmptySuccessfulReceive)
{
    MvTechkonPeer peer;
    MvSocket socket;
    ASSERT_TRUE(socket.Open("127.0.0.1", peer.PortText().c_str(), 0));
    ASSERT_TRUE(peer.Push("x"));
    peer.DropClient();
    EXPECT_EQ(ReceiveBytes(socket, 1), "x");
    // The end of the connection also makes a socket readable, so this wait succeeds although no
    // byte is left.
    ASSERT_TRUE(socket.WaitReadable(1000000));
    MvString out = "old";
    int count = -1;
    // True with a count of 0 means the peer has closed; false, as in the non-blocking test above,
    // means nothing is pending yet.
    EXPECT_TRUE(socket.Receive(out, &count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(out.IsEmpty());
}

// The test peer itself: requests that arrive split, or several in one send, are recorded
// in order and each is answered once from the script.
TEST(MvTechkonPeer, ParsesRequestsSplitOrCoalesced)
{
    MvTechkonPeer peer;
    peer.Answer("GetProperty", "Observer", MvTechkonPeer::Message("GetProperty", "Observer", "O2"));
    // The peer fills {NAME} and {DATA} from the request, so the Illuminant request comes back with
    // D50. Disconnect has no scripted answer, which is why only two replies are expected below.
    peer.AnswerAll("SetProperty", MvTechkonPeer::Message("SetProperty", "{NAME}", "{DATA}"));
    MvSocket socket;
    ASSERT_TRUE(socket.Open("127.0.0.1", peer.PortText().c_str(), 0));
    const std::string first = MvTechkonPeer::Message("GetProperty", "Observer");
    const std::string second = MvTechkonPeer::Message("SetProperty", "Illuminant", "D50");
    const std::string third = MvTechkonPeer::Message("Disconnect", "");
    ASSERT_TRUE(socket.Send(first.substr(0, 30).c_str()));
    // The pause lets the first 30 bytes reach the peer on their own; the rest then arrives joined
    // to two complete requests.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(socket.Send((first.substr(30) + second + third).c_str()));
    const std::vector<MvTechkonPeer::Request> requests = peer.Requests(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].raw, first);
    EXPECT_EQ(requests[1].type, "SetProperty");
    EXPECT_EQ(requests[1].name, "Illuminant");
    EXPECT_EQ(requests[1].data, "D50");
    EXPECT_EQ(requests[2].type, "Disconnect");
    EXPECT_EQ(requests[2].name, "");
    const std::string replies =
        MvTechkonPeer::Message("GetProperty", "Observer", "O2") + MvTechkonPeer::Message("SetProperty", "Illuminant", "D50");
    EXPECT_EQ(ReceiveBytes(socket, replies.size()), replies);
}

}  // namespace
