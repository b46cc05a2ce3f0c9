/*
 * Checks both directions of the configuration file: loading one into the current Settings store,
 * and writing a Config to disk. The loading tests place files in a scratch home, call
 * LoadConfiguration and read the result from the store the fixture has put in place. The writing
 * tests compare the text, the permissions and the whole directory listing, so a leftover temporary
 * file shows up as well. Environment, working directory, umask and file size limit belong to the
 * whole process, so each change is undone before the test ends.
 */
#include "util/config_file.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/core/seam.hpp"
#include "platform/os/atomic_file.hpp"
#include "platform/settings/settings.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::ScopedEnvironment;
using testing::ScratchDirectory;
using testing::WriteText;

// Changes the working directory until the end of the scope.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::string& path) : previous_(fs::current_path()) {
        fs::current_path(path);
    }
    ~ScopedWorkingDirectory() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

// Each test gets a fresh settings store, a throwaway home and no COMPANY in the environment.
class ConfigLoading : public ::testing::Test {
  protected:
    // The order of these members matters: homeVariable needs the path of home, and useStore needs
    // store. Destruction runs backwards, so the override ends before the store it refers to is
    // gone.
    ScratchDirectory home;
    ScopedEnvironment homeVariable{"HOME", home.Path()};
    ScopedEnvironment companyVariable{"COMPANY", std::nullopt};
    Settings store;
    ScopedOverride<Settings> useStore{store};
};

TEST_F(ConfigLoading, SearchesTheHomeDirectoryInExtensionOrder) {
    fs::create_directory(home / ".tuvo-io.toml");  // not a file: the search goes on
    // Two conversions show here: the capitalised name is found as "company", and 0123 is read as
    // an octal number, 1*64 + 2*8 + 3 = 83.
    WriteText(home / ".tuvo-io.yaml", "Company: from-yaml\nkey: 0123\n");
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(store.Get("company"), "from-yaml");
    EXPECT_EQ(store.Get("key"), "83");

    WriteText(home / ".tuvo-io.json", R"({"company": "from-json"})");
    // The YAML file is still there, so this shows that JSON comes before it. A new store keeps the
    // values of the first load out of the check.
    Settings fresh;
    ScopedOverride<Settings> useFresh(fresh);
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(fresh.Get("company"), "from-json");
}

TEST_F(ConfigLoading, TheConfigFlagNamesTheFileExactly) {
    // A usable file in the home directory, which would give "from-home" if the flag did not take
    // its place.
    WriteText(home / ".tuvo-io.yaml", "company: from-home\n");
    ScratchDirectory elsewhere;
    WriteText(elsewhere / "other.toml", "company = 'from-flag'\n");
    ASSERT_TRUE(LoadConfiguration(elsewhere / "other.toml"));
    EXPECT_EQ(store.Get("company"), "from-flag");
}

TEST_F(ConfigLoading, FailsWhenNoUsableFileIsFound) {
    ScratchDirectory other;
    // The content is valid, as in plain.txt, so only the file's name can be the reason for
    // refusing it.
    WriteText(other / "upper.YAML", "company: acme\n");
    WriteText(other / "plain.txt", "company: acme\n");
    WriteText(other / "broken.yaml", "company: [acme\n");
    fs::create_directory(other / "folder.yaml");
    EXPECT_FALSE(LoadConfiguration("")) << "no file in the home directory";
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
    // Nothing is loaded yet, so even a variable that is set gives an empty value. After loading,
    // the order is override, environment, file.
    EXPECT_EQ(store.Get("company"), "");
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(store.Get("company"), "from-env");
    store.Override("company", "from-override");
    EXPECT_EQ(store.Get("company"), "from-override");
}

TEST_F(ConfigLoading, HomeIsMadeAbsoluteAndEmptyHomeMeansTheCurrentDirectory) {
    fs::create_directory(home / "sub");
    WriteText(home / "sub/.tuvo-io.yaml", "company: in-sub\n");
    WriteText(home / ".tuvo-io.yaml", "company: in-home\n");
    ScopedWorkingDirectory insideHome(home.Path());
    {
        // Taken from the working directory, which is the scratch home, this path comes down to its
        // "sub" directory.
        ScopedEnvironment relative("HOME", "./sub/../sub/");
        ASSERT_TRUE(LoadConfiguration(""));
        EXPECT_EQ(store.Get("company"), "in-sub");
    }
    ScopedEnvironment empty("HOME", "");
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(store.Get("company"), "in-home");
}

TEST(DefaultConfig, ComesFromTheAccountRecordBeforeHome) {
    // A home that differs from the account's, so a result built from HOME would not match.
    ScopedEnvironment home("HOME", "/not/the/account/home");
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(DefaultConfig(), std::string(account->pw_dir) + "/.tuvo-io.yaml");
}

// A set, because directory iteration has no fixed order; comparing it whole also catches
// unexpected files.
std::set<std::string> Entries(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

fs::perms Permissions(const std::string& path) {
    return fs::status(path).permissions();
}

const Config kConfig{"acme", "AK7Q2M", "s3cr3t"};
const std::string kWritten = "company: acme\nkey: AK7Q2M\nsecret: s3cr3t\n";

TEST(ConfigWrite, CreatesTheFileWithMode0600WhateverTheUmask) {
    ScratchDirectory dir;
    // This umask would cut a requested 0600 down to 0400, so the mode has to be right in spite of
    // it. It is put back before the first ASSERT, which could leave the test early.
    const mode_t previous = ::umask(0277);
    const std::string error = WriteConfigFile(dir / ".tuvo-io.yaml", kConfig);
    ::umask(previous);
    ASSERT_EQ(error, "");
    EXPECT_EQ(ReadText(dir / ".tuvo-io.yaml"), kWritten);
    EXPECT_EQ(Permissions(dir / ".tuvo-io.yaml"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{".tuvo-io.yaml"});
}

TEST(ConfigWrite, ReplacesAnExistingLooserFile) {
    ScratchDirectory dir;
    // The old text has 57 bytes and the new one 41, so overwriting in place without truncating
    // would leave a visible tail.
    WriteText(dir / ".tuvo-io.yaml", "company: old\nkey: a much longer old key than the new one\n");
    fs::permissions(dir / ".tuvo-io.yaml", fs::perms(0644));
    ASSERT_EQ(WriteConfigFile(dir / ".tuvo-io.yaml", kConfig), "");
    EXPECT_EQ(ReadText(dir / ".tuvo-io.yaml"), kWritten);
    EXPECT_EQ(Permissions(dir / ".tuvo-io.yaml"), fs::perms(0600));
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{".tuvo-io.yaml"});
}

// Lets a file grow to only a few bytes, so that the write itself fails.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which
        // the caller can report.
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit goes down; an unprivileged process could not raise a lowered hard
        // limit again.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first, so the default signal action never meets the tiny limit.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

TEST(ConfigWrite, AFailureLeavesTheEarlierFileAndNoTemporaryFile) {
    ScratchDirectory dir;
    WriteText(dir / "plain-file", "old");
    fs::create_directory(dir / "folder");
    WriteText(dir / "folder/inside", "old");
    WriteText(dir / ".tuvo-io.yaml", "old");

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir / "missing/.tuvo-io.yaml", dir / "missing/.tuvo-io.yaml: No such file or directory"},
        {dir / "plain-file/.tuvo-io.yaml", dir / "plain-file/.tuvo-io.yaml: Not a directory"},
        {dir / "folder", dir / "folder: Is a directory"},
    };
    // Each message must name the requested path, not a temporary one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WriteConfigFile(c.path, kConfig), c.message);
    }
    {
        // Eight bytes are fewer than the 41 to be written. The inner block lifts the limit before
        // the checks below.
        ScopedFileSizeLimit tiny(8);
        EXPECT_EQ(WriteConfigFile(dir / ".tuvo-io.yaml", kConfig),
                  dir / ".tuvo-io.yaml: File too large");
    }
    EXPECT_EQ(ReadText(dir / ".tuvo-io.yaml"), "old");
    EXPECT_EQ(ReadText(dir / "plain-file"), "old");
    EXPECT_EQ(ReadText(dir / "folder/inside"), "old");
    EXPECT_EQ(Entries(dir.Path()),
              (std::set<std::string>{".tuvo-io.yaml", "folder", "plain-file"}));
}

TEST(ConfigWrite, NeverFollowsALinkAtTheTemporaryName) {
    ScratchDirectory dir;
    WriteText(dir / "victim", "untouched");
    fs::create_symlink(dir / "victim", dir / "planted");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    std::vector<std::string> names = {dir / "planted", dir / "dangling", dir / "fresh"};
    // Hands out the names in order, one per call. The first two are taken by links, so the writer
    // has to come back for the third; the list has no fourth to give.
    const auto nextName = [&names](const std::string&) {
        std::string name = names.front();
        names.erase(names.begin());
        return name;
    };
    ASSERT_EQ(WriteFileAtomically(dir / "target", "content", nextName), "");
    EXPECT_EQ(ReadText(dir / "target"), "content");
    EXPECT_EQ(ReadText(dir / "victim"), "untouched");
    // Opening the dangling link for creation without O_EXCL would have made this file.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_TRUE(fs::is_symlink(dir / "planted"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    // The temporary file has become the target, so its own name is gone.
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

// The expected files live in the test data directory: TUVO_TEST_DATA, else the one beside the
// unit test sources.
std::string ExpectedConfigFile(const std::string& name) {
    const char* fromEnvironment = std::getenv("TUVO_TEST_DATA");
    // Without the variable, two steps up from this source file's directory entry lead to
    // tests/unit, and so to tests/unit/data/config.
    const std::filesystem::path data =
        fromEnvironment != nullptr
            ? std::filesystem::path(fromEnvironment)
            : std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    return testing::ReadText((data / "config" / name).string());
}

TEST(YamlWriter, ConfigFilesMatchTheirExpectedBytes) {
    // The second case holds text that YAML could read as numbers, as 0123 became 83 above. The
    // third has a leading blank, a list marker and a mapping separator inside the values.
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
