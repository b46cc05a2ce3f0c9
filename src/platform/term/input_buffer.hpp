#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tuvo {

enum class ReadStatus { Ok, EndOfInput, Failed };

// Reads a file descriptor through one buffer, so that what a read brings beyond the current
// prompt's answer stays for the next prompt of the process instead of being lost.
class InputBuffer {
  public:
    explicit InputBuffer(int fd);

    int fd() const { return fd_; }
    // Whether bytes are waiting that need no read of the descriptor.
    bool HasBuffered() const { return next_ < end_; }

    struct Byte {
        ReadStatus status;
        unsigned char value = 0;
        int errorNumber = 0;
    };
    Byte Next();

    struct Line {
        ReadStatus status;
        std::string text;  // without its "\n"
        int errorNumber = 0;
    };
    // The next line; at end of input the bytes before it count as a line when there are any.
    Line NextLine();

  private:
    // Refills an empty buffer; gives the errno of a failed read, 0 otherwise.
    int Fill();

    int fd_;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

}  // namespace tuvo
