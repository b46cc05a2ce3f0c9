#include "platform/net/json_tree.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/net/string_repair.hpp"

namespace tuvo {
namespace {

using nlohmann::json;

// Deeper replies are refused while parsing: copying or printing a tree recurses once per level,
// so an unbounded depth would let a hostile reply overflow the stack.
constexpr int kMaxDepth = 512;

struct TooDeep {};

// JSON text that is also safe to embed in HTML: the usual writer's extra escapes.
std::string EscapeHtmlSensitive(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            escaped += "\\u003c";
        } else if (c == '>') {
            escaped += "\\u003e";
        } else if (c == '&') {
            escaped += "\\u0026";
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            escaped += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

JsonTree::JsonTree() = default;

JsonTree::JsonTree(std::shared_ptr<json> root, json* node) : root_(std::move(root)), node_(node) {}

JsonTree JsonTree::Own(json value) {
    auto root = std::make_shared<json>(std::move(value));
    json* node = root.get();
    return JsonTree(std::move(root), node);
}

JsonTree JsonTree::NewObject() {
    return Own(json::object());
}

std::optional<JsonTree> JsonTree::Parse(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) return std::nullopt;  // not white space
    const json::parser_callback_t refuseDeepNesting = [](int depth, json::parse_event_t event,
                                                         json&) {
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth >= kMaxDepth) {
            throw TooDeep{};
        }
        return true;
    };
    // A reply with a bad byte or a lone surrogate in a text still reads, with U+FFFD in its place.
    const std::optional<std::string> repaired = RepairJsonStrings(text);
    try {
        return Own(json::parse(repaired ? std::string_view(*repaired) : text, refuseDeepNesting));
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const TooDeep&) {
        return std::nullopt;
    }
}

void JsonTree::Set(std::string_view key, std::string_view value) {
    if (node_ && node_->is_object()) (*node_)[std::string(key)] = std::string(value);
}

void JsonTree::Set(std::string_view key, const std::map<std::string, std::string>& value) {
    if (node_ && node_->is_object()) (*node_)[std::string(key)] = json(value);
}

std::string JsonTree::Serialize() const {
    if (!node_) return "{}";
    return EscapeHtmlSensitive(node_->dump(-1, ' ', false, json::error_handler_t::replace));
}

JsonTree JsonTree::Walk(const std::vector<std::string_view>& keys, std::size_t next) const {
    if (!node_) return {};
    if (next == keys.size()) return *this;
    if (node_->is_object()) {
        const auto member = node_->find(keys[next]);
        if (member == node_->end()) return {};
        return At(&*member).Walk(keys, next + 1);
    }
    if (node_->is_array()) {
        json gathered = json::array();
        for (json& element : *node_) {
            const JsonTree found = At(&element).Walk(keys, next);
            if (found.HasValue()) gathered.push_back(*found.node_);
        }
        if (gathered.empty()) return {};
        return Own(std::move(gathered));
    }
    return {};
}

JsonTree JsonTree::Lookup(const std::vector<std::string_view>& keys) const {
    return Walk(keys, 0);
}

JsonTree JsonTree::Path(std::string_view dotted) const {
    std::vector<std::string_view> keys;
    for (std::size_t start = 0;;) {
        const std::size_t dot = dotted.find('.', start);
        keys.push_back(dotted.substr(start, dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return Lookup(keys);
}

bool JsonTree::Exists(const std::vector<std::string_view>& keys) const {
    return Lookup(keys).HasValue();
}

bool JsonTree::HasValue() const {
    return node_ && !node_->is_null();
}

JsonTree::Kind JsonTree::kind() const {
    if (!node_) return Kind::None;
    switch (node_->type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return Kind::Null;
        case json::value_t::string:
            return Kind::Text;
        case json::value_t::boolean:
            return Kind::Boolean;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return Kind::Number;
        case json::value_t::array:
            return Kind::Array;
        case json::value_t::object:
        case json::value_t::binary:
            break;
    }
    return Kind::Object;
}

std::vector<JsonTree> JsonTree::Children() const {
    std::vector<JsonTree> children;
    if (node_ && node_->is_structured()) {
        children.reserve(node_->size());
        for (json& child : *node_) children.push_back(At(&child));
    }
    return children;
}

std::map<std::string, JsonTree> JsonTree::ChildrenMap() const {
    std::map<std::string, JsonTree> children;
    if (node_ && node_->is_object()) {
        for (auto& [name, value] : node_->items()) children.emplace(name, At(&value));
    }
    return children;
}

std::optional<std::string> JsonTree::Text() const {
    if (!node_ || !node_->is_string()) return std::nullopt;
    return node_->get<std::string>();
}

std::optional<double> JsonTree::Number() const {
    if (!node_ || !node_->is_number()) return std::nullopt;
    return node_->get<double>();
}

std::optional<bool> JsonTree::Boolean() const {
    if (!node_ || !node_->is_boolean()) return std::nullopt;
    return node_->get<bool>();
}

std::optional<std::int64_t> JsonTree::Integer() const {
    const std::optional<double> number = Number();
    if (!number) return std::nullopt;
    using Limits = std::numeric_limits<std::int64_t>;
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(*number)) return 0;
    if (*number >= kTwoTo63) return Limits::max();
    if (*number < -kTwoTo63) return Limits::min();
    return static_cast<std::int64_t>(*number);  // truncates toward zero
}

}  // namespace tuvo
