/*
 * Builds the reply by appending to one string, while two flags place the commas and closing
 * braces. The constructor opens the list, Row starts each object, and Finish closes what is open
 * and moves the text out. Row must be called before the first member, because members go into
 * whatever object is open.
 */
#include "server/api/json_list_writer.hpp"

#include <array>

#include "platform/core/utf8.hpp"

namespace tuvo::server {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The escape of a character below U+0020 or of '"' and '\', or empty for one written as is.
std::string_view EscapeOf(unsigned char byte) {
    static constexpr std::array<std::string_view, 0x20> kControls = {
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    if (byte < kControls.size()) return kControls[byte];
    if (byte == '"') return "\\\"";
    if (byte == '\\') return "\\\\";
    return {};
}

// Appends the text as a JSON string. Runs that need no change are copied in one go.
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        std::string_view replacement;
        std::size_t size = 1;
        // A multi-byte sequence is stepped over whole; an invalid step becomes one replacement
        // character, whatever its size.
        if (byte >= 0x80) {
            const Utf8Step step = DecodeUtf8(text, at);
            size = step.size;
            if (!step.valid()) replacement = kReplacementCharacter;
        } else {
            replacement = EscapeOf(byte);
        }
        if (!replacement.empty()) {
            // For the text a"b, the quote at 1 appends a and then the escape, and sets copied to
            // 2; the tail b follows after the loop.
            out.append(text.substr(copied, at - copied)).append(replacement);
            copied = at + size;
        }
        at += size;
    }
    out.append(text.substr(copied)) += '"';
}

}  // namespace

JsonListWriter::JsonListWriter(std::string_view list) {
    text_ += '{';
    Name(list);
    text_ += '[';
}

JsonListWriter& JsonListWriter::Row() {
    // A row is closed only here or in Finish, since its last member is not known earlier.
    if (!first_row_) text_ += "},";
    text_ += '{';
    first_row_ = false;
    first_member_ = true;
    return *this;
}

JsonListWriter& JsonListWriter::Text(std::string_view name, std::string_view value) {
    Name(name);
    AppendString(text_, value);
    return *this;
}

JsonListWriter& JsonListWriter::Number(std::string_view name, std::int64_t value) {
    Name(name);
    text_ += std::to_string(value);
    return *this;
}

std::string JsonListWriter::Finish() && {
    // Without rows only the list and the outer object are open, giving {"keys":[]} for a list
    // named keys.
    text_ += first_row_ ? "]}" : "}]}";
    return std::move(text_);
}

void JsonListWriter::Name(std::string_view name) {
    if (!first_member_) text_ += ',';
    first_member_ = false;
    // Names bypass AppendString, so they must hold nothing that needs escaping.
    text_ += '"';
    text_.append(name).append("\":");
}

}  // namespace tuvo::server
