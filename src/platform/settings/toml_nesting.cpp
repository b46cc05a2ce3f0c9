#include "platform/settings/toml_nesting.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tuvo {
namespace {

// Works out the nesting that every dotted key reaches, counting the tables, inline tables and
// arrays around it, and skipping strings and comments as a TOML lexer does. The limit is far above
// any real file and far below a stack overflow.
constexpr std::size_t kMaxNesting = 512;

class NestingScan {
  public:
    explicit NestingScan(std::string_view text) : text_(text) {}

    bool WithinLimit() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '#') {
                pos_ = std::min(text_.find('\n', pos_), text_.size());
                continue;
            }
            if (c == '"' || c == '\'') {
                SkipString(c);
                lineStart_ = false;
                continue;
            }
            if (!Step(c)) return false;
            lineStart_ = c == '\n' || (lineStart_ && (c == ' ' || c == '\t'));
            ++pos_;
        }
        return true;
    }

  private:
    bool Step(char c) {
        switch (c) {
            case '.':
                ++chainDots_;
                return depth_ + chainDots_ <= kMaxNesting;
            case '=':
                valueDepth_ = chainDots_ + 1;
                chainDots_ = 0;
                return true;
            case '[':
                if (lineStart_ && open_.empty()) {
                    headerLine_ = true;
                    headerClosed_ = false;
                    depth_ = 0;
                }
                if (!headerLine_) Open();
                chainDots_ = 0;
                return true;
            case '{':
                Open();
                chainDots_ = 0;
                return true;
            case ']':
                if (headerLine_) {
                    // "[a.b]" and "[[a.b]]": the keys below the header nest under it.
                    if (!headerClosed_) depth_ = chainDots_ + 1;
                    headerClosed_ = true;
                } else {
                    Close();
                }
                chainDots_ = 0;
                return true;
            case '}':
                Close();
                chainDots_ = 0;
                return true;
            case '\n':
                headerLine_ = false;
                chainDots_ = 0;
                return true;
            default:
                if (!IsKeyCharacter(c)) chainDots_ = 0;
                return true;
        }
    }

    void Open() {
        open_.push_back(depth_);
        depth_ += valueDepth_;
        valueDepth_ = 1;
    }

    void Close() {
        if (open_.empty()) return;
        depth_ = open_.back();
        open_.pop_back();
    }

    static bool IsKeyCharacter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == ' ' || c == '\t';
    }

    // Quoted keys ("a"."b") are key segments too, so a string leaves the dot count as it is.
    void SkipString(char quote) {
        const std::string triple(3, quote);
        const bool multiLine = text_.compare(pos_, 3, triple) == 0;
        pos_ += multiLine ? 3 : 1;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\\' && quote == '"') {
                pos_ += 2;
            } else if (multiLine && text_.compare(pos_, 3, triple) == 0) {
                pos_ += 3;
                return;
            } else if (!multiLine && (c == quote || c == '\n')) {
                if (c == quote) ++pos_;
                return;
            } else {
                ++pos_;
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;       // tables, inline tables and arrays around the current key
    std::size_t chainDots_ = 0;   // dots of the key being read
    std::size_t valueDepth_ = 1;  // levels that the value after "=" nests below depth_
    std::vector<std::size_t> open_;
    bool lineStart_ = true;
    bool headerLine_ = false;
    bool headerClosed_ = false;
};

}  // namespace

bool TomlNestingWithinLimit(std::string_view text) {
    return NestingScan(text).WithinLimit();
}

}  // namespace tuvo
