/*
 * Routes output through two replaceable stream pointers, where null means the standard streams.
 */
#include "platform/core/io.hpp"

#include <iostream>

namespace tuvo {
namespace {

std::ostream* currentOut = nullptr;
std::ostream* currentErr = nullptr;

}  // namespace

std::ostream& out() {
    return currentOut ? *currentOut : std::cout;
}
std::ostream& err() {
    return currentErr ? *currentErr : std::cerr;
}

void PrintLine(std::string_view text) {
    out() << text << '\n';
}

// Remembering the previous targets lets captures nest, provided they are destroyed in reverse
// order.
CapturedOutput::CapturedOutput() : previousOut_(currentOut), previousErr_(currentErr) {
    currentOut = &out_;
    currentErr = &err_;
}

CapturedOutput::~CapturedOutput() {
    currentOut = previousOut_;
    currentErr = previousErr_;
}

}  // namespace tuvo
