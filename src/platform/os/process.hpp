#pragma once

#include <string>
#include <vector>

namespace tuvo {

// Readies the standard streams before anything is printed: on Windows they carry the program's
// bytes unchanged (no carriage return added before a line feed, as on Linux), and at a console
// the program's UTF-8 text shows right whatever the console's code page. Nothing to do on POSIX
// systems.
void PrepareStandardStreams();

// Sets the memory allocator up for a one-shot run, before any thread is started: with glibc every
// thread allocates from the one main heap, so the request's worker thread does not set up a heap
// of its own (a 64 MiB reservation made writable one page at a time as it grows). Nothing to do
// on Windows.
void PrepareAllocator();

// The command-line arguments after the program name, as UTF-8; on Windows taken from the wide
// command line, so that no character outside the ANSI code page is lost.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether the program was started from the desktop rather than from a console: on Windows, when
// the executable of its parent process is named exactly "explorer.exe". Never on POSIX systems.
bool StartedFromDesktop();

}  // namespace tuvo
