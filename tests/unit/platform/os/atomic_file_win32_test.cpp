/*
 * Runs WriteFileAtomically against real files in a scratch directory and then looks at both the
 * content and the list of names left behind. An empty result means success; otherwise it is the
 * path followed by the system's message. The last test supplies the temporary names itself, to
 * force a clash.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/atomic_file.hpp"
#include "support/scratch.hpp"
#include "support/system.hpp"

namespace tuvo {
namespace {

using testing::EntryNames;
using testing::ReadText;
using testing::ScratchDirectory;
using testing::WriteText;

TEST(AtomicFileOnWindows, WritesTheBytesUnchangedForTheOwnerAloneAndLeavesNothingElse) {
    ScratchDirectory dir;
    // The old content is longer than the new one, so a tail left over from it would show.
    WriteText(dir / "target", "an earlier and longer content");
    ASSERT_EQ(WriteFileAtomically(dir / "target", "line\nnext\n"), "");
    EXPECT_EQ(ReadText(dir / "target"), "line\nnext\n") << "no carriage return is added";
    EXPECT_TRUE(testing::IsOwnerOnly(dir / "target"));
    EXPECT_EQ(EntryNames(dir.Path()), std::set<std::string>{"target"});
}

// Windows refuses to replace a read-only file (Wine would replace it, which the facility does not
// let happen); a missing directory and a directory at the path fail as well. Each failure gives
// the system's reason and leaves everything as it was.
TEST(AtomicFileOnWindows, AFailureGivesTheSystemsReasonAndLeavesEverythingAsItWas) {
    ScratchDirectory dir;
    WriteText(dir / "read-only", "old");
    // Taking away write permission sets the read-only attribute on Windows.
    std::filesystem::permissions(dir / "read-only", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(dir / "folder");
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {dir / "read-only", ERROR_ACCESS_DENIED},
        {dir / "missing/target", ERROR_PATH_NOT_FOUND},
        {dir / "folder", ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WriteFileAtomically(c.path, "new"), c.path + ": " + SystemMessage(c.error));
    }
    EXPECT_EQ(ReadText(dir / "read-only"), "old");
    // The listing also shows that the missing directory was not created and that no temporary file
    // stayed.
    EXPECT_EQ(EntryNames(dir.Path()), (std::set<std::string>{"folder", "read-only"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    // DeleteFile refuses a read-only file, so write permission is put back before the scratch
    // directory is cleared.
    std::filesystem::permissions(dir / "read-only", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST(AtomicFileOnWindows, NeverOpensAFileAtATakenTemporaryName) {
    ScratchDirectory dir;
    WriteText(dir / "taken", "untouched");
    // The first name offered already exists, so the write has to go on to the second. The final
    // listing lacks fresh, so the temporary file did not outlive the write.
    const auto nextName = testing::NamesInTurn({dir / "taken", dir / "fresh"});
    ASSERT_EQ(WriteFileAtomically(dir / "target", "content", nextName), "");
    EXPECT_EQ(ReadText(dir / "target"), "content");
    EXPECT_EQ(ReadText(dir / "taken"), "untouched");
    EXPECT_EQ(EntryNames(dir.Path()), (std::set<std::string>{"taken", "target"}));
}

}  // namespace
}  // namespace tuvo
