/*
 * Pins down which names, addresses and texts the store accepts, and how ASCII case is changed.
 * Company and project names go through a shared sweep over all byte values, and their lengths are
 * checked separately at each limit. The remaining tests list inputs at the edges of each rule.
 */
#include "server/store/names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo::server {
namespace {

// Every byte value, inside a name that is otherwise valid, against the characters the rule
// allows: the neighbours of each range ("/", ":", "`", "{", "@", "[") and non-ASCII bytes
// included.
void ExpectOnlyAllowedCharacters(bool (*is_valid)(std::string_view), std::string_view allowed) {
    // Three characters meet both kinds' length limits, so the last one alone decides the result.
    // NUL is swept too: it is appended as a real character, and the allowed text does not include
    // its terminator, so it must be refused.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const std::string name = std::string("ab") + c;
        EXPECT_EQ(allowed.find(c) != std::string_view::npos, is_valid(name)) << "byte " << byte;
    }
}

TEST(CompanyName, AllowsLowerCaseLettersDigitsUnderscoreAndHyphen) {
    ExpectOnlyAllowedCharacters(IsValidCompanyName, "abcdefghijklmnopqrstuvwxyz0123456789_-");
}

TEST(ProjectName, AllowsLowerCaseLettersDigitsAndHyphen) {
    ExpectOnlyAllowedCharacters(IsValidProjectName, "abcdefghijklmnopqrstuvwxyz0123456789-");
}

// Company names take 3 to 20 characters and project names 1 to 40, each tried at the limit and one
// beyond. "_-9" and "-" show that no letter is required, not even at the start.
TEST(Names, HaveTheirLengthLimits) {
    const struct {
        bool (*is_valid)(std::string_view);
        std::string name;
        bool expected;
    } cases[] = {
        {IsValidCompanyName, "", false},
        {IsValidCompanyName, "ab", false},
        {IsValidCompanyName, "abc", true},
        {IsValidCompanyName, std::string(20, 'a'), true},
        {IsValidCompanyName, std::string(21, 'a'), false},
        {IsValidCompanyName, "_-9", true},
        {IsValidProjectName, "", false},
        {IsValidProjectName, "a", true},
        {IsValidProjectName, "-", true},
        {IsValidProjectName, std::string(40, 'z'), true},
        {IsValidProjectName, std::string(41, 'z'), false},
    };
    for (const auto& [is_valid, name, expected] : cases) {
        EXPECT_EQ(expected, is_valid(name)) << '"' << name << "\" of " << name.size();
    }
}

// The part after the @ needs no dot, and bytes beyond ASCII pass. The limit is 254 bytes in total:
// 250 letters and the four of "@b.c" fit, 251 do not. The last case passes its length, 17, to keep
// the NUL and the x behind it.
TEST(EmailAddress, NeedsOneAtWithTextAroundAndNoBlanksOrControls) {
    const struct {
        std::string email;
        bool expected;
    } cases[] = {
        {"ann@example.com", true},
        {"a@b", true},
        {"Ann.Lee+tuvo@Example.COM", true},
        {"ann@caf\xC3\xA9.fr", true},
        {std::string(250, 'a') + "@b.c", true},
        {std::string(251, 'a') + "@b.c", false},
        {"", false},
        {"ann.example.com", false},
        {"@example.com", false},
        {"ann@", false},
        {"ann@@example.com", false},
        {"ann@example@com", false},
        {"ann lee@example.com", false},
        {"ann@example.com\r\nBcc: all@example.com", false},
        {"ann\t@example.com", false},
        {"ann@example.com\x7F", false},
        {std::string("ann@example.com\0x", 17), false},
    };
    for (const auto& [email, expected] : cases) {
        EXPECT_EQ(expected, IsValidEmail(email)) << '"' << email << '"';
    }
}

// Control characters are those below 0x20 and 0x7F. Bytes from 0x80 up must pass, or UTF-8 names
// would be refused, and an empty text is valid.
TEST(PlainText, RefusesControlCharactersOnly) {
    const struct {
        std::string text;
        bool expected;
    } cases[] = {
        {"", true},
        {"Ann Lee", true},
        {"Zo\xC3\xAB ~ <ci@x> \"quoted\"", true},
        {"line\nbreak", false},
        {"tab\there", false},
        {"escape\x1b[31m", false},
        {"delete\x7F", false},
        {std::string("nul\0", 4), false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(expected, IsPlainText(text)) << '"' << text << '"';
    }
}

// '@', '[', '`' and '{' sit directly beside the letter ranges and must stay. The two accented
// letters end in 0x89 and 0xA9, which differ by 0x20 just as ASCII cases do, so a bytewise fold
// reaching past ASCII would change them.
TEST(AsciiCase, ChangesOnlyAsciiLetters) {
    const std::string text = "@AZaz[`{09-_\xC3\x89\xC3\xA9";
    EXPECT_EQ("@azaz[`{09-_\xC3\x89\xC3\xA9", AsciiLower(text));
    EXPECT_EQ("@AZAZ[`{09-_\xC3\x89\xC3\xA9", AsciiUpper(text));
}

}  // namespace
}  // namespace tuvo::server
