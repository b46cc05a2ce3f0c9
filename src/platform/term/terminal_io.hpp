#pragma once

#include <cstddef>
#include <string_view>

namespace tuvo {

// The descriptors of the process's standard input and output.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// Whether `fd` is open on a terminal (a console).
bool IsTerminal(int fd);

struct ReadResult {
    std::size_t count = 0;  // 0 at the end of the input
    int errorNumber = 0;    // the system's error number of a failed read, 0 otherwise
};

// Reads what is there, at most `size` bytes, waiting for at least one; an interrupted read is
// retried.
ReadResult ReadSome(int fd, char* buffer, std::size_t size);

// Writes all of `bytes`; gives the system's error number of a failure, 0 otherwise.
int WriteAll(int fd, std::string_view bytes);

}  // namespace tuvo
