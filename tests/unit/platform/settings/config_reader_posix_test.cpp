#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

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

// A FIFO without a writer would block a plain open() forever. Should the reader wait anyway, a
// writer comes after two seconds and leaves at once, so the test fails on the time taken (and on
// the empty text read) instead of hanging.
TEST(ConfigReader, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
    testing::ScratchDirectory dir;
    ASSERT_EQ(0, ::mkfifo((dir / "fifo.yaml").c_str(), 0600));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "socket.yaml";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    std::filesystem::create_symlink("/dev/null", dir / "device.yaml");

    std::atomic<bool> done = false;
    std::thread releaser([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (const int writer = ::open((dir / "fifo.yaml").c_str(), O_WRONLY | O_NONBLOCK);
            writer >= 0) {
            ::close(writer);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"fifo.yaml", "socket.yaml", "device.yaml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadConfigFile(dir / name), std::nullopt);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    done = true;
    releaser.join();
    ::close(listener);
}

}  // namespace
}  // namespace tuvo
