#include <malloc.h>

#include "server/store/heap.hpp"

namespace tuvo::server {

namespace {

// glibc's own starting value, which it would otherwise raise after each large block is freed.
constexpr int kLargeBlock = 128 * 1024;

}  // namespace

// Other C libraries have neither call; their heaps are left as they are.
void MapLargeBlocksApart() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

void ReturnFreeMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace tuvo::server
