/*
 * Reads JSON without building nodes: a handle is a shared document plus the offset where its value
 * starts, and each question is answered from the text at that offset. Parse checks the text, tries
 * again with repaired strings if the check refuses it, and stores it beside an index of long
 * containers. Look-ups walk members and elements, stepping over values with EndOf, which tries
 * that index before it scans. A document is const once made, so Set, and a Walk that gathers
 * results from an array, write new text and wrap it in a new document through Own.
 */
#include "platform/net/json_tree.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/net/json_check.hpp"
#include "platform/net/json_text.hpp"
#include "platform/net/string_repair.hpp"

namespace tuvo {
namespace {

using nlohmann::json;

// Deeper replies are refused while parsing: printing a tree recurses once per level, so an
// unbounded depth would let a hostile reply overflow the stack.
constexpr int kMaxDepth = 512;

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
            // The loop's own step passes the first byte and this passes the other two, so no part
            // of the three-byte character is copied after its escape.
            i += 2;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// Handles hold offsets into this text, so it must not change while one points here; an edit makes
// another document. The index must be in ascending order of start, because LongContainerAt
// searches it by halves.
struct JsonTree::Document {
    std::string text;
    ContainerIndex longContainers;
};

JsonTree::JsonTree() = default;

JsonTree::JsonTree(std::shared_ptr<const Document> document, std::size_t at, std::size_t end)
    : document_(std::move(document)), at_(at), end_(end) {}

JsonTree JsonTree::Own(std::string text, ContainerIndex longContainers) {
    // Found before the text is moved into the document. With the default empty index the tree
    // still reads correctly; EndOf and ElementCount then scan instead.
    const std::size_t at = json_text::SkipSpace(text, 0);
    return JsonTree(
        std::make_shared<const Document>(Document{std::move(text), std::move(longContainers)}), at);
}

JsonTree JsonTree::NewObject() {
    return Own("{}");
}

std::optional<JsonTree> JsonTree::Parse(std::string text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) return std::nullopt;  // not white space
    if (std::optional<ContainerIndex> index = CheckOneJsonValue(text, kMaxDepth)) {
        return Own(std::move(text), std::move(*index));
    }
    // A reply with a bad byte or a lone surrogate in a text still reads, with U+FFFD in its place.
    // The check refuses both, so only a refused text can need the repair.
    std::optional<std::string> repaired = RepairJsonStrings(text);
    if (!repaired) return std::nullopt;
    // Checked afresh because the index must fit the repaired text: U+FFFD takes three bytes, so
    // replacing one bad byte shifts every later offset by two.
    std::optional<ContainerIndex> index = CheckOneJsonValue(*repaired, kMaxDepth);
    if (!index) return std::nullopt;
    return Own(std::move(*repaired), std::move(*index));
}

namespace {

// The tree's text as the library's value (a set or a print reads the whole node anyway).
json Materialized(std::string_view value) {
    return json::parse(value);
}

// The object's text with one member set (invalid UTF-8 in it replaced: the text stays JSON).
std::string WithMember(std::string_view object, std::string_view key, json member) {
    json updated = Materialized(object);
    updated[std::string(key)] = std::move(member);
    return updated.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

void JsonTree::Set(std::string_view key, std::string_view value) {
    // Value() views the current document, which stays alive until WithMember has returned its own
    // string and the assignment lets go of it. On anything but an object, a handle with no value
    // included, the call does nothing.
    if (kind() == Kind::Object) *this = Own(WithMember(Value(), key, json(std::string(value))));
}

void JsonTree::Set(std::string_view key, const std::map<std::string, std::string>& value) {
    if (kind() == Kind::Object) *this = Own(WithMember(Value(), key, json(value)));
}

std::string JsonTree::Serialize() const {
    if (!document_) return "{}";
    return EscapeHtmlSensitive(
        Materialized(Value()).dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string_view JsonTree::Value() const {
    if (!document_) return {};
    // The end is worked out here when no walk has recorded it, and it is not kept, so asking such
    // a handle again repeats the work.
    return Json().substr(at_, (end_ != kEndUnknown ? end_ : EndOf(at_)) - at_);
}

char JsonTree::Lead() const {
    // No JSON value starts with a zero byte, so it can stand for "no value" and callers can test
    // the lead without checking document_ first.
    return document_ ? document_->text[at_] : '\0';
}

std::string_view JsonTree::Json() const {
    return document_->text;
}

std::size_t JsonTree::EndOf(std::size_t at) const {
    const char lead = document_->text[at];
    if (lead == '{' || lead == '[') {
        if (const ContainerSpan* container = LongContainerAt(at)) return container->end;
    }
    return json_text::ValueEnd(Json(), at);
}

const ContainerSpan* JsonTree::LongContainerAt(std::size_t at) const {
    const ContainerIndex& longContainers = document_->longContainers;
    // Finds the first span that starts at or after `at`; only an exact match counts, since a later
    // start belongs to another container.
    const auto found = std::lower_bound(
        longContainers.begin(), longContainers.end(), at,
        [](const ContainerSpan& span, std::size_t start) { return span.start < start; });
    return found != longContainers.end() && found->start == at ? &*found : nullptr;
}

JsonTree JsonTree::Member(std::string_view name) const {
    return Members({name}).front();
}

std::vector<JsonTree> JsonTree::Members(const std::vector<std::string_view>& names) const {
    std::vector<JsonTree> found(names.size());
    Members(names, found);
    return found;
}

void JsonTree::Members(std::span<const std::string_view> names, std::span<JsonTree> found) const {
    FindMembers(names, found);
}

std::size_t JsonTree::FindMembers(std::span<const std::string_view> names,
                                  std::span<JsonTree> found) const {
    // No value can start at this offset, so it marks a handle that keeps its share of the document
    // but has no node yet.
    constexpr std::size_t kUnfound = std::string::npos;  // only while this runs
    const auto ours = [&](const JsonTree& handle) {
        return document_ && handle.document_ == document_;
    };
    // Clears what the last record left behind, so a member missing from this one cannot show an
    // old value.
    for (JsonTree& handle : found) {
        if (ours(handle)) {
            handle.MoveTo(kUnfound);
        } else {
            handle = JsonTree();
        }
    }
    std::size_t end = std::string_view::npos;
    if (Lead() == '{') {
        std::string decoded;
        const auto visit = [&](std::string_view token, std::size_t valueAt, std::size_t valueEnd) {
            const std::string_view name = json_text::StringText(token, decoded);
            // Goes on after a match: a name asked for twice fills both handles, and a repeated
            // member overwrites the earlier one, so {"a":1,"a":2} gives 2 for "a".
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (name != names[i]) continue;
                if (ours(found[i])) {
                    found[i].MoveTo(valueAt, valueEnd);
                } else {
                    found[i] = At(valueAt, valueEnd);
                }
            }
        };
        end = json_text::ForEachMember(Json(), at_, visit, EndFinder());
    }
    // Handles still at the mark must become empty before anyone reads them, as the mark is no
    // offset into the text.
    for (JsonTree& handle : found) {
        if (ours(handle) && handle.at_ == kUnfound) handle = JsonTree();
    }
    return end;
}

void JsonTree::ForEachRecord(std::span<const std::string_view> names, std::span<JsonTree> found,
                             const std::function<void(const JsonTree&)>& visit) const {
    if (Lead() != '[') {
        ForEachChild([&](const JsonTree& child) {
            child.Members(names, found);
            visit(child);
        });
        return;
    }
    JsonTree element = *this;
    json_text::ForEachElement(
        Json(), at_,
        [&](std::size_t at) {
            element.MoveTo(at);
            const std::size_t end = element.FindMembers(names, found);
            // Records the end that the member walk came upon, so Value() in the visit need not
            // look for it. For an element that is no object the end is npos, which reads as
            // unknown here and makes ForEachElement call EndFinder.
            element.MoveTo(at, end);
            visit(element);
            return end;
        },
        EndFinder());
}

JsonTree JsonTree::Walk(const std::vector<std::string_view>& keys, std::size_t next) const {
    if (!document_) return {};
    // Tested before the array case, so an array reached by the last key is returned whole rather
    // than gathered again.
    if (next == keys.size()) return *this;
    if (Lead() == '{') return Member(keys[next]).Walk(keys, next + 1);
    if (Lead() != '[') return {};
    std::string gathered;
    json_text::ForEachElement(
        Json(), at_,
        [&](std::size_t elementAt) {
            // An array uses up no key, so `next` is passed on unchanged: the keys a, b on
            // {"a":[{"b":1},{},{"b":2}]} visit three elements and gather [1,2].
            const JsonTree found = At(elementAt).Walk(keys, next);
            if (found.HasValue()) {
                gathered.append(gathered.empty() ? "[" : ",").append(found.Value());
            }
        },
        EndFinder());
    if (gathered.empty()) return {};
    return Own(std::move(gathered.append("]")));
}

JsonTree JsonTree::Lookup(const std::vector<std::string_view>& keys) const {
    return Walk(keys, 0);
}

JsonTree JsonTree::Path(std::string_view dotted) const {
    std::vector<std::string_view> keys;
    for (std::size_t start = 0;;) {
        const std::size_t dot = dotted.find('.', start);
        // At the last key `dot` is npos; the length is then still larger than what remains, and
        // substr cuts it to the end.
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
    return document_ && Lead() != 'n';
}

JsonTree::Kind JsonTree::kind() const {
    switch (Lead()) {
        case '\0':
            return Kind::None;
        case 'n':
            return Kind::Null;
        case '"':
            return Kind::Text;
        case 't':
        case 'f':
            return Kind::Boolean;
        case '[':
            return Kind::Array;
        case '{':
            return Kind::Object;
        default:
            return Kind::Number;
    }
}

void JsonTree::ForEachChild(const std::function<void(const JsonTree&)>& visit) const {
    if (Lead() == '[') {
        // One copy shares the document for the whole walk, and moving it changes only offsets.
        JsonTree element = *this;
        json_text::ForEachElement(
            Json(), at_,
            [&](std::size_t at) {
                element.MoveTo(at);
                visit(element);
            },
            EndFinder());
    } else {
        // Members come in byte order of their names, not in text order, and a repeated name is
        // visited once. A text, number, boolean, null or missing value gives an empty map, so
        // nothing is visited.
        for (const auto& [name, value] : ChildrenMap()) visit(value);
    }
}

std::size_t JsonTree::TextSize() const {
    return Value().size();
}

std::size_t JsonTree::ElementCount() const {
    if (Lead() != '[') return 0;
    if (const ContainerSpan* container = LongContainerAt(at_)) return container->count;
    std::size_t count = 0;
    json_text::ForEachElement(
        Json(), at_, [&](std::size_t) { ++count; }, EndFinder());
    return count;
}

std::vector<JsonTree> JsonTree::Children() const {
    std::vector<JsonTree> children;
    ForEachChild([&](const JsonTree& child) { children.push_back(child); });
    return children;
}

std::map<std::string, JsonTree> JsonTree::ChildrenMap() const {
    std::map<std::string, JsonTree> children;
    if (Lead() != '{') return children;
    json_text::ForEachMember(
        Json(), at_,
        [&](std::string_view token, std::size_t valueAt, std::size_t valueEnd) {
            // Replaces an earlier entry of the same decoded name, which keeps the rule of
            // FindMembers that the later member counts.
            children.insert_or_assign(json_text::DecodeString(token), At(valueAt, valueEnd));
        },
        EndFinder());
    return children;
}

std::optional<std::string> JsonTree::Text() const {
    if (Lead() != '"') return std::nullopt;
    return json_text::DecodeString(Value());
}

std::optional<double> JsonTree::Number() const {
    if (kind() != Kind::Number) return std::nullopt;
    return json_text::NumberValue(Value());
}

std::optional<bool> JsonTree::Boolean() const {
    if (kind() != Kind::Boolean) return std::nullopt;
    return Lead() == 't';
}

std::optional<std::int64_t> JsonTree::Integer() const {
    const std::optional<double> number = Number();
    if (!number) return std::nullopt;
    using Limits = std::numeric_limits<std::int64_t>;
    // 2^63 is exact as a double while the largest int64, 2^63 - 1, is not, so the upper test uses
    // >= on this value. -2^63 is itself an int64, so the lower test is a strict <.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(*number)) return 0;
    if (*number >= kTwoTo63) return Limits::max();
    if (*number < -kTwoTo63) return Limits::min();
    // Only values inside the range get here, as converting one outside it is undefined: -2.7 gives
    // -2, while 1e19 was clamped above.
    return static_cast<std::int64_t>(*number);  // truncates toward zero
}

}  // namespace tuvo
