/*
 * Turns messages into text and a stream of bytes back into requests, and wraps the loopback
 * sockets both travel on. Received bytes pile up in a framer; its Next cuts off one whole message,
 * whose lines are then sorted into type, name and data. Handing over samples uses the whole path:
 * build the text, connect, send, then feed the framer until the reply is whole. The framer's
 * buffer holds one stream, so each connection needs its own.
 */
#include "MvTechkonWire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kEnd = "END_MESSAGE";
constexpr int kDefaultPort = 20102;
constexpr int kHandTimeoutMs = 5000;

std::string After(const std::string& line, const std::string& keyword)
{
    std::string value = line.substr(keyword.size());
    while (!value.empty() && value.front() == ' ')
        value.erase(value.begin());
    return value;
}

bool StartsWith(const std::string& line, const std::string& keyword) { return line.compare(0, keyword.size(), keyword) == 0; }

MvTechkonRequest ParseRequest(const std::string& raw)
{
    MvTechkonRequest request;
    request.raw = raw;
    bool inData = false;
    for (const std::string& line : MvTechkonLines(raw)) {
        if (line == "BEGIN_DATA") {
            inData = true;
        } else if (line == "END_DATA") {
            inData = false;
        } else if (inData) {
            // Inside the data block a line such as "NAME: x" stays data, as this branch comes
            // before the keywords. The separator needs text before it, so empty lines at the start
            // of the data leave no trace.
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

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

std::string MvTechkonMessageText(const std::string& type, const std::string& name, const std::string& data)
{
    std::string text = "BEGIN_MESSAGE\r\nTYPE: " + type + "\r\nNAME: " + name + "\r\nBEGIN_DATA\r\n";
    if (!data.empty())
        text += data + "\r\n";
    return text + "END_DATA\r\nEND_MESSAGE\r\n\r\n";
}

std::vector<std::string> MvTechkonLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF ends one line, not two: "a\r\n\r\nb" gives "a", "" and "b".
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

bool MvTechkonFramer::Next(MvTechkonRequest& request)
{
    size_t start = 0;
    while (start < mBuffer.size() && (mBuffer[start] == '\r' || mBuffer[start] == '\n'))
        ++start;
    mBuffer.erase(0, start);
    mSearched = mSearched > start ? mSearched - start : 0;
    const size_t end = mBuffer.find(kEnd, mSearched);
    if (end == std::string::npos) {
        // The marker may be split over two reads, so as many bytes as it is long, 11, are searched
        // again: after 100 bytes without it the next search starts at 89.
        const size_t keep = std::strlen(kEnd);
        mSearched = mBuffer.size() > keep ? mBuffer.size() - keep : 0;
        return false;
    }
    size_t stop = mBuffer.find('\n', end);
    if (stop == std::string::npos) {
        mSearched = end;
        return false;  // the END_MESSAGE line goes on
    }
    ++stop;
    // compare accepts stop at the end of the buffer and then finds no match. An empty line that
    // arrives later is dropped by the skip at the start of the next call.
    if (mBuffer.compare(stop, 2, "\r\n") == 0)
        stop += 2;
    request = ParseRequest(mBuffer.substr(0, stop));
    mBuffer.erase(0, stop);
    mSearched = 0;
    return true;
}

int MvTechkonListen(int port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    const int on = 1;
    // Without this, binding the same port soon after a restart can fail while old connections
    // linger in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address = Loopback(port);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 8) != 0) {
        close(listener);
        return -1;
    }
    return listener;
}

int MvTechkonPortOf(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

int MvTechkonConnect(int port)
{
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return -1;
    sockaddr_in address = Loopback(port);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(client);
        return -1;
    }
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return client;
}

bool MvTechkonSendAll(int socket, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        // send may take part of the text, so the loop goes on from what was sent. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of SIGPIPE, which would end the process
        // by default.
        const ssize_t n = send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

int MvTechkonServicePort()
{
    const char* text = std::getenv("MV_TECHKON_PORT");
    // An unset variable, text without a leading number and values outside 1 to 65535 end in the
    // default: "abc" gives 0, "70000" is too high.
    const int port = text ? std::atoi(text) : 0;
    return port > 0 && port < 65536 ? port : kDefaultPort;
}

bool MvTechkonServiceAnswers(int port)
{
    // The system completes connections from the listen queue, so success shows a listener, not
    // that it serves requests yet.
    const int client = MvTechkonConnect(port);
    if (client < 0)
        return false;
    close(client);
    return true;
}

bool MvTechkonHandSamples(int port, const std::vector<std::vector<float>>& spectra)
{
    std::string data;
    for (const std::vector<float>& spectrum : spectra) {
        if (!data.empty())
            data += "\r\n";
        for (size_t k = 0; k < spectrum.size(); ++k) {
            char value[32];
            std::snprintf(value, sizeof(value), k ? "\t%.6g" : "%.6g", double(spectrum[k]));
            data += value;
        }
    }
    const int client = MvTechkonConnect(port);
    if (client < 0)
        return false;
    bool answered = false;
    MvTechkonRequest reply;
    if (MvTechkonSendAll(client, MvTechkonMessageText("SendMessage", "SimulatedSamples", data))) {
        MvTechkonFramer framer;
        char chunk[4096];
        pollfd entry{client, POLLIN, 0};
        // The timeout holds for each wait, not for the whole reply: a chunk that arrives starts a
        // new 5000 ms. The first whole message decides the result.
        while (!answered && poll(&entry, 1, kHandTimeoutMs) > 0) {
            const ssize_t n = recv(client, chunk, sizeof(chunk), 0);
            if (n <= 0)
                break;
            framer.Append(chunk, size_t(n));
            answered = framer.Next(reply);
        }
    }
    close(client);
    return answered && reply.name == "SimulatedSamples" && reply.data == "OK";
}
