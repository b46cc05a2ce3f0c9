/*
 * Counts the processors in the scheduler's affinity mask, or asks the standard library where that
 * call fails or is absent.
 */
#include <sched.h>

#include <algorithm>
#include <thread>

#include "server/front/cores.hpp"

namespace tuvo::server {

int UsableCores() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#endif
    // hardware_concurrency may return 0 when the count is unknown; this turns it into 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace tuvo::server
