// "eye-one iO" (the i1iO 2 table on the i1Pro 2 head) through the shared table suite.
#include "../MvTableSuite.h"
#include "MvSimI1Pro.h"

// Runs the shared table suite with the i1iO's traits and adds one test for the device name,
// options and log line.
const MvTableTraits kTable{"eye-one iO", "i1iO", "i1Pro", "I1T_", "I1_", "Tabulor", false,
    &MvSimI1Pro::GeneratedSpectrum};

TEST_F(MvTableTest, TabulorIdentityAndTableOptions)
{
    MakeOpen();
    EXPECT_EQ(Info("DeviceName"), "X-Rite i1iO/i1Pro Rev. E");
    const std::string options = Info("DeviceOptions", nullptr, 16384);
    EXPECT_NE(options.find("I1T_SerialNumber = T100200"), std::string::npos);
    EXPECT_NE(options.find("I1T_FirmwareVersion = 1.4.0"), std::string::npos);
    // With the type key emptied, the name loses its middle part and keeps only its first word and
    // revision.
    SetHeadOption("DeviceTypeKey", "");
    EXPECT_EQ(Info("DeviceName"), "X-Rite Rev. E");
    MvPluginHarness::Read(mDevice);
    EXPECT_TRUE(mHost.HasLogLine("MvTabulor::GetData"));
}
