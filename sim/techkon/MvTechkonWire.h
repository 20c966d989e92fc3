#pragma once

// The text protocol of the Techkon device service as its simulations speak it: message
// texts, the framing of a byte stream into requests, and loopback sockets. The simulated
// service (MvTechkonService) and the tests' scripted peer are built on it; its parser is
// its own, independent of the plug-in's.
#include <string>
#include <vector>

struct MvTechkonRequest {
    std::string type;
    std::string name;
    std::string data;  // data lines joined by CR LF
    std::string raw;   // the exact bytes, BEGIN_MESSAGE to the empty line after END_MESSAGE
};

// The protocol text of one message; data lines are joined by CR LF.
std::string MvTechkonMessageText(const std::string& type, const std::string& name, const std::string& data = "");

// The lines of text split at CR LF, lone CR or lone LF.
std::vector<std::string> MvTechkonLines(const std::string& text);

// Collects the bytes of one connection and takes whole requests out of them, however
// they arrive: split over reads or several in one.
class MvTechkonFramer {
public:
    void Append(const char* bytes, size_t count) { mBuffer.append(bytes, count); }
    // The next whole request; false while none is complete.
    bool Next(MvTechkonRequest& request);

private:
    std::string mBuffer;
    size_t mSearched = 0;  // bytes already searched for END_MESSAGE: a long request costs linear time
};

// A listening TCP socket on 127.0.0.1 (port 0: the system chooses); -1 on failure.
int MvTechkonListen(int port);
// The port a socket is bound to.
int MvTechkonPortOf(int socket);
// A client socket connected to 127.0.0.1:port, replies sent without delay; -1 on failure.
int MvTechkonConnect(int port);
// Sends all of text; false when the connection failed.
bool MvTechkonSendAll(int socket, const std::string& text);

// The service's port for the plug-in and its helpers: MV_TECHKON_PORT when set, else 20102.
int MvTechkonServicePort();
// Whether a service listens on 127.0.0.1:port: a connection made and closed at once.
bool MvTechkonServiceAnswers(int port);

// The simulation's hook for the sample under the head. The host that knows what the
// operator measures hands the service the reflectance spectra (kit layout, 36 values from
// 380 nm in 10 nm steps, 0 to 1) in the order the instrument meets them; the service then
// measures them as its instrument does and tells its instrument client by the
// measurement event ("Measurement"/"SpotMeasurement" for one, a scan for several). Sent
// as "SendMessage" "SimulatedSamples", one spectrum a data line; no spectra: the service's
// own deterministic samples, one spot. True once the service confirmed the event was sent.
bool MvTechkonHandSamples(int port, const std::vector<std::vector<float>>& spectra);
