#pragma once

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

// A node of the command tree, built from records at start-up.
class Command {
  public:
    explicit Command(const CommandRecord& record, Command* parent = nullptr);

    // Attaches a child made from the record, after the children added before it.
    Command& Add(const CommandRecord& record);

    std::string_view Name() const;
    std::string Path() const;  // names from the root, joined by blanks
    const CommandRecord& Record() const { return record_; }
    bool Runnable() const { return record_.handler != nullptr; }
    Command* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Command>>& Children() const { return children_; }

  private:
    CommandRecord record_;
    Command* parent_;
    std::vector<std::unique_ptr<Command>> children_;
};

}  // namespace tuvo::cli
