/*
 * Sets environment variables and checks which directory SearchDirectory and UserDirectory choose.
 * The first follows the variables and falls back on the current directory; the second has to
 * ignore them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/home.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

using testing::ScopedEnvironment;
using Variable = std::optional<std::string>;

// The search looks in HOMEDRIVE followed by HOMEPATH, else in USERPROFILE, made absolute and
// normalised, whatever letters the names hold.
TEST(HomeOnWindows, TheSearchDirectoryComesFromHomeDriveAndPathElseTheProfile) {
    const struct {
        Variable drive, path, profile;
        std::string directory;
    } cases[] = {
        {"C:", "\\Users\\ann", "D:\\Profiles\\bob", "C:\\Users\\ann"},
        {std::nullopt, std::nullopt, "D:\\Profiles\\bob", "D:\\Profiles\\bob"},
        {"", "", "D:\\Profiles\\bob", "D:\\Profiles\\bob"},
        {std::nullopt, std::nullopt, "C:/Users/./Jos\u00e9/../Zo\u00eb/\u65e5\u672c",
         "C:\\Users\\Zo\u00eb\\\u65e5\u672c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        ScopedEnvironment drive("HOMEDRIVE", c.drive);
        ScopedEnvironment path("HOMEPATH", c.path);
        ScopedEnvironment profile("USERPROFILE", c.profile);
        EXPECT_EQ(SearchDirectory(), c.directory);
    }
}

TEST(HomeOnWindows, WithoutThoseTheSearchDirectoryIsTheCurrentOne) {
    // Declared before insideHere and so destroyed after it: Windows does not remove a directory
    // that is a process's current one.
    testing::ScratchDirectory here;
    testing::ScopedWorkingDirectory insideHere(here.Path());
    ScopedEnvironment drive("HOMEDRIVE", "");
    ScopedEnvironment path("HOMEPATH", std::nullopt);
    ScopedEnvironment profile("USERPROFILE", "");
    EXPECT_EQ(SearchDirectory(),
              Utf8FromWide(std::filesystem::current_path().lexically_normal().native()));
}

// The user's own directory is the profile of the account, whatever the environment says.
TEST(HomeOnWindows, TheUserDirectoryIsTheAccountsProfile) {
    // Read before the variables change, to have a value to compare with.
    const std::string profile = UserDirectory();
    // Stops a shorter result here, since substr(1, 2) throws on an empty string.
    ASSERT_GE(profile.size(), 3u);
    EXPECT_EQ(profile.substr(1, 2), ":\\") << profile;
    ScopedEnvironment home("HOME", "C:\\elsewhere");
    ScopedEnvironment userProfile("USERPROFILE", "C:\\elsewhere");
    EXPECT_EQ(UserDirectory(), profile);
}

}  // namespace
}  // namespace tuvo
