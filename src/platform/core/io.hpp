#pragma once

#include <iosfwd>
#include <sstream>
#include <string_view>

namespace tuvo {

// The program's standard output and standard error. Everything the program prints goes through
// these two streams so tests can capture the exact bytes.
std::ostream& out();
std::ostream& err();

// Writes the text and a line feed to out().
void PrintLine(std::string_view text);

// Captures out() and err() into strings for the lifetime of the object.
class CapturedOutput {
  public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string Out() const { return out_.str(); }
    std::string Err() const { return err_.str(); }

  private:
    std::ostringstream out_;
    std::ostringstream err_;
    std::ostream* previousOut_;
    std::ostream* previousErr_;
};

}  // namespace tuvo
