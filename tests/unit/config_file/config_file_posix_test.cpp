/*
 * Exercises loading, locating and writing the configuration file against a real POSIX file system.
 * Most tests build their files in a scratch directory of their own, call the loader or writer once
 * per case, then read back contents, modes, links and directory entries. Umask, resource limit,
 * signal handler, environment and working directory belong to the whole process, so a test that
 * changes one puts it back before the next test runs.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config_file/config_file.hpp"
#include "platform/core/seam.hpp"
#include "platform/os/atomic_file.hpp"
#include "platform/settings/settings.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

namespace fs = std::filesystem;
using testing::EntryNames;
using testing::ReadText;
using testing::ScopedEnvironment;
using testing::ScratchDirectory;
using testing::WriteText;

// The two files hold different company names, so the value loaded tells which directory was read.
// COMPANY is cleared so that the environment cannot supply the value instead.
TEST(ConfigLoading, HomeIsMadeAbsoluteAndEmptyHomeMeansTheCurrentDirectory) {
    ScratchDirectory home;
    ScopedEnvironment companyVariable{"COMPANY", std::nullopt};
    Settings store;
    ScopedOverride<Settings> useStore{store};
    fs::create_directory(home / "sub");
    WriteText(home / "sub/.tuvo-io.yaml", "company: in-sub\n");
    WriteText(home / ".tuvo-io.yaml", "company: in-home\n");
    // Both the relative and the empty HOME are resolved against the working directory, so it has
    // to be the scratch directory before either load.
    testing::ScopedWorkingDirectory insideHome(home.Path());
    {
        ScopedEnvironment relative("HOME", "./sub/../sub/");
        ASSERT_TRUE(LoadConfiguration(""));
        EXPECT_EQ(store.Get("company"), "in-sub");
    }
    // The same store is loaded a second time: "in-home" has to replace the "in-sub" left by the
    // first load.
    ScopedEnvironment empty("HOME", "");
    ASSERT_TRUE(LoadConfiguration(""));
    EXPECT_EQ(store.Get("company"), "in-home");
}

// HOME names a decoy directory here, so a result built from it could not match the path taken from
// the account record.
TEST(DefaultConfig, ComesFromTheAccountRecordBeforeHome) {
    ScopedEnvironment home("HOME", "/not/the/account/home");
    const passwd* account = ::getpwuid(::getuid());
    // A user id without an account record ends the test here instead of dereferencing null below.
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(DefaultConfig(), std::string(account->pw_dir) + "/.tuvo-io.yaml");
}

fs::perms Permissions(const std::string& path) {
    return fs::status(path).permissions();
}

const Config kConfig{"acme", "AK7Q2M", "s3cr3t"};
const std::string kWritten = "company: acme\nkey: AK7Q2M\nsecret: s3cr3t\n";

TEST(ConfigWrite, CreatesTheFileWithMode0600WhateverTheUmask) {
    ScratchDirectory dir;
    // This mask removes the owner's write bit as well: a file merely created with mode 0600 would
    // end up as 0600 & ~0277 = 0400. The expected mode therefore has to be set apart from
    // creation.
    const mode_t previous = ::umask(0277);
    // The result is kept and checked only after the umask is restored, because a failing ASSERT
    // returns at once and would leave the mask to later tests.
    const std::string error = WriteConfigFile(dir / ".tuvo-io.yaml", kConfig);
    ::umask(previous);
    ASSERT_EQ(error, "");
    EXPECT_EQ(ReadText(dir / ".tuvo-io.yaml"), kWritten);
    EXPECT_EQ(Permissions(dir / ".tuvo-io.yaml"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntryNames(dir.Path()), std::set<std::string>{".tuvo-io.yaml"});
}

// Lets a file grow to only a few bytes, so that the write itself fails.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with EFBIG instead.
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit is lowered; the hard limit stays, so an unprivileged process may
        // raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WriteConfigFile(c.path, kConfig), c.message);
    }
    {
        // The content is 41 bytes long, so at most the first 8 fit: a short write must not pass
        // for success. The block lifts the limit again before the checks that follow.
        ScopedFileSizeLimit tiny(8);
        EXPECT_EQ(WriteConfigFile(dir / ".tuvo-io.yaml", kConfig),
                  dir / ".tuvo-io.yaml: File too large");
    }
    EXPECT_EQ(ReadText(dir / ".tuvo-io.yaml"), "old");
    EXPECT_EQ(ReadText(dir / "plain-file"), "old");
    EXPECT_EQ(ReadText(dir / "folder/inside"), "old");
    EXPECT_EQ(EntryNames(dir.Path()),
              (std::set<std::string>{".tuvo-io.yaml", "folder", "plain-file"}));
}

TEST(ConfigWrite, NeverFollowsALinkAtTheTemporaryName) {
    ScratchDirectory dir;
    WriteText(dir / "victim", "untouched");
    fs::create_symlink(dir / "victim", dir / "planted");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // The writer is offered a link to an existing file, then a link to nothing, and only then a
    // free name; it has to pass over both links.
    const auto nextName = testing::NamesInTurn({dir / "planted", dir / "dangling", dir / "fresh"});
    ASSERT_EQ(WriteFileAtomically(dir / "target", "content", nextName), "");
    EXPECT_EQ(ReadText(dir / "target"), "content");
    EXPECT_EQ(ReadText(dir / "victim"), "untouched");
    // Opening the dangling link for creation would have made this file.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_TRUE(fs::is_symlink(dir / "planted"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    // The temporary file has become the target, so its own name is gone.
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

// A configuration path that is a link, as dotfile managers leave it: the file the links lead to is
// written, in its own directory, and every link stays.
TEST(ConfigWrite, WritesThroughLinksToTheFileTheyLeadTo) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link name, what it holds
        bool targetExists;
    };
    // A relative link is resolved from the directory that holds it: "../linked/tuvo.yaml" in home
    // leads to linked/tuvo.yaml, and through the link "linked" to dotfiles/tuvo.yaml.
    const Case cases[] = {
        {"dangling relative link", {{"home/.tuvo-io.yaml", "../dotfiles/tuvo.yaml"}}, false},
        {"link to an existing file", {{"home/.tuvo-io.yaml", "../dotfiles/tuvo.yaml"}}, true},
        {"chain of a relative and an absolute link",
         {{"home/.tuvo-io.yaml", "chain"}, {"home/chain", "<dir>/dotfiles/tuvo.yaml"}},
         true},
        {"link through a linked directory",
         {{"home/.tuvo-io.yaml", "../linked/tuvo.yaml"}, {"linked", "dotfiles"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory dir;
        fs::create_directory(dir / "home");
        fs::create_directory(dir / "dotfiles");
        if (c.targetExists) WriteText(dir / "dotfiles/tuvo.yaml", "old");
        // Copies, not references, since the cases are const and the placeholder is replaced by the
        // scratch path, known only now.
        for (auto [link, target] : c.links) {
            if (target.starts_with("<dir>")) target.replace(0, 5, dir.Path());
            fs::create_symlink(target, dir / link);
        }
        // With nothing masked, any permission bits beyond 0600 that the writer asks for would show
        // in the check below.
        const mode_t previous = ::umask(0);
        EXPECT_EQ(WriteConfigFile(dir / "home/.tuvo-io.yaml", kConfig), "");
        ::umask(previous);
        EXPECT_EQ(ReadText(dir / "dotfiles/tuvo.yaml"), kWritten);
        EXPECT_EQ(Permissions(dir / "dotfiles/tuvo.yaml"),
                  fs::perms::owner_read | fs::perms::owner_write);
        for (const auto& [link, target] : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
        EXPECT_EQ(EntryNames(dir / "dotfiles"), std::set<std::string>{"tuvo.yaml"});
    }
}

TEST(ConfigWrite, ALoopOfLinksIsAFailureThatTouchesNothing) {
    ScratchDirectory dir;
    fs::create_symlink("second", dir / ".tuvo-io.yaml");
    fs::create_symlink(".tuvo-io.yaml", dir / "second");
    EXPECT_EQ(WriteConfigFile(dir / ".tuvo-io.yaml", kConfig),
              dir / ".tuvo-io.yaml: " + std::strerror(ELOOP));
    // Renaming a new file over either link would have replaced it, so both must still hold their
    // old targets.
    EXPECT_EQ(fs::read_symlink(dir / ".tuvo-io.yaml"), "second");
    EXPECT_EQ(fs::read_symlink(dir / "second"), ".tuvo-io.yaml");
    EXPECT_EQ(EntryNames(dir.Path()), (std::set<std::string>{".tuvo-io.yaml", "second"}));
}

}  // namespace
}  // namespace tuvo
