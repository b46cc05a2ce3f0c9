/*
 * Serves single bytes and whole lines from one shared buffer, so calls to Next and NextLine can be
 * mixed on the same descriptor. Both refill only once next_ has caught up with end_, because Fill
 * overwrites the buffer from its start.
 */
#include "platform/term/input_buffer.hpp"

#include <cstring>

#include "platform/term/terminal_io.hpp"

namespace tuvo {
namespace {

constexpr std::size_t kBufferSize = 4096;

}  // namespace

InputBuffer::InputBuffer(int fd) : fd_(fd), buffer_(kBufferSize) {}

int InputBuffer::Fill() {
    const ReadResult read = ReadSome(fd_, buffer_.data(), buffer_.size());
    // Leaves next_ and end_ as they were, so the buffer still counts as empty and a later call
    // reads again.
    if (read.errorNumber != 0) return read.errorNumber;
    next_ = 0;
    end_ = read.count;
    return 0;
}

InputBuffer::Byte InputBuffer::Next() {
    if (!HasBuffered()) {
        if (int error = Fill(); error != 0) return {ReadStatus::Failed, 0, error};
        if (!HasBuffered()) return {ReadStatus::EndOfInput};
    }
    return {ReadStatus::Ok, static_cast<unsigned char>(buffer_[next_++])};
}

InputBuffer::Line InputBuffer::NextLine() {
    Line line{ReadStatus::Ok, "", 0};
    bool readAny = false;
    for (;;) {
        if (!HasBuffered()) {
            if (int error = Fill(); error != 0) return {ReadStatus::Failed, "", error};
            if (!HasBuffered()) {
                if (!readAny) line.status = ReadStatus::EndOfInput;
                return line;
            }
        }
        readAny = true;
        const char* start = buffer_.data() + next_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - next_));
        if (newline != nullptr) {
            line.text.append(start, newline);
            next_ += static_cast<std::size_t>(newline - start) + 1;
            return line;
        }
        // No line feed in what is buffered: keep it and mark it used, so a line may outgrow the
        // buffer.
        line.text.append(start, end_ - next_);
        next_ = end_;
    }
}

}  // namespace tuvo
