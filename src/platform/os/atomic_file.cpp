/*
 * Makes a temporary file name beside the target; it does not check whether the name is free.
 */
#include "platform/os/atomic_file.hpp"

#include <random>

namespace tuvo {

std::string RandomTemporaryName(const std::string& path) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // Both bounds are inclusive: 62 characters plus the terminating null make 63, so the last
    // index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string name = path + ".tmp-";
    for (int i = 0; i < 12; ++i) name += kAlphabet[pick(random)];
    return name;
}

}  // namespace tuvo
