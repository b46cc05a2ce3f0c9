/*
 * Checks that a failed write during a replacement leaves the earlier configuration as it was. A
 * scope guard brings the failure about by limiting the file size for the whole process, so it
 * lives only around the wizard run and is gone before the results are checked.
 */
#include <sys/resource.h>

#include <csignal>

#include "setup/wizard.hpp"
#include "setup/write_failure_fixture.hpp"

namespace tuvo::testing {
namespace {

// Makes every write that would grow a file fail with EFBIG (root ignores permission bits, so a
// read-only directory would not stop the write).
class NoFileGrowth {
  public:
    NoFileGrowth() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process; once it is ignored, the write returns EFBIG
        // instead, so this comes before the limit is lowered.
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        // Only the soft limit drops, as an unprivileged process could not raise a lowered hard
        // limit again.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrowth() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    NoFileGrowth(const NoFileGrowth&) = delete;
    NoFileGrowth& operator=(const NoFileGrowth&) = delete;

  private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

TEST_F(WriteFailureTest, AFailedReplacementKeepsTheOldFileAndEndsWithAnError) {
    WriteFile("company: old\nkey: old\nsecret: old\n", 0644);
    script.Answer("Do you wish to continue? ", "y");
    SignInWithKeys();

    std::optional<int> status;
    {
        NoFileGrowth full;
        status = RunSetup();
    }

    EXPECT_EQ(status, 1);
    EXPECT_EQ(Screen(),
              screen::overwrite + "Are you creating a new account?(y/n)" + SignedInScreen());
    EXPECT_EQ(output.Err(),
              "Couldn't write the configuration file: " + path + ": File too large\n");
    EXPECT_EQ(FileText(), "company: old\nkey: old\nsecret: old\n");
    EXPECT_FALSE(OwnerOnly()) << "the earlier file, untouched";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1)
        << "no temporary file is left behind";
}

}  // namespace
}  // namespace tuvo::testing
