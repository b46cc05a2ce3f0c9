/*
 * Hands out the process-wide Console, whose width comes from ScreenColumns unless a test has put
 * another in its place.
 */
#include "platform/term/console.hpp"

#include "platform/core/seam.hpp"

namespace tuvo {
namespace {

class TerminalConsole final : public Console {
  public:
    int Width() override { return ScreenColumns(); }
};

}  // namespace

Console& console() {
    static TerminalConsole real;
    return Current<Console>(real);
}

}  // namespace tuvo
