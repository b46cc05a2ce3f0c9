#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/settings/config_reader.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

// File names differ in letter case on POSIX file systems, so ".tuvo-io.JSON" is not a JSON file
// of the search. Only files count: a named pipe under an earlier name is passed over, while a
// link to a file is taken.
TEST(ConfigReader, TheSearchTakesTheExtensionsInTheirLetterCaseAndOnlyFiles) {
    testing::ScratchDirectory home;
    testing::WriteText(home / ".tuvo-io.JSON", "");
    testing::WriteText(home / ".tuvo-io.hcl", "");
    testing::WriteText(home / ".tuvo-io.toml", "");
    EXPECT_EQ(FindConfigFile(home.Path(), ".tuvo-io"), home / ".tuvo-io.toml");
    std::filesystem::remove(home / ".tuvo-io.toml");
    ASSERT_EQ(::mkfifo((home / ".tuvo-io.toml").c_str(), 0600), 0);
    std::filesystem::create_symlink(home / ".tuvo-io.hcl", home / ".tuvo-io.yml");
    EXPECT_EQ(FindConfigFile(home.Path(), ".tuvo-io"), home / ".tuvo-io.yml");
}

TEST(ConfigReader, AnEndlessFileIsCutOffInsteadOfReadUntilMemoryRunsOut) {
    testing::ScratchDirectory dir;
    std::filesystem::create_symlink("/dev/zero", dir / "endless.yaml");
    EXPECT_EQ(ReadConfigFile(dir / "endless.yaml"), std::nullopt);
}

}  // namespace
}  // namespace tuvo
