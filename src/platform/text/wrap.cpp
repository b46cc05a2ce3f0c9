#include "platform/text/wrap.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tuvo {
namespace {

using Cost = std::int64_t;

// A line that may not be used. Finite costs saturate at kCostCap, well below it, so that no sum
// of finite costs is ever mistaken for a forbidden line.
constexpr Cost kForbidden = std::numeric_limits<Cost>::max();
constexpr Cost kCostCap = kForbidden / 2;

// Clamping every length keeps all sums of lengths exact in 64 bits.
constexpr std::int64_t kMaxLength = std::int64_t{1} << 32;

Cost Add(Cost a, Cost b) {
    if (a == kForbidden || b == kForbidden) return kForbidden;
    Cost sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || sum > kCostCap) return kCostCap;
    return sum;
}

Cost Square(std::int64_t x) {
    Cost square = 0;
    if (__builtin_mul_overflow(x, x, &square) || square > kCostCap) return kCostCap;
    return square;
}

// A break and what setting the words from a start onwards costs with it.
struct Choice {
    std::size_t end;
    Cost cost;
};

// The cheaper choice; the earlier break among equals.
Choice Better(Choice a, Choice b) {
    if (a.cost != b.cost) return a.cost < b.cost ? a : b;
    return a.end < b.end ? a : b;
}

// The breaks after a start, for one way of charging lines that is a convex function of the line's
// length. Such charges satisfy the quadrangle inequality, so once an earlier break is no worse
// than a later one for some start, it stays no worse for every earlier start. The breaks
// therefore form a queue in which each is the best for a contiguous range of starts, oldest
// (latest break, best for the latest starts) first; where a newer break takes over from an older
// one is found by searching the starts. Every break enters and leaves the queue at most once,
// each time after one search: O(n log n) in all.
template <class Charge>
class BreakQueue {
  public:
    explicit BreakQueue(Charge charge) : charge_(charge) {}

    // Makes `end` a possible break for every start before it.
    void Add(std::size_t end) {
        if (end == 0) return;
        while (queue_.size() > head_) {
            const std::int64_t takeOver = TakeOverPoint(end, queue_.back().end);
            const bool neverBest =
                queue_.size() - head_ >= 2 && takeOver >= queue_[queue_.size() - 2].takenOverAt;
            if (!neverBest) {
                queue_.back().takenOverAt = takeOver;
                break;
            }
            queue_.pop_back();
        }
        if (head_ > queue_.size() / 2) {
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        queue_.push_back({end, -1});
    }

    // The best break for `start`, which must lie before every break added and after every start
    // asked before.
    Choice Best(std::size_t start) {
        const auto signedStart = static_cast<std::int64_t>(start);
        while (head_ + 1 < queue_.size() && queue_[head_].takenOverAt >= signedStart) ++head_;
        const std::size_t end = queue_[head_].end;
        return {end, charge_(start, end)};
    }

  private:
    // The last start at which the newer (earlier) break is no worse than the older one, or -1.
    // Searched outwards from the newer break, where the answer usually lies, then halved.
    std::int64_t TakeOverPoint(std::size_t newer, std::size_t older) const {
        auto newerWins = [&](std::size_t start) {
            return charge_(start, newer) <= charge_(start, older);
        };
        std::size_t losing = newer;  // the newer break is worse here (or it is no start at all)
        std::size_t winning = 0;
        for (std::size_t step = 1;; step *= 2) {
            if (losing <= step) {
                if (!newerWins(0)) return -1;
                break;
            }
            if (newerWins(losing - step)) {
                winning = losing - step;
                break;
            }
            losing -= step;
        }
        while (losing - winning > 1) {
            const std::size_t middle = winning + (losing - winning) / 2;
            (newerWins(middle) ? winning : losing) = middle;
        }
        return static_cast<std::int64_t>(winning);
    }

    struct Candidate {
        std::size_t end;
        std::int64_t takenOverAt;  // the last start for which the next newer break is no worse
    };

    Charge charge_;
    std::vector<Candidate> queue_;  // entries before head_ are spent
    std::size_t head_ = 0;
};

// The dynamic programme runs from the last word backwards: cost_[i] is the cheapest way to set
// the words from i to the end, next_[i] where the line that starts at i ends.
//
// A line within the limit costs (limit - length)^2; one beyond it, when allowed, costs
// (length - limit)^2 + penalty. That charge as a whole is not convex, because of the step of the
// penalty, so it is split over two queues whose charges are: one charges lines within the limit
// and forbids longer ones; the other charges every line (length - limit)^2 + penalty, which for
// a line within the limit is never less than the first queue's charge. Between the two answers
// the cheaper (the earlier break among equals) is therefore the best break over all lines.
class LineBreaker {
  public:
    LineBreaker(std::span<const std::int64_t> lengths, const WrapRule& rule)
        : words_(lengths.size()), prefix_(words_ + 1), cost_(words_), next_(words_) {
        std::int64_t longest = 0;
        for (std::size_t i = 0; i < words_; ++i) {
            const std::int64_t length = std::clamp<std::int64_t>(lengths[i], 0, kMaxLength);
            longest = std::max(longest, length);
            prefix_[i + 1] = prefix_[i] + length + 1;
        }
        limit_ = std::clamp<std::int64_t>(rule.limit, 0, kMaxLength);
        if (rule.overlongPenalty) {
            penalty_ = std::clamp<Cost>(*rule.overlongPenalty, 0, kCostCap);
        } else {
            limit_ = std::max(limit_, longest);
        }
    }

    std::vector<std::size_t> Breaks() {
        if (words_ == 0) return {};
        auto withinLimit = [this](std::size_t start, std::size_t end) {
            const std::int64_t length = LineLength(start, end);
            if (length > limit_) return kForbidden;
            return Add(Square(limit_ - length), cost_[end]);
        };
        auto overLimit = [this](std::size_t start, std::size_t end) {
            return Add(Add(Square(LineLength(start, end) - limit_), *penalty_), cost_[end]);
        };
        BreakQueue fitting(withinLimit);
        BreakQueue overlong(overLimit);

        const std::size_t lastLineStart = LastLineStart();
        for (std::size_t start = words_; start-- > 0;) {
            if (start >= lastLineStart) {
                cost_[start] = 0;
                next_[start] = words_;
            } else {
                Choice best = fitting.Best(start);
                if (penalty_) best = Better(best, overlong.Best(start));
                cost_[start] = best.cost;
                next_[start] = best.end;
            }
            fitting.Add(start);
            if (penalty_) overlong.Add(start);
        }

        std::vector<std::size_t> lineStarts;
        for (std::size_t start = 0; start < words_; start = next_[start]) {
            lineStarts.push_back(start);
        }
        return lineStarts;
    }

  private:
    // Length of the line that holds words start..end-1.
    std::int64_t LineLength(std::size_t start, std::size_t end) const {
        return prefix_[end] - prefix_[start] - 1;
    }

    // The first word from which all the rest fits on one line, or the last word.
    std::size_t LastLineStart() const {
        const std::int64_t lowest = prefix_[words_] - 1 - limit_;
        const auto first = std::lower_bound(prefix_.begin(), prefix_.end() - 1, lowest);
        return std::min(static_cast<std::size_t>(first - prefix_.begin()), words_ - 1);
    }

    std::size_t words_;
    std::vector<std::int64_t> prefix_;  // prefix_[k]: lengths of words 0..k-1 plus one blank each
    std::vector<Cost> cost_;
    std::vector<std::size_t> next_;
    std::int64_t limit_ = 0;
    std::optional<Cost> penalty_;
};

}  // namespace

std::vector<std::size_t> MinimumRaggednessBreaks(std::span<const std::int64_t> lengths,
                                                 const WrapRule& rule) {
    return LineBreaker(lengths, rule).Breaks();
}

std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t blank = text.find(' '); blank != std::string_view::npos;
         blank = text.find(' ', start)) {
        words.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    words.push_back(text.substr(start));
    return words;
}

std::vector<std::string> JoinLines(std::span<const std::string_view> words,
                                   std::span<const std::size_t> lineStarts) {
    std::vector<std::string> lines;
    lines.reserve(lineStarts.size());
    for (std::size_t k = 0; k < lineStarts.size(); ++k) {
        const std::size_t end = k + 1 < lineStarts.size() ? lineStarts[k + 1] : words.size();
        std::string line;
        for (std::size_t w = lineStarts[k]; w < end; ++w) {
            if (w > lineStarts[k]) line += ' ';
            line += words[w];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tuvo
