#pragma once

#include <initializer_list>
#include <string>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvTestSupport.h"

// The hand-written CxF documents of tests/MvColor/MvCxF/data.
inline std::string MvCxFFixture(const char* name)
{
    return std::string(MV_CXF_FIXTURES) + "/" + name;
}

// The text of a fixture; a missing fixture fails the test.
inline MvString MvCxFFixtureText(const char* name)
{
    const std::string text = MvReadWholeFile(MvCxFFixture(name));
    EXPECT_FALSE(text.empty()) << name;
    return MvString(text.c_str(), int(text.size()));
}

// One ColorSpecification as the tests set it up without the ColorSpecification reader: its Id
// is its descriptor, with the wavelength range of its spectra.
struct MvCxFTestSpec {
    const char* id;
    int start;
    int increment;
};

inline void MvCxFAddTestSpecs(MvCxFReader& reader, std::initializer_list<MvCxFTestSpec> testSpecs)
{
    MvCxFSpecTable& table = reader.GetSpecTable();
    for (const MvCxFTestSpec& s : testSpecs) {
        table.specIds.Append(s.id);
        table.descriptors.Append(s.id);
        MvCxFSpecRecord record;
        record.descriptor = s.id;
        table.specRecords.Append(record);
        MvCxFColorSpecification& colorSpec = table.colorSpecs[s.id];
        colorSpec.measurement.startWavelength = s.start;
        colorSpec.measurement.wavelengthIncrement = s.increment;
        ++table.dataSetCount;
    }
}
