// Linked into every test binary: before any test runs, a missing reference data file fails
// the binary with its path, instead of the tests that read it failing on their own.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "MvReferenceData.h"

namespace {

class MvReferenceDataCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string missing;
        for (const char* path : kReferenceDataFiles) {
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error))
                missing += std::string("\n  ") + path;
        }
        if (!missing.empty())
            FAIL() << "missing reference data files (tests/data/README.md):" << missing;
    }
};

[[maybe_unused]] ::testing::Environment* const kCheck =
    ::testing::AddGlobalTestEnvironment(new MvReferenceDataCheck);

} // namespace
