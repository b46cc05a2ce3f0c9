#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <vector>

#include "server/front/cores.hpp"

namespace tuvo::server {
namespace {

// The service sizes its threads and hashing slots to the processors it may use: a narrower
// affinity mask (as taskset or a cpuset gives) counts, not the machine's.
TEST(CoresTest, CountsTheProcessorsOfTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
    }
    EXPECT_EQ(UsableCores(), static_cast<int>(allowed.size()));
    for (std::size_t count = 1; count <= std::min<std::size_t>(allowed.size(), 2); ++count) {
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &narrowed);
        ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        EXPECT_EQ(UsableCores(), static_cast<int>(count));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
}  // namespace tuvo::server
