#pragma once

// The fixture of the Netraline suites: a Techkon test peer listening on its own port,
// which the plug-in is pointed at, and a host with the plug-in loaded from its folder.
#include <cstdlib>
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvNetraline/MvNetraline.h"
#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvSimKit.h"
#include "MvTechkonPeer.h"
#include "MvTechkonScripts.h"
#include "MvTestSupport.h"

inline constexpr const char* kSpectroDens = "TECHKON SpectroDens";
inline constexpr const char* kSpectroJet = "TECHKON SpectroJet";
inline constexpr const char* kErrorFile = "Netraline";  // MvError's short form of "Source/MvDevices/MvNetraline"

class MvNetralineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MvSimKit::Reset();
        mHost.ClearLog();
        setenv(kMvTechkonPortVariable, mPeer.PortText().c_str(), 1);
    }

    MvMeasDevice* Make(const char* name)
    {
        mDevice = mHost.Create(name);
        return mDevice;
    }
    // An open SpectroDens or SpectroJet whose conversation so far is forgotten.
    MvMeasDevice* OpenSpectroDens(const MvSpectroDensScript& script = {})
    {
        MvScriptSpectroDens(mPeer, script);
        Make(kSpectroDens)->Open();
        Forget();
        return mDevice;
    }
    MvMeasDevice* OpenSpectroJet(const MvSpectroJetScript& script = {})
    {
        MvScriptSpectroJet(mPeer, script);
        Make(kSpectroJet)->Open();
        Forget();
        return mDevice;
    }
    void Forget()
    {
        mPeer.Requests(0);
        mPeer.ClearRequests();
    }

    // The requests the peer received as "Type|Name|Data", waiting for at least atLeast.
    std::vector<std::string> Conversation(size_t atLeast = 0)
    {
        std::vector<std::string> lines;
        for (const MvTechkonPeer::Request& r : mPeer.Requests(atLeast))
            lines.push_back(r.type + "|" + r.name + "|" + r.data);
        return lines;
    }
    void ExpectConversation(const std::vector<std::string>& expected)
    {
        EXPECT_EQ(Conversation(expected.size()), expected);
    }

    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    // The event the service pushes, then the host's "Button" poll.
    std::string PushAndPoll(const std::string& event)
    {
        EXPECT_TRUE(mPeer.Push(event));
        return Info("Button");
    }
    MvVector Read() { return MvPluginHarness::Read(mDevice); }
    std::vector<MvVector> ReadAll(int limit = 10000) { return MvPluginHarness::ReadAll(mDevice, limit); }

    // The reading holds the sample values of patch at 400 to 700 nm.
    static void ExpectPatch(const MvVector& reading, int patch)
    {
        ASSERT_EQ(reading.GetDim(), 36);
        EXPECT_EQ(reading.GetColorType(), int(MvColorType::Reflectance));
        const std::vector<double> values = MvTechkonSampleValues(patch);
        for (int i = 0; i < 31; ++i)
            EXPECT_NEAR(reading[i + 2], values[size_t(i)], 1e-9) << "patch " << patch << ", channel " << i + 2;
    }

    MvEnvScope mEnv{kMvTechkonPortVariable};
    MvTechkonPeer mPeer;
    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};
