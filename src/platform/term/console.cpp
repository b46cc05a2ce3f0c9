#include "platform/term/console.hpp"

#include "platform/core/seam.hpp"
#include "platform/term/terminal_io.hpp"

namespace tuvo {
namespace {

class TerminalConsole final : public Console {
  public:
    int Width() override { return TerminalColumns(kStandardOutput); }
};

}  // namespace

Console& console() {
    static TerminalConsole real;
    return Current<Console>(real);
}

}  // namespace tuvo
