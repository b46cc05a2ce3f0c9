#include <gtest/gtest.h>

#include "config_file/config_file.hpp"
#include "platform/os/home.hpp"

namespace tuvo {
namespace {

// The profile directory, backslashes and all, then a forward slash before the file name:
// "C:\Users\ann/.tuvo-io.yaml".
TEST(DefaultConfig, IsTheProfileDirectoryAndAForwardSlash) {
    const std::string profile = UserDirectory();
    ASSERT_NE(profile.find('\\'), std::string::npos) << profile;
    EXPECT_EQ(profile.find('/'), std::string::npos) << profile;
    EXPECT_EQ(DefaultConfig(), profile + "/.tuvo-io.yaml");
}

}  // namespace
}  // namespace tuvo
