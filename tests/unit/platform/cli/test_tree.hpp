#pragma once

// A small command tree that has every kind of command the parser knows: runnable leaves, groups,
// a group that is runnable itself, help topics, a group with nothing listed below it, a name longer
// than the padding, and a persistent text flag. Handlers and the before-run routine write to a
// shared log so tests see what ran, in order, with which words.

#include <string>
#include <vector>

#include "platform/cli/command.hpp"

namespace tuvo::cli::testing {

inline std::vector<std::string>& RunLog() {
    static std::vector<std::string> log;
    return log;
}

inline void Record(const std::string& name, const Args& args) {
    std::string entry = name;
    for (const std::string& arg : args) entry += " [" + arg + "]";
    RunLog().push_back(entry);
}

inline void RunZeta(const Args& args) {
    Record("zeta", args);
}
inline void RunBoth(const Args& args) {
    Record("both", args);
}
inline void RunSub(const Args& args) {
    Record("sub", args);
}
inline void RunAlpha(const Args& args) {
    Record("alpha", args);
}
inline void RunLong(const Args& args) {
    Record("long", args);
}
inline void BeforeRunning() {
    RunLog().push_back("before");
}

struct TestTree {
    std::string profile;
    Command root{{"app", "Application short", "\n  Application long\ndescription.  \n"}};

    TestTree() {
        RunLog().clear();
        root.Add({"zeta [thing]", "Runs zeta", "", RunZeta});
        Command& group = root.Add({"group", "A group", ""});
        group.Add({"alpha <x> [flags]", "Runs alpha", "", RunAlpha});
        group.Add({"topic", "A topic", ""});
        group.Add({"a-very-long-name", "Has a long name", "", RunLong});
        group.Add({"glossary", "Words", "Words\n"});
        root.Add({"about", "About this app", ""});
        root.Add({"docs", "Documents", ""}).Add({"intro", "Introduction", ""});
        root.Add({"both", "Runnable with a child", "", RunBoth})
            .Add({"sub", "Runs sub", "", RunSub});
        root.AddBeforeRun(BeforeRunning);
        root.AddPersistentFlag({"profile", "profile to use", &profile});
    }

    Command& Find(const std::vector<std::string>& path) {
        Command* command = &root;
        for (const std::string& name : path) command = command->Child(name);
        return *command;
    }
};

}  // namespace tuvo::cli::testing
