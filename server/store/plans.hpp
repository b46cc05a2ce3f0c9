#pragma once

#include <cstdint>
#include <string_view>

namespace tuvo::server {

struct Plan {
    std::string_view name;
    int level;
    std::int64_t projects;
    std::int64_t keys;  // API key pairs; far beyond what any account uses, so lists stay small
    std::int64_t monthly;
    std::int64_t rate;  // requests a second
    bool has_trial;
};

inline constexpr std::int64_t kTrialSeconds = 14 * 24 * 60 * 60;
inline constexpr std::string_view kTrialPlan = "io.trial";

// Null for a name that is not a plan.
const Plan* FindPlan(std::string_view name);

}  // namespace tuvo::server
