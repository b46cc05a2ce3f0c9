// JsonTree: parse, every look-up and every leaf read on every node, set, and serialise.
//
// Input: a first line of look-up keys separated by "." and the JSON text after it.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/net/json_tree.hpp"
#include "utf8_check.hpp"

namespace {

using tuvo::JsonTree;

std::vector<std::string_view> SplitAtDots(std::string_view path) {
    std::vector<std::string_view> keys;
    while (true) {
        const std::size_t dot = path.find('.');
        keys.push_back(path.substr(0, dot));
        if (dot == std::string_view::npos) return keys;
        path.remove_prefix(dot + 1);
    }
}

void CheckLeafReads(const JsonTree& node) {
    const JsonTree::Kind kind = node.kind();
    const auto text = node.Text();
    FUZZ_CHECK(text.has_value() == (kind == JsonTree::Kind::Text));
    // Bad bytes and lone surrogates in the input read as U+FFFD: a text is always valid UTF-8.
    if (text) FUZZ_CHECK(IsUtf8(*text));
    FUZZ_CHECK(node.Boolean().has_value() == (kind == JsonTree::Kind::Boolean));
    const auto number = node.Number();
    const auto integer = node.Integer();
    FUZZ_CHECK(number.has_value() == (kind == JsonTree::Kind::Number));
    FUZZ_CHECK(integer.has_value() == number.has_value());
    if (number && std::isfinite(*number) && std::fabs(*number) < 9.0e18) {
        FUZZ_CHECK(*integer == static_cast<std::int64_t>(std::trunc(*number)));
    }
}

// Visits every node below `node`, reading it every way there is.
void Walk(const JsonTree& node) {
    CheckLeafReads(node);
    const std::vector<JsonTree> children = node.Children();
    const auto members = node.ChildrenMap();
    const JsonTree::Kind kind = node.kind();
    if (kind != JsonTree::Kind::Array && kind != JsonTree::Kind::Object) {
        FUZZ_CHECK(children.empty());
    }
    if (kind != JsonTree::Kind::Object) FUZZ_CHECK(members.empty());
    if (kind == JsonTree::Kind::Object) FUZZ_CHECK(children.size() == members.size());
    for (const auto& [name, value] : members) {
        FUZZ_CHECK(IsUtf8(name));
        FUZZ_CHECK(node.Exists({name}) == value.HasValue());
    }
    for (const JsonTree& child : children) Walk(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view path = input.substr(0, lineEnd);
    const std::string_view json =
        lineEnd == std::string_view::npos ? std::string_view{} : input.substr(lineEnd + 1);

    const auto tree = JsonTree::Parse(std::string(json));
    if (!tree) return 0;

    // The serialised form is JSON again and is a fixed point of parse + serialise.
    const std::string compact = tree->Serialize();
    const auto again = JsonTree::Parse(compact);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->Serialize() == compact);

    Walk(*tree);

    const std::vector<std::string_view> keys = SplitAtDots(path);
    const JsonTree found = tree->Lookup(keys);
    FUZZ_CHECK(tree->Exists(keys) == found.HasValue());
    FUZZ_CHECK(tree->Path(path).Serialize() == found.Serialize());
    Walk(found);

    // Setting members on a new object: each key holds the last text set for it.
    JsonTree body = JsonTree::NewObject();
    for (const std::string_view key : keys) body.Set(key, json.substr(0, 64));
    body.Set("settings", {{std::string(path), std::string(json.substr(0, 16))}});
    FUZZ_CHECK(JsonTree::Parse(body.Serialize()).has_value());
    return 0;
}
