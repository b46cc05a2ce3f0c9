#include <gtest/gtest.h>

#include <filesystem>

#include "platform/settings/config_reader.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

// File names differ in letter case on POSIX file systems: ".tuvo-io.JSON" is not a JSON file of
// the search, and the next extension's file is found.
TEST(ConfigReader, TheSearchTakesTheExtensionsInTheirLetterCase) {
    testing::ScratchDirectory home;
    testing::WriteText(home / ".tuvo-io.JSON", "");
    testing::WriteText(home / ".tuvo-io.toml", "");
    EXPECT_EQ(FindConfigFile(home.Path(), ".tuvo-io"), home / ".tuvo-io.toml");
}

TEST(ConfigReader, AnEndlessFileIsCutOffInsteadOfReadUntilMemoryRunsOut) {
    testing::ScratchDirectory dir;
    std::filesystem::create_symlink("/dev/zero", dir / "endless.yaml");
    EXPECT_EQ(ReadConfigFile(dir / "endless.yaml"), std::nullopt);
}

}  // namespace
}  // namespace tuvo
