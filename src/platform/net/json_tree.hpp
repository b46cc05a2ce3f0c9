#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo {

// A handle on one node of a JSON tree. Handles share the tree they point into; a handle may hold
// no value, which is what a failed look-up gives. A member whose value is null reads as missing.
// Numbers are IEEE doubles, also where the JSON text shows an integer.
class JsonTree {
  public:
    enum class Kind { None, Null, Text, Number, Boolean, Array, Object };

    JsonTree();  // a handle with no value
    static JsonTree NewObject();
    // Exactly one JSON value with optional white space around it; nullopt for anything else,
    // including nesting deeper than a fixed limit. In texts, each byte that is not valid UTF-8
    // and each lone surrogate escape (\ud800) reads as U+FFFD.
    static std::optional<JsonTree> Parse(std::string_view text);

    // Set one member of an object to a text, or to an object of text members.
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

    bool HasValue() const;  // false for no value and for null
    Kind kind() const;
    std::vector<JsonTree> Children() const;  // array elements in order, or object member values
    std::map<std::string, JsonTree> ChildrenMap() const;  // object members; else empty

    // Typed leaf reads: nullopt when the node is not of that kind.
    std::optional<std::string> Text() const;
    std::optional<double> Number() const;
    std::optional<bool> Boolean() const;
    // The number truncated toward zero, clamped to the int64 range (NaN gives 0).
    std::optional<std::int64_t> Integer() const;

  private:
    JsonTree(std::shared_ptr<nlohmann::json> root, nlohmann::json* node);
    static JsonTree Own(nlohmann::json value);
    JsonTree At(nlohmann::json* node) const { return JsonTree(root_, node); }
    JsonTree Walk(const std::vector<std::string_view>& keys, std::size_t next) const;

    std::shared_ptr<nlohmann::json> root_;  // keeps the whole tree alive
    nlohmann::json* node_ = nullptr;        // the node inside it; null for no value
};

}  // namespace tuvo
