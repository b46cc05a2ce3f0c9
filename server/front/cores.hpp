#pragma once

namespace tuvo::server {

// How many processors this process may run on: those of its affinity mask (a cpuset or taskset
// narrows it), not all that the machine has; at least one.
int UsableCores();

}  // namespace tuvo::server
