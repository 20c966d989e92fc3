#pragma once

// Conversations of the Techkon device service for the test peer: what the service answers
// a SpectroDens or a SpectroJet client, chosen per test through the options.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MvTechkonPeer.h"

// 31 reflectance factors from 400 to 700 nm, different for each patch; a leading field
// ahead of them when asked (the colorimetric value names carry one).
inline std::vector<double> MvTechkonSampleValues(int patch)
{
    std::vector<double> values;
    for (int i = 0; i < 31; ++i)
        values.push_back(0.05 + 0.02 * i + 0.001 * patch);
    return values;
}

inline std::string MvTechkonValueLine(int patch, bool leadingField)
{
    std::string line = leadingField ? std::to_string(patch + 1) : "";
    for (double value : MvTechkonSampleValues(patch)) {
        if (!line.empty())
            line += '\t';
        char text[32];
        std::snprintf(text, sizeof(text), "%.4f", value);
        line += text;
    }
    return line;
}

// Lines for patches first .. first + count - 1, joined by CR LF.
inline std::string MvTechkonValueLines(int first, int count, bool leadingField)
{
    std::string data;
    for (int i = 0; i < count; ++i)
        data += (i ? "\r\n" : "") + MvTechkonValueLine(first + i, leadingField);
    return data;
}

struct MvSpectroDensScript {
    bool connects = true;  // the connection event says "TRUE"
    std::string hardwareVersion = "3";  // 3 and above: class 2, conditions M0 to M3
    std::string deviceType = "SpectroDens_Premium";
    std::string serialNumber = "SD-104711";
    std::string polarizationFilter = "OFF";
    std::string illuminant = "D65";
    std::string whiteReference = "Paper";
    bool calibrationFails = false;
};

// Greeting, connection, property queries and changes (echoed), calibration and values:
// one spot ("SampleRemission") and a scan of three patches ("ScanSampleRemission").
inline void MvScriptSpectroDens(MvTechkonPeer& peer, const MvSpectroDensScript& s = {})
{
    using P = MvTechkonPeer;
    peer.ClearScript();
    peer.Answer("Init", "Init", P::Message("Init", "Init", "OK"));
    peer.Answer("Connect", "Connect", P::Message("SendMessage", "ConnectionState", s.connects ? "True" : "False"));
    peer.Answer("Disconnect", "", P::Message("Disconnect", "", "OK"));
    const std::pair<const char*, std::string> properties[] = {
        {"HardwareVersion", s.hardwareVersion}, {"DeviceType", s.deviceType}, {"SerialNumber", s.serialNumber},
        {"FirmwareVersion", "2.1.0"}, {"Illuminant", s.illuminant}, {"Observer", "O2"},
        {"PolarizationFilter", s.polarizationFilter}, {"WhiteReference", s.whiteReference},
        {"DensityFilter", "Status E"}, {"MeasurementCondition", "M1"},
    };
    for (const auto& [name, value] : properties)
        peer.Answer("GetProperty", name, P::Message("GetProperty", name, value));
    peer.AnswerAll("SetProperty", P::Message("SetProperty", "{NAME}", "{DATA}"));
    peer.Answer("SendMessage", "StartCalibration",
        P::Message("SendMessage", "StartCalibration") +
            (s.calibrationFails ? P::Message("SendMessage", "CalibrationError", "White tile dirty")
                                : P::Message("SendMessage", "CalibrationAbsolute", "OK")));
    peer.Answer("GetValues", "SampleRemission", P::Message("GetValues", "SampleRemission", MvTechkonValueLine(0, false)));
    peer.Answer("GetValues", "ScanSampleRemission",
        P::Message("GetValues", "ScanSampleRemission", MvTechkonValueLines(10, 3, false)));
    peer.Answer("GetValues", "ReferenceRemission",
        P::Message("GetValues", "ReferenceRemission", MvTechkonValueLine(5, false)));
}

struct MvSpectroJetScript {
    bool connects = true;
    std::string generation = "2";  // the generation event's data; empty: no event
    std::string serialNumber = "SJ-2208";
    std::string polarizationFilter = "1";
    std::string densityPolarizationFilter = "1";
    std::string illuminant = "D65";
    int scanPatches = 4;
};

// Greeting, connection, the generation as an event in the reply of its query, property
// queries and changes (echoed), calibration and values: a spot and a scan.
inline void MvScriptSpectroJet(MvTechkonPeer& peer, const MvSpectroJetScript& s = {})
{
    using P = MvTechkonPeer;
    peer.ClearScript();
    peer.Answer("Init", "Init", P::Message("Init", "Init", "OK"));
    peer.Answer("Connect", "Connect", P::Message("Connect", "Connect", s.connects ? "TRUE" : "FALSE"));
    peer.Answer("Disconnect", "", P::Message("Disconnect", "", "OK"));
    peer.Answer("GetProperty", "SpectroJetGeneration",
        P::Message("GetProperty", "SpectroJetGeneration") +
            (s.generation.empty() ? "" : P::Message("SendMessage", "SpectroJetGeneration", s.generation)));
    const std::pair<const char*, std::string> properties[] = {
        {"SerialNumber", s.serialNumber}, {"FirmwareDate", "2021-03-04"}, {"FirmwareVersion", "1.07"},
        {"ColorimetricIlluminant", s.illuminant}, {"ColorimetricObserver", "O10"},
        {"ColorimetricPolarizationFilter", s.polarizationFilter}, {"ColorimetricWhiteReference", "Absolute"},
        {"DensityFilter", "Status T"}, {"DensityPolarizationFilter", s.densityPolarizationFilter},
        {"DensityWhiteReference", "Paper"}, {"MeasuredPatchWidth", "6.2"}, {"PatchWidth", "6"},
        {"ScanLength", "240"}, {"ScanParameters", "Fast"}, {"Position", "12"}, {"PositionRelative", "3"},
        {"RemoveScanBoundaries", "True"}, {"MeasurementCondition", "M2"},
    };
    for (const auto& [name, value] : properties)
        peer.Answer("GetProperty", name, P::Message("GetProperty", name, value));
    // The filter query tells both filters.
    peer.Answer("GetProperty", "ColorimetricPolarizationFilter",
        P::Message("GetProperty", "ColorimetricPolarizationFilter", s.polarizationFilter) +
            P::Message("GetProperty", "DensityPolarizationFilter", s.densityPolarizationFilter));
    peer.AnswerAll("SetProperty", P::Message("SetProperty", "{NAME}", "{DATA}"));
    peer.Answer("SendMessage", "AbsWhiteCalibration",
        P::Message("SendMessage", "AbsWhiteCalibration") + P::Message("SetProperty", "AbsWhiteCalibration", "OK"));
    peer.Answer("GetValues", "SpotRemissionColorimetric",
        P::Message("GetValues", "SpotRemissionColorimetric", MvTechkonValueLine(0, true)));
    peer.Answer("GetValues", "ScanRemissionColorimetric",
        P::Message("GetValues", "ScanRemissionColorimetric", MvTechkonValueLines(20, s.scanPatches, true)));
}
