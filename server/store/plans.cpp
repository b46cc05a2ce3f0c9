/*
 * Keeps the plans in a constant table and finds one by its exact name; the pointer returned stays
 * valid while the program runs.
 */
#include "server/store/plans.hpp"

namespace tuvo::server {

namespace {

constexpr Plan kPlans[] = {
    {"io.trial", 1, 3, 50, 10'000, 10, true},
    {"io.pro", 2, 50, 500, 1'000'000, 100, false},
};

}  // namespace

const Plan* FindPlan(std::string_view name) {
    for (const Plan& plan : kPlans) {
        if (plan.name == name) return &plan;
    }
    return nullptr;
}

}  // namespace tuvo::server
