/*
 * Checks which file LoadConfiguration picks, how its values rank against the environment and
 * overrides, and what bytes and access rights writing produces. The loading tests share a fixture
 * that redirects the home directory and the active Settings store: a test puts files into home,
 * loads, and reads the result from store. The writing tests need no store and compare files or
 * serialized text with expected bytes.
 */
#include "config_file/config_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/core/seam.hpp"
#include "platform/settings/settings.hpp"
#include "support/scratch.hpp"
#include "support/system.hpp"

namespace tuvo {
namespace {

namespace fs = std::filesystem;
using testing::EntryNames;
using testing::ReadText;
using testing::ScopedEnvironment;
using testing::ScratchDirectory;
using testing::WriteText;

// Each test gets a fresh settings store, a throwaway home and no COMPANY in the environment.
class ConfigLoading : public ::testing::Test {
  protected:
    // The order matters: homeVariables uses the path of home and useStore refers to store, so each
    // is built after, and destroyed before, what it depends on.
    ScratchDirectory home;
    testing::ScopedHome homeVariables{home.Path()};
    ScopedEnvironment companyVariable{"COMPANY", std::nullopt};
    Settings store;
    ScopedOverride<Settings> useStore{store};
};

TEST_F(ConfigLoading, SearchesTheHomeDirectoryInExtensionOrder) {
    fs::create_directory(home / ".tuvo-io.toml");  // not a file: the search goes on
    WriteText(home / ".tuvo-io.yaml", "Company: from-yaml\nkey: 0123\n");
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(store.Get("company"), "from-yaml");
    // YAML reads the leading zero as octal: 0123 is 1*64 + 2*8 + 3 = 83. The key "Company" above
    // is found as "company", so case does not count in keys.
    EXPECT_EQ(store.Get("key"), "83");

    WriteText(home / ".tuvo-io.json", R"({"company": "from-json"})");
    // The yaml file is still there, so from-json shows that json is tried first. A new store keeps
    // the earlier value from being taken for the new result.
    Settings fresh;
    ScopedOverride<Settings> useFresh(fresh);
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(fresh.Get("company"), "from-json");
}

TEST_F(ConfigLoading, TheConfigFlagNamesTheFileExactly) {
    // A usable file in home, so that a search there would show as from-home.
    WriteText(home / ".tuvo-io.yaml", "company: from-home\n");
    ScratchDirectory elsewhere;
    WriteText(elsewhere / "other.toml", "company = 'from-flag'\n");
    ASSERT_TRUE(LoadConfiguration(elsewhere / "other.toml"));
    EXPECT_EQ(store.Get("company"), "from-flag");
}

TEST_F(ConfigLoading, FailsWhenNoUsableFileIsFound) {
    ScratchDirectory other;
    WriteText(other / "upper.YAML", "company: acme\n");
    WriteText(other / "plain.txt", "company: acme\n");
    WriteText(other / "broken.yaml", "company: [acme\n");
    fs::create_directory(other / "folder.yaml");
    EXPECT_FALSE(LoadConfiguration("")) << "no file in the home directory";
    // Each name fails for its own reason: no such file, an extension in the wrong case, an unknown
    // extension, an unclosed bracket, and a directory. The content of upper.YAML and plain.txt is
    // valid, which leaves only their names to blame.
    for (const char* name :
         {"missing.yaml", "upper.YAML", "plain.txt", "broken.yaml", "folder.yaml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LoadConfiguration(other / name));
    }
    WriteText(home / ".tuvo-io.yml", "company: {acme\n");
    EXPECT_FALSE(LoadConfiguration("")) << "a found file that does not parse";
}

TEST_F(ConfigLoading, TheEnvironmentTakesPartOnlyOnceLoaded) {
    WriteText(home / ".tuvo-io.yaml", "company: from-file\n");
    ScopedEnvironment company("COMPANY", "from-env");
    EXPECT_EQ(store.Get("company"), "");
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(store.Get("company"), "from-env");
    // An override ranks above the environment, which ranks above the file.
    store.Override("company", "from-override");
    EXPECT_EQ(store.Get("company"), "from-override");
}

const Config kConfig{"acme", "AK7Q2M", "s3cr3t"};
const std::string kWritten = "company: acme\nkey: AK7Q2M\nsecret: s3cr3t\n";

TEST(ConfigWrite, ReplacesAnExistingLooserFileWithOneForItsOwnerAlone) {
    ScratchDirectory dir;
    // Longer than the new content, so old bytes would remain visible if the file were overwritten
    // in place without being cut.
    WriteText(dir / ".tuvo-io.yaml", "company: old\nkey: a much longer old key than the new one\n");
    fs::permissions(dir / ".tuvo-io.yaml", fs::perms(0644));
    ASSERT_EQ(WriteConfigFile(dir / ".tuvo-io.yaml", kConfig), "");
    EXPECT_EQ(ReadText(dir / ".tuvo-io.yaml"), kWritten);
    EXPECT_TRUE(testing::IsOwnerOnly(dir / ".tuvo-io.yaml"));
    EXPECT_EQ(EntryNames(dir.Path()), std::set<std::string>{".tuvo-io.yaml"});
}

// The expected files live in the test data directory: TUVO_TEST_DATA, else the one of the unit
// tests' sources.
std::string ExpectedConfigFile(const std::string& name) {
    const char* fromEnvironment = std::getenv("TUVO_TEST_DATA");
    const std::filesystem::path data =
        fromEnvironment != nullptr ? std::filesystem::path(fromEnvironment)
                                   : std::filesystem::path(TUVO_TESTS_DIRECTORY) / "unit" / "data";
    return testing::ReadText((data / "config" / name).string());
}

TEST(YamlWriter, ConfigFilesMatchTheirExpectedBytes) {
    // Apart from the first, these values would change meaning or fail to parse if written bare:
    // "0123" and "1e5" as numbers, " x" without its blank, "- k" as a list item, "a: b" as a
    // mapping.
    const std::pair<Config, std::string> cases[] = {
        {{"acme", "AK7Q2M", "s3cr3t/+x="}, "acme.yaml"},
        {{"2024", "0123", "1e5"}, "digits.yaml"},
        {{" x", "- k", "a: b"}, "blanks.yaml"},
    };
    for (const auto& [config, file] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(SerializeConfig(config), ExpectedConfigFile(file));
    }
}

}  // namespace
}  // namespace tuvo
