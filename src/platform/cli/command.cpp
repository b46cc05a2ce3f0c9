/*
 * Builds the command tree and answers questions about it: paths and help layouts come from walking
 * up through the parents, listings from walking down through the children.
 */
#include "platform/cli/command.hpp"

#include <algorithm>

namespace tuvo::cli {

Command::Command(const CommandRecord& record, Command* parent) : record_(record), parent_(parent) {
    // Without a handler action_ stays empty, which is what Runnable() tests.
    if (record.handler != nullptr) action_ = record.handler;
}

Command& Command::Add(const CommandRecord& record) {
    children_.push_back(std::make_unique<Command>(record, this));
    return *children_.back();
}

std::string_view Command::Name() const {
    std::string_view use = record_.use;
    // Without a blank, find gives npos and the whole text is the name; "delete [api key to
    // delete]" gives "delete".
    return use.substr(0, use.find(' '));
}

std::string Command::Path() const {
    std::string name(Name());
    return parent_ ? parent_->Path() + " " + name : name;
}

Command* Command::Child(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->Name() == name) return child.get();
    }
    return nullptr;
}

bool Command::Listed() const {
    return Runnable() || std::any_of(children_.begin(), children_.end(),
                                     [](const auto& child) { return child->Listed(); });
}

bool Command::HelpTopic() const {
    return !Runnable() && children_.empty();
}

HelpLayout Command::EffectiveHelpLayout() const {
    // Starts at the command itself, so its own layout wins over an ancestor's.
    for (const Command* command = this; command != nullptr; command = command->parent_) {
        if (command->helpLayout_ != nullptr) return command->helpLayout_;
    }
    return nullptr;
}

}  // namespace tuvo::cli
