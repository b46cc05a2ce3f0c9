#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/json_check.hpp"

namespace tuvo {

// A handle on one node of a JSON tree. Handles share the tree they point into; a handle may hold
// no value, which is what a failed look-up gives. A member whose value is null reads as missing;
// of two members with the same name the later one counts. Numbers are IEEE doubles, also where
// the JSON text shows an integer.
//
// The tree is its checked JSON text, read where a handle points each time it is asked, with the
// ends and counts of its long lists near the top (so that a look-up steps over them, and a count
// of their elements takes no scan): a parsed reply takes little more memory than its text, and
// reading each node of it once costs time in proportion to the text.
class JsonTree {
  public:
    enum class Kind { None, Null, Text, Number, Boolean, Array, Object };

    JsonTree();  // a handle with no value
    static JsonTree NewObject();
    // Exactly one JSON value with optional white space around it; nullopt for anything else,
    // including nesting deeper than a fixed limit. In texts, each byte that is not valid UTF-8
    // and each lone surrogate escape (\ud800) reads as U+FFFD.
    static std::optional<JsonTree> Parse(std::string text);

    // Set one member of an object to a text, or to an object of text members. The handle then
    // holds a tree of its own; other handles keep the tree they had. Costs the size of the object.
    void Set(std::string_view key, std::string_view value);
    void Set(std::string_view key, const std::map<std::string, std::string>& value);

    // Compact JSON, members in ascending byte order, <, >, &, U+2028 and U+2029 as \u escapes,
    // invalid UTF-8 replaced by U+FFFD. A handle with no value gives "{}".
    std::string Serialize() const;

    // Walks the keys; on an array applies the remaining keys to every element and gathers the
    // results that have a value into a new array (no value if none has one).
    JsonTree Lookup(const std::vector<std::string_view>& keys) const;
    JsonTree Path(std::string_view dotted) const;  // "user.email"
    bool Exists(const std::vector<std::string_view>& keys) const;
    // One member of an object: Lookup({name}) without its list. No value unless this is an object.
    JsonTree Member(std::string_view name) const;
    // Several members in one pass over the object: one handle per name, in the order of `names`,
    // each as Member would give it.
    std::vector<JsonTree> Members(const std::vector<std::string_view>& names) const;
    // The same into `found`, one handle per name (as many as there are names). A handle there that
    // points into this tree already is moved to its new node rather than replaced, so reading
    // record after record of one list changes no count of the tree's users.
    void Members(std::span<const std::string_view> names, std::span<JsonTree> found) const;

    bool HasValue() const;  // false for no value and for null
    Kind kind() const;
    std::vector<JsonTree> Children() const;  // array elements in order, or object member values
    std::size_t ElementCount() const;        // of an array; 0 for anything else
    std::size_t TextSize() const;            // the bytes of this node's JSON text
    // Calls `visit` with each child in the order of Children(), without gathering an array's. An
    // array's elements come through one handle that moves from each to the next (a copy of it
    // stays where it was made).
    void ForEachChild(const std::function<void(const JsonTree&)>& visit) const;
    std::map<std::string, JsonTree> ChildrenMap() const;  // object members; else empty
    // ForEachChild for a list of records: at each visit, `found` holds the child's members named
    // in `names`, as Members gives them. Each element of an array is read once, not skipped over
    // again after its members are found.
    void ForEachRecord(std::span<const std::string_view> names, std::span<JsonTree> found,
                       const std::function<void(const JsonTree&)>& visit) const;

    // Typed leaf reads: nullopt when the node is not of that kind.
    std::optional<std::string> Text() const;
    std::optional<double> Number() const;
    std::optional<bool> Boolean() const;
    // The number truncated toward zero, clamped to the int64 range (NaN gives 0).
    std::optional<std::int64_t> Integer() const;

  private:
    struct Document;  // the text and the index of its long containers
    static constexpr std::size_t kEndUnknown = std::string_view::npos;

    JsonTree(std::shared_ptr<const Document> document, std::size_t at,
             std::size_t end = kEndUnknown);
    // Text that is known to be one JSON value, with the index of its long containers.
    static JsonTree Own(std::string text, ContainerIndex longContainers = {});
    JsonTree At(std::size_t at, std::size_t end = kEndUnknown) const {
        return JsonTree(document_, at, end);
    }
    void MoveTo(std::size_t at, std::size_t end = kEndUnknown) {
        at_ = at;
        end_ = end;
    }
    JsonTree Walk(const std::vector<std::string_view>& keys, std::size_t next) const;
    // Members into `found`; gives the offset just past this object, or npos when it is none.
    std::size_t FindMembers(std::span<const std::string_view> names,
                            std::span<JsonTree> found) const;
    std::string_view Value() const;                              // this node's text
    char Lead() const;                                           // its first byte; 0 for no value
    std::string_view Json() const;                               // the whole tree's text
    std::size_t EndOf(std::size_t at) const;                     // just past the value at `at`
    const ContainerSpan* LongContainerAt(std::size_t at) const;  // null unless one starts there
    // EndOf as the walks of the text take it.
    auto EndFinder() const {
        return [this](std::size_t at) { return EndOf(at); };
    }

    std::shared_ptr<const Document> document_;  // the whole tree; null for no value
    std::size_t at_ = 0;                        // where this node's value starts in its text
    std::size_t end_ = kEndUnknown;             // just past the value, once a walk has found it
};

}  // namespace tuvo
