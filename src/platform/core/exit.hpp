#pragma once

namespace tuvo {

// Ending the process is modelled as an exception that `main` turns into its exit status, so that
// every way out unwinds (restoring the terminal, flushing output) and tests can observe it.
struct ExitRequest {
    int status;
};

[[noreturn]] void Exit(int status);

}  // namespace tuvo
