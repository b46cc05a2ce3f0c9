#pragma once

namespace tuvo::server {

// The C library's heap as the service uses it. A burst of long replies would otherwise leave the
// service holding, for good, the memory it took at the burst's peak.

// From now on, blocks of 128 KiB and more (long replies) are mapped from the system for
// themselves and unmapped when freed, instead of staying in the heap for reuse.
void MapLargeBlocksApart();

// Gives the free pages of every heap back to the system. It walks the heaps, so it is for after a
// long reply, not for every request.
void ReturnFreeMemory();

}  // namespace tuvo::server
