// "eye-one iO 3" (the i1iO 3 table on the i1Pro 3 head) through the shared table suite.
#include "../MvTableSuite.h"
#include "MvSimI1Pro3.h"

const MvTableTraits kTable{"eye-one iO 3", "i1iO3", "i1Pro3", "I1PRO3T_", "I1PRO3_", "Tabulex", true,
    &MvSimI1Pro3::GeneratedSpectrum};

TEST_F(MvTableTest, TabulexIdentityAndHeads)
{
    MakeOpen();
    EXPECT_EQ(Info("Instrumentation").rfind("X-Rite i1Pro3(SA) Rev. A", 0), 0u);  // the head's
    EXPECT_EQ(Info("DeviceOptions", nullptr, 16384).find("I1PRO3T_"), std::string::npos);
    // Modes to calibrate follow the head: the M3 head scans in the M3 mode.
    mDevice->Close();
    SetHeadOption("DeviceHeadSensorKey", "M3 Polarized");
    mDevice->Open();
    Teach("3;4;1.0;0;0");
    Scan(12);
    EXPECT_EQ(HeadOption("MeasurementMode"), "ReflectanceM3Scan");
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 12u);
    EXPECT_EQ(readings[7][0], double(MvSimI1Pro3::GeneratedSpectrum("M3", 7)[0]));
    // Supported modes only on the SA model.
    mDevice->Close();
    SetHeadOption("DeviceTypeKey", "i1Pro3(LA)");
    mDevice->Open();
    EXPECT_EQ(Info("SupportsMode", "5"), "0");
}
