/*
 * Checks which source a setting is taken from when several have it: an override first, then the
 * environment once it is enabled, then the members loaded from a file, and empty text when none
 * has it. Each case fills a new Settings from the sources it names and asks for the key in two
 * spellings, so no state passes from one case to the next.
 */
#include "platform/settings/settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scratch.hpp"

namespace tuvo {
namespace {

struct PrecedenceCase {
    const char* name;
    // In the optional fields nullopt leaves the source out, while "" makes it present but empty.
    // The difference matters: an empty override wins, but an empty environment variable gives way
    // to the file.
    std::optional<std::string> override;
    std::optional<std::string> environment;
    bool environmentEnabled;
    std::optional<std::string> file;
    std::string expected;
};

TEST(Settings, LookUpTakesTheFirstSourceThatHasAValue) {
    const PrecedenceCase cases[] = {
        {"no source at all", std::nullopt, std::nullopt, true, std::nullopt, ""},
        {"file only", std::nullopt, std::nullopt, true, "from-file", "from-file"},
        {"environment before it is switched on", std::nullopt, "from-env", false, "from-file",
         "from-file"},
        {"environment over file", std::nullopt, "from-env", true, "from-file", "from-env"},
        {"empty environment variable", std::nullopt, "", true, "from-file", "from-file"},
        {"environment without file", std::nullopt, "from-env", true, std::nullopt, "from-env"},
        {"override over everything", "from-override", "from-env", true, "from-file",
         "from-override"},
        {"empty override is still a value", "", "from-env", true, "from-file", ""},
        {"file member that is empty", std::nullopt, std::nullopt, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScopedEnvironment environment("TUVO_TEST_SETTING", c.environment);
        Settings store;
        // The key is spelled differently in each source, so the lookup succeeds only if all of
        // them are folded alike.
        if (c.file) store.LoadFileMembers({{"Tuvo_Test_Setting", *c.file}});
        if (c.environmentEnabled) store.EnableEnvironment();
        if (c.override) store.Override("TUVO_test_setting", *c.override);
        // Keys are folded, whatever their letter case at each end.
        EXPECT_EQ(store.Get("tuvo_test_setting"), c.expected);
        EXPECT_EQ(store.Get("Tuvo_Test_Setting"), c.expected);
    }
}

TEST(Settings, LoadingFileMembersReplacesTheEarlierOnes) {
    Settings store;
    store.LoadFileMembers({{"company", "first"}, {"key", "k"}});
    // The second load drops the whole earlier set, so "key" is gone rather than left over from the
    // first.
    store.LoadFileMembers({{"company", "second"}});
    EXPECT_EQ(store.Get("company"), "second");
    EXPECT_EQ(store.Get("key"), "");
}

}  // namespace
}  // namespace tuvo
