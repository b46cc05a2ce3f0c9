#include "api/reply_reader.hpp"

#include <algorithm>
#include <span>
#include <utility>

namespace tuvo {

ReplyReader::ReplyReader(JsonTree node, std::string where)
    : node_(std::move(node)), where_(std::move(where)) {}

ReplyReader ReplyReader::Member(std::string_view name) const {
    JsonTree lookedUp;
    return ReplyReader(MemberOf(name, lookedUp), PathOf(name));
}

void ReplyReader::ForEachElement(const std::function<void(const ReplyReader&)>& visit) const {
    ForEachRecord({}, visit);
}

void ReplyReader::ForEachRecord(std::initializer_list<std::string_view> names,
                                const std::function<void(const ReplyReader&)>& visit) const {
    // One reader for every element, moved from one to the next with its handles.
    ReplyReader element(JsonTree(), Where());
    element.index_ = 0;
    element.foundCount_ = std::min(names.size(), kMostFound);
    std::copy_n(names.begin(), element.foundCount_, element.foundNames_.begin());
    const std::span<const std::string_view> wanted(element.foundNames_.data(), element.foundCount_);
    const std::span<JsonTree> found(element.found_.data(), element.foundCount_);
    node_.ForEachRecord(wanted, found, [&](const JsonTree& child) {
        element.node_ = child;
        visit(element);
        ++element.index_;
    });
}

std::size_t ReplyReader::RecordRoom(std::size_t recordSize) const {
    return std::min(node_.ElementCount(), node_.TextSize() / recordSize);
}

std::map<std::string, ReplyReader> ReplyReader::Members() const {
    std::map<std::string, ReplyReader> members;
    for (auto& [name, value] : node_.ChildrenMap()) {
        members.emplace(name, ReplyReader(value, PathOf(name)));
    }
    return members;
}

std::string ReplyReader::Text(std::string_view name) const {
    JsonTree lookedUp;
    if (auto text = Present(name, lookedUp).Text()) return std::move(*text);
    WrongKind(name, "a text");
}

std::int64_t ReplyReader::Integer(std::string_view name) const {
    JsonTree lookedUp;
    if (auto number = Present(name, lookedUp).Integer()) return *number;
    WrongKind(name, "a number");
}

bool ReplyReader::Boolean(std::string_view name) const {
    JsonTree lookedUp;
    if (auto flag = Present(name, lookedUp).Boolean()) return *flag;
    WrongKind(name, "a boolean");
}

std::int64_t ReplyReader::OptionalInteger(std::string_view name, std::int64_t fallback) const {
    JsonTree lookedUp;
    return MemberOf(name, lookedUp).HasValue() ? Integer(name) : fallback;
}

bool ReplyReader::OptionalBoolean(std::string_view name, bool fallback) const {
    JsonTree lookedUp;
    return MemberOf(name, lookedUp).HasValue() ? Boolean(name) : fallback;
}

const JsonTree& ReplyReader::MemberOf(std::string_view name, JsonTree& lookedUp) const {
    for (std::size_t i = 0; i < foundCount_; ++i) {
        if (foundNames_[i] == name) return found_[i];
    }
    lookedUp = node_.Member(name);  // only an object has members
    return lookedUp;
}

const JsonTree& ReplyReader::Present(std::string_view name, JsonTree& lookedUp) const {
    const JsonTree& member = MemberOf(name, lookedUp);
    if (!member.HasValue()) throw BadReply("Bad API response: missing " + PathOf(name));
    return member;
}

std::string ReplyReader::Where() const {
    return index_ == kNoIndex ? where_ : where_ + "[" + std::to_string(index_) + "]";
}

std::string ReplyReader::PathOf(std::string_view name) const {
    const std::string where = Where();
    return where.empty() ? std::string(name) : where + "." + std::string(name);
}

void ReplyReader::WrongKind(std::string_view name, std::string_view kind) const {
    throw BadReply("Bad API response: " + PathOf(name) + " is not " + std::string(kind));
}

}  // namespace tuvo
