#pragma once

// What the two hand-held spectrophotometer plug-ins share ("eye-one pro 2" on the i1Pro
// SDK, "eye-one pro 3" on the i1Pro 3 SDK): the fixture base of both suites and the
// value-parameterised suite MvHandheldSuiteTest (MvHandheldSuite.cpp), which each test
// binary instantiates with its plug-in's MvHandheldPlugin.
#include <sstream>
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvMath/MvVector.h"
#include "MvPluginTest.h"

struct MvHandheldPlugin {
    // An SDK code that the plug-in raises with the error code and the SDK's error name.
    struct SdkError {
        int sdk;
        int code;
        const char* name;  // "" for a code without a name
    };

    const char* name;       // display name
    const char* library;    // the library the module manager lists
    const char* fn;         // the SDK's function prefix
    const char* errorFile;  // MvError's short form of the device's source name
    bool codeBeforeName;    // the i1Pro 2's messages put the SDK code before the name
    const char* sdkVersionLog;                // the line InitPlugin's log stream receives
    std::vector<const char*> hiddenSymbols;   // not exported by the library
    std::vector<SdkError> sdkErrors;          // read back through a failing GetOption
};

// The lines of a text, without a carriage return at their end.
inline std::vector<std::string> MvLinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class MvHandheldTest : public MvPluginTest {
protected:
    explicit MvHandheldTest(const MvHandheldPlugin& plugin) : MvPluginTest(plugin.name), mPlugin(plugin) {}

    std::string Fn(const char* name) const { return std::string(mPlugin.fn) + name; }
    // The message of an SDK failure with the code and the SDK's error name.
    std::string SdkMessage(int code, const std::string& name) const
    {
        return mPlugin.codeBeforeName ? std::to_string(code) + ": " + name : name;
    }
    // The SDK modes the calibration ran for, in order.
    std::vector<std::string> CalibratedModes() const
    {
        return MvPluginHarness::CalibratedModes(Fn("SetOption"), Fn("Calibrate"));
    }

    static MvVector Cmyk(double c) { return MvVector(4, MvColorType::CMYK, c, 100.0 - c, 0.0, 10.0); }
    // Collects count reference patches, then runs the scan.
    void Scan(int count)
    {
        for (int i = 0; i < count; ++i)
            mDevice->Measure(Cmyk(i));
        mDevice->Measure(MvVector());
    }

    const MvHandheldPlugin& mPlugin;
};

// The plug-in's library as the name of its instantiation's tests.
inline std::string MvHandheldParamName(const ::testing::TestParamInfo<const MvHandheldPlugin*>& info)
{
    return info.param->library;
}

class MvHandheldSuiteTest : public MvHandheldTest, public ::testing::WithParamInterface<const MvHandheldPlugin*> {
protected:
    MvHandheldSuiteTest() : MvHandheldTest(*GetParam()) {}
};
