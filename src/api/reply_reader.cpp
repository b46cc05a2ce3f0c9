#include "api/reply_reader.hpp"

#include <algorithm>
#include <span>
#include <utility>

namespace tuvo {

ReplyReader::ReplyReader(JsonTree node, std::string where)
    : node_(std::move(node)), where_(std::move(where)) {}

ReplyReader ReplyReader::Member(std::string_view name) const {
    return ReplyReader(MemberOf(name), PathOf(name));
}

void ReplyReader::ForEachElement(const std::function<void(const ReplyReader&)>& visit) const {
    // One reader for every element, moved from one to the next.
    ReplyReader element(JsonTree(), Where());
    element.index_ = 0;
    node_.ForEachChild([&](const JsonTree& child) {
        element.node_ = child;
        visit(element);
        ++element.index_;
    });
}

std::map<std::string, ReplyReader> ReplyReader::Members() const {
    std::map<std::string, ReplyReader> members;
    for (auto& [name, value] : node_.ChildrenMap()) {
        members.emplace(name, ReplyReader(value, PathOf(name)));
    }
    return members;
}

ReplyReader ReplyReader::Reading(std::initializer_list<std::string_view> names) const {
    ReplyReader reader(node_, where_);
    reader.index_ = index_;
    reader.foundCount_ = std::min(names.size(), kMostFound);
    std::copy_n(names.begin(), reader.foundCount_, reader.foundNames_.begin());
    const std::span<const std::string_view> found(reader.foundNames_.data(), reader.foundCount_);
    node_.Members(found, std::span(reader.found_.data(), reader.foundCount_));
    return reader;
}

std::string ReplyReader::Text(std::string_view name) const {
    if (auto text = Present(name).Text()) return std::move(*text);
    WrongKind(name, "a text");
}

std::int64_t ReplyReader::Integer(std::string_view name) const {
    if (auto number = Present(name).Integer()) return *number;
    WrongKind(name, "a number");
}

bool ReplyReader::Boolean(std::string_view name) const {
    if (auto flag = Present(name).Boolean()) return *flag;
    WrongKind(name, "a boolean");
}

std::int64_t ReplyReader::OptionalInteger(std::string_view name, std::int64_t fallback) const {
    return MemberOf(name).HasValue() ? Integer(name) : fallback;
}

bool ReplyReader::OptionalBoolean(std::string_view name, bool fallback) const {
    return MemberOf(name).HasValue() ? Boolean(name) : fallback;
}

JsonTree ReplyReader::MemberOf(std::string_view name) const {
    for (std::size_t i = 0; i < foundCount_; ++i) {
        if (foundNames_[i] == name) return found_[i];
    }
    return node_.Member(name);  // only an object has members
}

JsonTree ReplyReader::Present(std::string_view name) const {
    JsonTree member = MemberOf(name);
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
