#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::cli {

using Args = std::vector<std::string>;
// A runnable command's handler; it receives the words left over after the command path.
using Handler = void (*)(const Args& args);

// A command as constant data. A command without a handler is not runnable: invoked, it shows its
// help page.
struct CommandRecord {
    std::string_view use;        // name, then the usage words: "delete [api key to delete]"
    std::string_view shortDesc;  // one line for the "Available Commands" list
    std::string_view longDesc;   // the help page's description
    Handler handler = nullptr;
};

// A flag that takes a text value ("--name value" or "--name=value"); the parser stores the value
// in `value`, which keeps what it held when the flag is not given.
struct TextFlag {
    std::string_view name;
    std::string_view help;
    std::string* value;
    bool isFileName = false;  // the value names a file: shell completion offers file names
};

class Command;
// Draws a command's whole help page.
using HelpLayout = std::string (*)(const Command& command);
// A routine the parser runs before a runnable command's handler.
using BeforeRun = void (*)();

// A node of the command tree, built from records at start-up. Children keep a pointer to their
// parent, so a node never moves.
class Command {
  public:
    explicit Command(const CommandRecord& record, Command* parent = nullptr);
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Attaches a child made from the record, after the children added before it.
    Command& Add(const CommandRecord& record);

    std::string_view Name() const;
    std::string Path() const;  // names from the root, joined by blanks
    const CommandRecord& Record() const { return record_; }
    bool Runnable() const { return static_cast<bool>(action_); }
    Command* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Command>>& Children() const { return children_; }

    // The direct child with exactly this name, or null.
    Command* Child(std::string_view name) const;
    // Listed under "Available Commands": runnable, or with a listed sub-command of its own.
    bool Listed() const;
    // Listed under "Additional help topics": neither runnable nor with sub-commands.
    bool HelpTopic() const;

    // Runs the handler (or the action that replaced it) with the left-over words.
    void Run(const Args& args) const { action_(args); }
    // Replaces the record's handler, for built-in commands that need more than the words.
    void SetAction(std::function<void(const Args&)> action) { action_ = std::move(action); }

    // Declares a text flag accepted by this command and every command below it.
    void AddPersistentFlag(const TextFlag& flag) { persistentFlags_.push_back(flag); }
    const std::vector<TextFlag>& PersistentFlags() const { return persistentFlags_; }

    // The layout of this command's help page; commands without one use their nearest ancestor's.
    void SetHelpLayout(HelpLayout layout) { helpLayout_ = layout; }
    HelpLayout EffectiveHelpLayout() const;

    // Routines registered on the root run, in order, before any runnable command's handler.
    void AddBeforeRun(BeforeRun routine) { beforeRun_.push_back(routine); }
    const std::vector<BeforeRun>& BeforeRunRoutines() const { return beforeRun_; }

  private:
    CommandRecord record_;
    Command* parent_;
    std::function<void(const Args&)> action_;
    std::vector<std::unique_ptr<Command>> children_;
    std::vector<TextFlag> persistentFlags_;
    HelpLayout helpLayout_ = nullptr;
    std::vector<BeforeRun> beforeRun_;
};

}  // namespace tuvo::cli
