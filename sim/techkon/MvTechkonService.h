#pragma once

// The simulated Techkon device service: a program of its own (bin/MvTechkonService) that
// listens on 127.0.0.1, speaks the service's text protocol to the Netraline plug-in and
// drives a simulated SpectroDens or SpectroJet. One client at a time is the instrument's
// (the one that sent "Connect"); every client may hand samples (MvTechkonHandSamples).
//
// Readings come from the simulation kit in this process: the samples handed over are
// given to the kit (SetSamples) and read back as the instrument sees them (ReadSample,
// 31 values from 400 nm, with the instrument's own deviation). Without a hand-over the
// service measures its own deterministic samples, a different one each time. A reading
// follows the measuring light and filter the instrument is set to (its illuminant,
// polarisation filter and measurement condition) as the plug-in sets them.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "MvTechkonWire.h"

class MvTechkonService {
public:
    // Listens at once on 127.0.0.1:port (0: the system chooses); Listening() says whether it could.
    explicit MvTechkonService(int port);
    ~MvTechkonService();
    MvTechkonService(const MvTechkonService&) = delete;
    MvTechkonService& operator=(const MvTechkonService&) = delete;

    bool Listening() const { return mListen >= 0; }
    int Port() const { return mPort; }

    // Serves the clients until stop is set, from another thread or a signal handler (the
    // flag is lock-free, so a handler may set it; a signal also ends the wait at once).
    void Run(const std::atomic<bool>& stop);

private:
    struct Connection {
        int socket;
        MvTechkonFramer framer;
    };

    void Accept();
    // False when the client closed or failed.
    bool Serve(Connection& connection);
    void Drop(int client);
    // The texts that answer one request of a client, in order; a hand-over of samples also
    // sends the measurement event to the instrument's client.
    std::vector<std::string> Answer(int client, const MvTechkonRequest& request);
    std::string Connect(int client, const std::string& instrument);
    std::string Property(const std::string& type, const std::string& name, const std::string& data);
    std::string Values(const std::string& name) const;
    std::string Measure(const std::string& data);

    int mListen = -1;
    int mPort = 0;
    std::vector<Connection> mConnections;
    int mInstrumentClient = -1;
    std::string mInstrument;  // "SpectroDens", "SpectroJet" or empty
    std::map<std::string, std::string> mProperties;
    std::vector<std::vector<float>> mReadings;  // the last measurement, 31 values from 400 nm a patch
    int mOwnSamples = 0;
};
