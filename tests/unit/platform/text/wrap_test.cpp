#include "platform/text/wrap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tuvo {
namespace {

// The line-breaking rule evaluated literally: from the last word backwards, every possible break
// of every start tried, the cheapest kept and the earliest among equals. Quadratic, for small
// inputs only.
std::vector<std::size_t> ReferenceBreaks(const std::vector<std::int64_t>& lengths, WrapRule rule) {
    const std::size_t n = lengths.size();
    if (n == 0) return {};
    std::int64_t limit = rule.limit;
    if (!rule.overlongPenalty)
        limit = std::max(limit, *std::max_element(lengths.begin(), lengths.end()));

    std::vector<std::int64_t> cost(n);
    std::vector<std::size_t> next(n);
    for (std::size_t i = n; i-- > 0;) {
        std::int64_t rest = lengths[i];
        for (std::size_t k = i + 1; k < n; ++k) rest += 1 + lengths[k];
        if (i == n - 1 || rest <= limit) {
            cost[i] = 0;
            next[i] = n;
            continue;
        }
        bool found = false;
        std::int64_t line = lengths[i];
        for (std::size_t j = i + 1; j < n; line += 1 + lengths[j], ++j) {
            const bool overlong = line > limit;
            if (overlong && !rule.overlongPenalty) continue;
            const std::int64_t total =
                (limit - line) * (limit - line) + (overlong ? *rule.overlongPenalty : 0) + cost[j];
            if (!found || total < cost[i]) {
                found = true;
                cost[i] = total;
                next[i] = j;
            }
        }
    }
    std::vector<std::size_t> starts;
    for (std::size_t start = 0; start < n; start = next[start]) starts.push_back(start);
    return starts;
}

std::string Describe(const std::vector<std::int64_t>& lengths, const WrapRule& rule) {
    std::string text = "limit " + std::to_string(rule.limit) + " penalty " +
                       (rule.overlongPenalty ? std::to_string(*rule.overlongPenalty) : "none") +
                       " lengths";
    for (std::int64_t length : lengths) text += " " + std::to_string(length);
    return text;
}

// Random word lengths mixing empty words (runs of blanks), short words and words longer than
// the limit, against limits small enough that lines run far past them.
TEST(MinimumRaggednessBreaks, MatchesTheLiteralRuleOnRandomInputs) {
    std::mt19937_64 random(20240611);
    const std::vector<std::optional<std::int64_t>> penalties{std::nullopt, 0,    1,     7,
                                                             60,           1000, 100000};
    for (int round = 0; round < 20000; ++round) {
        const int limit = std::uniform_int_distribution<int>(0, 24)(random);
        const int count = std::uniform_int_distribution<int>(0, 70)(random);
        const int emptyShare = std::uniform_int_distribution<int>(0, 60)(random);
        std::vector<std::int64_t> lengths;
        for (int w = 0; w < count; ++w) {
            const int kind = std::uniform_int_distribution<int>(0, 99)(random);
            if (kind < emptyShare) {
                lengths.push_back(0);
            } else if (kind < 95) {
                lengths.push_back(std::uniform_int_distribution<int>(1, 9)(random));
            } else {
                lengths.push_back(std::uniform_int_distribution<int>(10, 40)(random));
            }
        }
        const WrapRule rule{limit, penalties[round % penalties.size()]};
        ASSERT_EQ(ReferenceBreaks(lengths, rule), MinimumRaggednessBreaks(lengths, rule))
            << Describe(lengths, rule);
    }
}

TEST(MinimumRaggednessBreaks, SmallCasesWorkedByHand) {
    struct Case {
        std::vector<std::int64_t> lengths;
        WrapRule rule;
        std::vector<std::size_t> starts;
    };
    const std::vector<Case> cases{
        {{}, {10, 100}, {}},
        {{3}, {10, 100}, {0}},
        {{50}, {10, 100}, {0}},            // a lone word longer than the limit
        {{3, 3, 3}, {11, 100}, {0}},       // 11 columns: everything fits
        {{3, 3, 3}, {10, 100}, {0, 2}},    // "aaa aaa" then "aaa": 3*3 = 9
        {{1, 1, 5}, {5, 100}, {0, 2}},     // "a a" (room 2, cost 4) beats "a" (room 4, cost 16)
        {{2, 2, 2, 2}, {5, 100}, {0, 2}},  // even lines, the last one free
        {{4, 4, 4}, {6, std::nullopt}, {0, 1, 2}},
        {{9, 1, 1}, {4, std::nullopt}, {0, 1}},  // the limit grows to the longest word
        {{0, 0, 0, 0}, {2, 100}, {0, 3}},        // blanks: three empty words fill 2 columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.lengths, c.rule));
        EXPECT_EQ(c.starts, MinimumRaggednessBreaks(c.lengths, c.rule));
    }
}

// Lengths and penalties at the edge of 64 bits must neither wrap nor leave a start without a
// break: the result is still a valid list of increasing line starts.
TEST(MinimumRaggednessBreaks, SaturatesInsteadOfWrapping) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::vector<std::vector<std::int64_t>> inputs{
        {kMax, kMax, kMax},
        {kMax, 1, 1, kMax, 1},
        {-5, 3, std::int64_t{1} << 40, 0, 2},
        std::vector<std::int64_t>(2000, std::int64_t{1} << 32),
    };
    for (const auto& lengths : inputs) {
        for (const WrapRule& rule : {WrapRule{65, 100000}, WrapRule{65, kMax}, WrapRule{kMax, 1},
                                     WrapRule{65, std::nullopt}, WrapRule{-3, 100000}}) {
            SCOPED_TRACE(Describe({lengths.front(), lengths.back()}, rule));
            const std::vector<std::size_t> starts = MinimumRaggednessBreaks(lengths, rule);
            ASSERT_FALSE(starts.empty());
            EXPECT_EQ(0u, starts.front());
            EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
            EXPECT_EQ(starts.end(), std::adjacent_find(starts.begin(), starts.end()));
            EXPECT_LT(starts.back(), lengths.size());
        }
    }
}

// Long runs of blanks ahead of words longer than the limit make every break expensive, which is
// where pruning the scan is hardest; the result must still be the literal rule's.
TEST(MinimumRaggednessBreaks, MatchesTheLiteralRuleWhereEveryBreakIsExpensive) {
    for (const WrapRule& rule :
         {WrapRule{65, 100000}, WrapRule{10, 3}, WrapRule{30, std::nullopt}}) {
        std::vector<std::int64_t> lengths(3000, 0);
        lengths.insert(lengths.end(), 300, 66);
        lengths.insert(lengths.end(), 500, 2);
        SCOPED_TRACE(Describe({}, rule));
        EXPECT_EQ(ReferenceBreaks(lengths, rule), MinimumRaggednessBreaks(lengths, rule));
    }
}

// Inputs that defeat a scan of every break. Each must finish at once; where lines may not run
// over the limit (a table cell), none does unless it is a single word.
TEST(MinimumRaggednessBreaks, LargeInputsFinishWithValidBreaks) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> lengths;
        WrapRule rule;
    };
    std::vector<std::int64_t> longWordAmongShort(100000, 3);
    longWordAmongShort[50000] = 300000;
    std::vector<std::int64_t> blanksThenLongWords(200000, 0);
    blanksThenLongWords.insert(blanksThenLongWords.end(), 2000, 66);
    const std::vector<Case> cases{
        {"200,000 short words", std::vector<std::int64_t>(200000, 4), {65, 100000}},
        {"200,000 empty words", std::vector<std::int64_t>(200000, 0), {65, 100000}},
        {"blanks before long words", blanksThenLongWords, {65, 100000}},
        {"a long word among short ones", longWordAmongShort, {30, std::nullopt}},
        {"short words in a narrow cell", std::vector<std::int64_t>(200000, 5), {30, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::size_t> starts = MinimumRaggednessBreaks(c.lengths, c.rule);
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(0u, starts.front());
        const std::int64_t limit =
            std::max(c.rule.limit, *std::max_element(c.lengths.begin(), c.lengths.end()));
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : c.lengths.size();
            ASSERT_LT(starts[k], end);
            std::int64_t line = -1;
            for (std::size_t w = starts[k]; w < end; ++w) line += 1 + c.lengths[w];
            if (!c.rule.overlongPenalty) {
                ASSERT_LE(line, limit) << "line " << k;
            }
        }
    }
}

TEST(SplitAtBlanks, EveryBlankSeparatesTwoWords) {
    using Words = std::vector<std::string_view>;
    EXPECT_EQ((Words{""}), SplitAtBlanks(""));
    EXPECT_EQ((Words{"a", "b"}), SplitAtBlanks("a b"));
    EXPECT_EQ((Words{"a", "", "b"}), SplitAtBlanks("a  b"));
    EXPECT_EQ((Words{"", "a", ""}), SplitAtBlanks(" a "));
    EXPECT_EQ((Words{"a\tb"}), SplitAtBlanks("a\tb"));
}

TEST(JoinLines, JoinsTheWordsOfEachLineWithSingleBlanks) {
    const std::vector<std::string_view> words{"a", "", "b", "c"};
    const std::vector<std::size_t> starts{0, 2};
    EXPECT_EQ((std::vector<std::string>{"a ", "b c"}), JoinLines(words, starts));
}

}  // namespace
}  // namespace tuvo
