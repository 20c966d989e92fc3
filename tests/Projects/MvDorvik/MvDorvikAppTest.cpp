/*
 * Checks that the string resource file lies, readable, in the same folder as the running test
 * binary, found through /proc/self/exe.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "MvDorvikApp.h"

namespace {

std::string TestFolder()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    std::string path(self);
    return path.substr(0, path.rfind('/'));
}

TEST(MvDorvikResources, CopiedBesideTheTests)
{
    EXPECT_EQ(access((TestFolder() + "/MvStrings-UTF8.txt").c_str(), R_OK), 0);
}

} // namespace
