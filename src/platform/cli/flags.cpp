/*
 * Works out which flags a command accepts and reads command-line words against them. A flag comes
 * from a command's persistent flags or is the built-in help switch, and a null text pointer tells
 * a switch from a flag with a value. ParseFlags stores text values through the flags' pointers and
 * returns the help state, the plain words and the first error. FirstPlainWord applies similar
 * rules without storing anything, to find where the first word that is no flag or flag value
 * stands.
 */
#include "platform/cli/flags.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/cli/quote.hpp"

namespace tuvo::cli {
namespace {

FlagSpec HelpSwitch(const Command& command) {
    return {"help", 'h', "help for " + std::string(command.Name()), nullptr};
}

void AppendPersistentFlags(const Command& command, std::vector<FlagSpec>& flags) {
    for (const TextFlag& flag : command.PersistentFlags()) {
        // The shorthand 0 means no one-letter form, which ParseShorthands relies on. The value
        // pointer must not be null, or the flag would be taken for a switch.
        flags.push_back({flag.name, 0, std::string(flag.help), flag.value, flag.isFileName});
    }
}

std::vector<FlagSpec> SortedByName(std::vector<FlagSpec> flags) {
    std::sort(flags.begin(), flags.end(),
              [](const FlagSpec& a, const FlagSpec& b) { return a.name < b.name; });
    return flags;
}

// The first match wins, and AllFlags puts a command's own flags first, so they hide inherited ones
// of the same name. The result points into the vector and lasts only while that is unchanged.
const FlagSpec* FindByName(const std::vector<FlagSpec>& flags, std::string_view name) {
    auto found = std::find_if(flags.begin(), flags.end(),
                              [&](const FlagSpec& flag) { return flag.name == name; });
    return found == flags.end() ? nullptr : &*found;
}

const FlagSpec* FindByShorthand(const std::vector<FlagSpec>& flags, std::string_view letter) {
    auto found = std::find_if(flags.begin(), flags.end(), [&](const FlagSpec& flag) {
        // The test for 0 comes first so that a flag without a shorthand cannot match a zero byte.
        return flag.shorthand != 0 && letter == std::string_view(&flag.shorthand, 1);
    });
    return found == flags.end() ? nullptr : &*found;
}

// The boolean spellings a switch accepts after "=".
std::optional<bool> ParseBool(std::string_view text) {
    constexpr std::array<std::string_view, 6> kYes = {"1", "t", "T", "TRUE", "true", "True"};
    constexpr std::array<std::string_view, 6> kNo = {"0", "f", "F", "FALSE", "false", "False"};
    if (std::find(kYes.begin(), kYes.end(), text) != kYes.end()) return true;
    if (std::find(kNo.begin(), kNo.end(), text) != kNo.end()) return false;
    return std::nullopt;
}

// Whether a flag word given without "=" has its value in the next word: true for text flags and
// for flags the command does not know, which may take one.
bool ValueInNextWord(const std::vector<FlagSpec>& flags, std::string_view word) {
    const FlagSpec* flag = nullptr;
    if (word.starts_with("--")) {
        flag = FindByName(flags, word.substr(2));
    } else if (word.size() == 2) {
        flag = FindByShorthand(flags, word.substr(1));
    } else {
        // A longer cluster such as "-hx" holds switches only, so it leaves the next word alone.
        return false;
    }
    return flag == nullptr || flag->text != nullptr;
}

// Holds the state of one pass over the words: next_ is the word being read, and ParseLong moves it
// on when a flag takes the following word as its value. It keeps a reference to the words, which
// must outlive it, and serves for a single Parse, since the result is moved out.
class FlagParser {
  public:
    FlagParser(const Command& command, const Args& words)
        : flags_(AllFlags(command)), words_(words) {}

    ParsedFlags Parse() {
        // Stops at the first error, but text values stored by earlier words stay stored.
        for (next_ = 0; next_ < words_.size() && result_.error.empty(); ++next_) {
            const std::string& word = words_[next_];
            if (word == "--") {
                // Everything after "--" is a plain word, even if it looks like a flag; the "--"
                // itself is dropped.
                result_.positional.insert(result_.positional.end(), words_.begin() + next_ + 1,
                                          words_.end());
                break;
            }
            if (word.starts_with("--")) {
                ParseLong(word);
            } else if (word.size() > 1 && word[0] == '-') {
                ParseShorthands(std::string_view(word).substr(1));
            } else {
                // A lone "-" and an empty word also end up here.
                result_.positional.push_back(word);
            }
        }
        return std::move(result_);
    }

  private:
    void ParseLong(std::string_view word) {
        std::string_view body = word.substr(2);
        std::size_t equals = body.find('=');
        // Without "=" the position is npos, and substr takes the whole body.
        std::string_view name = body.substr(0, equals);
        // Catches "--=x", which has no name, and "---x", whose name would start with a dash.
        if (name.empty() || name[0] == '-') {
            result_.error = "bad flag syntax: " + std::string(word);
            return;
        }
        const FlagSpec* flag = FindByName(flags_, name);
        if (flag == nullptr) {
            result_.error = "unknown flag: --" + std::string(name);
            return;
        }
        std::optional<std::string_view> joined;
        // An empty value differs from none: "--config=" stores an empty text, while "--config"
        // takes the next word, even one that starts with a dash, and fails only when no word is
        // left.
        if (equals != std::string_view::npos) joined = body.substr(equals + 1);
        if (flag->text == nullptr) {
            SetSwitch(*flag, joined);
        } else if (joined) {
            *flag->text = *joined;
        } else if (next_ + 1 < words_.size()) {
            *flag->text = words_[++next_];
        } else {
            result_.error = "flag needs an argument: " + std::string(word);
        }
    }

    // A cluster such as "-h" or "-h=false". Only switches have a one-letter form, so every letter
    // of the cluster is a switch of its own.
    void ParseShorthands(std::string_view letters) {
        while (!letters.empty()) {
            std::string_view letter = letters.substr(0, FirstCharLength(letters));
            const FlagSpec* flag = FindByShorthand(flags_, letter);
            if (flag == nullptr) {
                result_.error = "unknown shorthand flag: " + QuotedChar(letter) + " in -" +
                                std::string(letters);
                return;
            }
            // "-h=false" arrives as "h=false" and switches help off. "-h=" leaves only two
            // characters, so h is switched on and the "=" is then reported as an unknown
            // shorthand.
            if (letters.size() > 2 && letters[1] == '=') {
                SetSwitch(*flag, letters.substr(2));
                return;
            }
            SetSwitch(*flag, std::nullopt);
            // One byte is enough, because a letter that matched a shorthand is exactly one byte
            // long.
            letters.remove_prefix(1);
        }
    }

    void SetSwitch(const FlagSpec& flag, std::optional<std::string_view> value) {
        // A switch without a value is on; a value outside ParseBool's lists, such as "yes", leaves
        // this empty.
        std::optional<bool> on = value ? ParseBool(*value) : true;
        if (!on) {
            // Only a given value can fail to parse, so value is set here. For the help switch the
            // title reads "-h, --help".
            std::string title =
                "-" + std::string(1, flag.shorthand) + ", --" + std::string(flag.name);
            result_.error = "invalid argument " + Quoted(*value) + " for " + Quoted(title) +
                            " flag: expected true or false";
            return;
        }
        // Help is the one switch that AllFlags adds, so the flag is not looked at. The last
        // setting wins: "-h -h=false" ends with help off.
        result_.help = *on;
    }

    std::vector<FlagSpec> flags_;
    const Args& words_;
    std::size_t next_ = 0;
    ParsedFlags result_;
};

}  // namespace

std::vector<FlagSpec> LocalFlags(const Command& command) {
    std::vector<FlagSpec> flags;
    AppendPersistentFlags(command, flags);
    flags.push_back(HelpSwitch(command));
    return SortedByName(std::move(flags));
}

std::vector<FlagSpec> InheritedFlags(const Command& command) {
    std::vector<FlagSpec> flags;
    for (const Command* ancestor = command.Parent(); ancestor != nullptr;
         ancestor = ancestor->Parent()) {
        AppendPersistentFlags(*ancestor, flags);
    }
    return SortedByName(std::move(flags));
}

// The result is two sorted runs, the command's own flags and then the inherited ones, not one
// sorted list; look-ups by name depend on that order.
std::vector<FlagSpec> AllFlags(const Command& command) {
    std::vector<FlagSpec> flags = LocalFlags(command);
    std::vector<FlagSpec> inherited = InheritedFlags(command);
    flags.insert(flags.end(), inherited.begin(), inherited.end());
    return flags;
}

ParsedFlags ParseFlags(const Command& command, const Args& words) {
    return FlagParser(command, words).Parse();
}

// Gives the index of the word, or nothing when there is none or "--" comes first. For "--config
// a.yaml keys" the flag claims word 1, so the answer is 2; for "--config=a.yaml keys" it is 1.
std::optional<std::size_t> FirstPlainWord(const Command& command, const Args& words) {
    std::vector<FlagSpec> flags = AllFlags(command);
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (word == "--") return std::nullopt;
        if (word.size() < 2 || word[0] != '-') return i;
        // Skips the value as well as the flag. An unknown flag also claims the word after it, and
        // a skip past the end just ends the loop.
        if (word.find('=') == std::string_view::npos && ValueInNextWord(flags, word)) ++i;
    }
    return std::nullopt;
}

}  // namespace tuvo::cli
