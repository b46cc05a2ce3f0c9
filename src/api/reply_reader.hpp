#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/net/json_tree.hpp"
#include "presentation/output.hpp"

namespace tuvo {

// A successful reply that does not hold what an operation needs. The message names the member,
// e.g. "Bad API response: missing keys[2].created".
class BadReply : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Typed reads of the members of one reply object. The reader knows where in the reply its object
// sits ("usage.today", "keys[2]"), so every complaint names the member in full.
class ReplyReader {
  public:
    explicit ReplyReader(JsonTree node, std::string where = "");

    // The reader of a member object; a missing object shows up as missing members when read.
    ReplyReader Member(std::string_view name) const;
    // Calls `visit` with one reader per element of a list, named "keys[0]", "keys[1]", ..., in
    // order, one at a time; anything but an array or an object gives none.
    void ForEachElement(const std::function<void(const ReplyReader&)>& visit) const;
    // ForEachElement for a list of records that each read several members: the named members of
    // each element are found in one pass over it (each read would otherwise search the object
    // anew; so are names past the first few). The names must outlive the call, as literals do.
    void ForEachRecord(std::initializer_list<std::string_view> names,
                       const std::function<void(const ReplyReader&)>& visit) const;
    // How many records of `recordSize` bytes to make room for before reading a list of them: its
    // elements, but no more than would take the bytes of the list's text, so that the room takes
    // no more memory than the reply itself, however many elements it lists that no read accepts.
    std::size_t RecordRoom(std::size_t recordSize) const;
    // One reader per member of an object, by member name; anything but an object gives none.
    std::map<std::string, ReplyReader> Members() const;

    // Required members: throw BadReply when missing, null or of another JSON kind.
    std::string Text(std::string_view name) const;
    std::int64_t Integer(std::string_view name) const;  // truncated toward zero, clamped
    bool Boolean(std::string_view name) const;

    // Optional members: a missing or null member gives the fallback; another kind throws.
    std::int64_t OptionalInteger(std::string_view name, std::int64_t fallback = 0) const;
    bool OptionalBoolean(std::string_view name, bool fallback = false) const;

  private:
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    static constexpr std::size_t kMostFound = 4;

    // The member's value: the one found beforehand, or else `lookedUp`, which the search fills
    // (no value unless this is an object). Present throws BadReply when it has no value.
    const JsonTree& MemberOf(std::string_view name, JsonTree& lookedUp) const;
    const JsonTree& Present(std::string_view name, JsonTree& lookedUp) const;
    std::string Where() const;
    std::string PathOf(std::string_view name) const;
    [[noreturn]] void WrongKind(std::string_view name, std::string_view kind) const;

    JsonTree node_;
    // Where the object sits: `where_`, and for an element of a list the index in it, put together
    // only when a complaint names it.
    std::string where_;
    std::size_t index_ = kNoIndex;
    std::size_t foundCount_ = 0;  // members already looked up, and their values
    std::array<std::string_view, kMostFound> foundNames_;
    std::array<JsonTree, kMostFound> found_;
};

// Runs a reply conversion; a BadReply ends the process through ErrorDie with its message.
template <class Conversion>
auto ConvertOrDie(Conversion&& convert) -> decltype(convert()) {
    try {
        return convert();
    } catch (const BadReply& bad) {
        ErrorDie(bad.what());
    }
}

}  // namespace tuvo
