#include <charconv>
#include <cstdint>
#include <vector>

#include "platform/core/decimal.hpp"
#include "platform/core/utf8.hpp"
#include "platform/settings/format_readers.hpp"

namespace tuvo {
namespace {

// Lists, objects and blocks deeper than this are refused rather than followed.
constexpr int kMaxNesting = 128;

// A String can be empty just as End and Invalid are, so tell tokens apart by kind, not by text.
struct Token {
    enum class Kind { Identifier, String, Number, Punctuation, End, Invalid };
    Kind kind;
    std::string text;  // strings unescaped; punctuation as its one character
};

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsIdentifierPart(char c) {
    return IsIdentifierStart(c) || IsDigit(c) || c == '-' || c == '.';
}

// Walks the text once, with pos_ at the first character not yet consumed. The text is only viewed
// and must outlive the lexer; tokens own their text.
class Lexer {
  public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // The next token; End at the end of the text, Invalid where no token can start or end.
    Token Next() {
        if (!SkipBlanksAndComments()) {
            // An unterminated comment also ends the skip with false; failed_ keeps it from passing
            // for a proper end of the text.
            return {failed_ ? Token::Kind::Invalid : Token::Kind::End, ""};
        }
        auto token = Lex();
        return token ? std::move(*token) : Token{Token::Kind::Invalid, ""};
    }

  private:
    // False at the end of the text (or at an unterminated comment, which also fails the lexer).
    bool SkipBlanksAndComments() {
        while (pos_ < text_.size()) {
            const std::string_view rest = text_.substr(pos_);
            if (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n') {
                ++pos_;
            } else if (rest[0] == '#' || rest.starts_with("//")) {
                pos_ = std::min(text_.find('\n', pos_), text_.size());
            } else if (rest.starts_with("/*")) {
                const std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    failed_ = true;
                    return false;
                }
                pos_ = end + 2;
            } else {
                return true;
            }
        }
        return false;
    }

    std::optional<Token> Lex() {
        const char c = text_[pos_];
        if (c == '"') return QuotedString();
        if (text_.compare(pos_, 2, "<<") == 0) return Heredoc();
        if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
            // Gathers any run of characters a number may hold, so "1-2" becomes one token here and
            // NumberText refuses it.
            return Take(Token::Kind::Number, [](char d) {
                return IsDigit(d) || d == '.' || d == 'e' || d == 'E' || d == '+' || d == '-';
            });
        }
        if (IsIdentifierStart(c)) return Take(Token::Kind::Identifier, IsIdentifierPart);
        if (std::string_view("={}[],:").find(c) != std::string_view::npos) {
            ++pos_;
            return Token{Token::Kind::Punctuation, std::string(1, c)};
        }
        return std::nullopt;
    }

    template <class Predicate>
    Token Take(Token::Kind kind, Predicate belongs) {
        // Takes the first character untested, so callers check it before or after. At the end of
        // the text this yields an empty string, which Heredoc relies on.
        const std::size_t start = pos_++;
        while (pos_ < text_.size() && belongs(text_[pos_])) ++pos_;
        return {kind, std::string(text_.substr(start, pos_ - start))};
    }

    std::optional<char32_t> HexEscape(std::size_t digits) {
        std::uint32_t value = 0;
        const char* first = text_.data() + pos_;
        const auto [end, error] =
            std::from_chars(first, first + std::min(digits, text_.size() - pos_), value, 16);
        if (error != std::errc{} || end != first + digits) return std::nullopt;
        pos_ += digits;
        return value;
    }

    // "..." with the escapes \n \r \t \" \\ \uXXXX and \UXXXXXXXX; anything else after a
    // backslash, or a line end before the closing quote, is an error. Template sequences such as
    // ${...} are kept as written.
    std::optional<Token> QuotedString() {
        // The two strings run in parallel: the index of the letter after the backslash picks its
        // character, so both must keep the same order and length.
        constexpr std::string_view kLetters = "nrt\"\\";
        constexpr std::string_view kCharacters = "\n\r\t\"\\";
        std::string value;
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') {
            const char c = text_[pos_++];
            if (c != '\\') {
                value += c;
                continue;
            }
            const char escape = pos_ < text_.size() ? text_[pos_++] : '\0';
            if (escape == 'u' || escape == 'U') {
                const auto codePoint = HexEscape(escape == 'u' ? 4 : 8);
                if (!codePoint) return std::nullopt;
                AppendUtf8(value, static_cast<std::int32_t>(*codePoint));
            } else if (const std::size_t letter = kLetters.find(escape);
                       letter != std::string_view::npos) {
                value += kCharacters[letter];
            } else {
                return std::nullopt;
            }
        }
        if (pos_ == text_.size() || text_[pos_] != '"') return std::nullopt;
        ++pos_;
        return Token{Token::Kind::String, std::move(value)};
    }

    // <<MARKER or <<-MARKER, a line end, lines of text, then MARKER alone on a line (blanks
    // around it allowed). The "-" form removes the indentation that all text lines share.
    std::optional<Token> Heredoc() {
        pos_ += 2;
        const bool indented = pos_ < text_.size() && text_[pos_] == '-';
        if (indented) ++pos_;
        const Token marker = Take(Token::Kind::Identifier, IsIdentifierPart);
        // Take does not test its first character, so a marker such as "9A", or none at all, is
        // caught here.
        if (marker.text.empty() || !IsIdentifierStart(marker.text[0])) return std::nullopt;
        std::size_t lineStart = text_.find('\n', pos_);
        if (lineStart == std::string_view::npos) return std::nullopt;
        std::vector<std::string_view> lines;
        for (++lineStart; lineStart <= text_.size();) {
            const std::size_t end = std::min(text_.find('\n', lineStart), text_.size());
            const std::string_view line = text_.substr(lineStart, end - lineStart);
            const std::size_t first = line.find_first_not_of(" \t");
            // The '\r' is trimmed at the end only, so the marker also matches on a line that ends
            // in CR LF.
            const std::size_t last = line.find_last_not_of(" \t\r");
            if (first != std::string_view::npos &&
                line.substr(first, last - first + 1) == marker.text) {
                pos_ = end;
                return Token{Token::Kind::String, JoinHeredoc(lines, indented)};
            }
            lines.push_back(line);
            lineStart = end + 1;
        }
        return std::nullopt;
    }

    static std::string JoinHeredoc(const std::vector<std::string_view>& lines, bool indented) {
        std::size_t common = std::string_view::npos;
        for (const std::string_view line : lines) {
            const std::size_t indent = line.find_first_not_of(" \t");
            // Blank lines do not count towards the shared indentation. Lines indented by 4 and 2
            // give common = 2, which leaves 2 and 0; a tab counts as one character, like a space.
            if (indented && indent != std::string_view::npos) common = std::min(common, indent);
        }
        if (common == std::string_view::npos) common = 0;
        std::string text;
        for (const std::string_view line : lines) {
            // A blank line can be shorter than the shared indentation, and substr throws when
            // started past the end, hence the min.
            text.append(line.substr(std::min(common, line.size()))).append("\n");
        }
        return text;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Decimal digits for an integer, the shortest decimal for a float; a number that no 64-bit value
// holds is kept as written.
std::optional<std::string> NumberText(const std::string& written) {
    const char* first = written.data();
    const char* last = first + written.size();
    const bool isInteger = written.find_first_of(".eE") == std::string::npos;
    if (isInteger) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc::result_out_of_range && end == last) return written;
        if (error != std::errc{} || end != last) return std::nullopt;
        return IntegerText(value);
    }
    double value = 0;
    const auto [end, error] = ParseDouble(first, last, value);
    if (end != last || (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return std::nullopt;
    }
    return error == std::errc{} ? FloatText(value) : written;
}

// Top-level attributes ("name = value") become members; a block ("name [labels] { ... }") gives its
// name as a member with empty text, as does an attribute whose value is a list or an object.
class Parser {
  public:
    explicit Parser(std::string_view text) : lexer_(text), next_(lexer_.Next()) {}

    std::optional<ConfigMembers> Members() {
        ConfigMembers members;
        // Body also stops at a '}', so the End test is what refuses an unmatched one at the top
        // level.
        return Body(0, &members) && Peek().kind == Token::Kind::End ? std::optional(members)
                                                                    : std::nullopt;
    }

  private:
    const Token& Peek() const { return next_; }
    Token Take() {
        // The lookahead is replaced at once, so a reference got from Peek then shows the next
        // token; keep a copy of what is still needed.
        Token taken = std::move(next_);
        next_ = lexer_.Next();
        return taken;
    }
    bool IsPunctuation(const Token& token, char c) const {
        return token.kind == Token::Kind::Punctuation && token.text[0] == c;
    }
    bool Accept(char c) {
        if (!IsPunctuation(Peek(), c)) return false;
        Take();
        return true;
    }
    static bool IsName(const Token& token) {
        return token.kind == Token::Kind::Identifier || token.kind == Token::Kind::String;
    }

    // Items until "}" or the end; members are collected only at the top level.
    bool Body(int depth, ConfigMembers* members) {
        // Recursion takes stack, so depth is bounded: the top level is 0 and each nested block,
        // object or list adds one, so 128 levels pass and the 129th fails.
        if (depth > kMaxNesting) return false;
        while (Peek().kind != Token::Kind::End && !IsPunctuation(Peek(), '}')) {
            if (!IsName(Peek())) return false;
            const std::string name = Take().text;
            std::optional<std::string> value;
            // A ':' is taken only inside braces; at the top level "a: 1" falls to Block, which
            // finds no '{' and fails.
            if (Accept('=') || (depth > 0 && Accept(':'))) {
                value = Value(depth + 1);
            } else {
                value = Block(depth + 1);
            }
            if (!value) return false;
            // members is null below the top level, so inner names are parsed and dropped. Of
            // top-level names that fold to the same text, the last one's value stays.
            if (members) SetMember(*members, name, *value);
            Accept(',');
        }
        return true;
    }

    std::optional<std::string> Block(int depth) {
        while (IsName(Peek())) Take();
        if (!Accept('{') || !Body(depth, nullptr) || !Accept('}')) return std::nullopt;
        return "";
    }

    std::optional<std::string> Value(int depth) {
        const Token token = Take();
        switch (token.kind) {
            case Token::Kind::String:
                return token.text;
            case Token::Kind::Number:
                return NumberText(token.text);
            case Token::Kind::Identifier:
                if (token.text == "true" || token.text == "false") return token.text;
                if (token.text == "null") return "";
                // Any other bare word, such as a reference like var.name, is not evaluated and
                // rejects the whole text.
                return std::nullopt;
            case Token::Kind::Punctuation:
                if (token.text[0] == '{') {
                    if (!Body(depth, nullptr) || !Accept('}')) return std::nullopt;
                    return "";
                }
                if (token.text[0] == '[') return List(depth);
                return std::nullopt;
            case Token::Kind::End:
            case Token::Kind::Invalid:
                break;
        }
        return std::nullopt;
    }

    std::optional<std::string> List(int depth) {
        if (depth > kMaxNesting) return std::nullopt;
        while (!Accept(']')) {
            if (!Value(depth + 1)) return std::nullopt;
            // A comma may stand before the ']', so "[1, 2,]" passes, while "[1 2]" and "[,]" fail.
            if (!Accept(',') && !IsPunctuation(Peek(), ']')) return std::nullopt;
        }
        return "";
    }

    // Declared before next_, because members are initialised in this order and next_ is filled by
    // calling lexer_.Next().
    Lexer lexer_;
    Token next_;
};

}  // namespace

std::optional<ConfigMembers> ParseHclMembers(std::string_view text) {
    return Parser(text).Members();
}

}  // namespace tuvo
