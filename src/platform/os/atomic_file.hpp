#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tuvo {

// Gives a candidate name for the temporary file next to the target path; asked again when the name
// is taken.
using TemporaryNameSource = std::function<std::string(const std::string& path)>;

// path + ".tmp-" + random letters and digits.
std::string RandomTemporaryName(const std::string& path);

// Replaces the file at path with content, all or nothing: the content goes to a new temporary file
// in the same directory (created exclusively, never through a link, mode 0600 whatever the umask),
// is synced, and is renamed over the path. Where the path is a symbolic link (on POSIX systems),
// the link stays and the file it leads to is replaced in the same way, in that file's directory.
// On any failure the temporary file is removed and an earlier file at the path is left as it was.
// Gives "" on success, else "<path>: <system message>".
std::string WriteFileAtomically(const std::string& path, std::string_view content,
                                const TemporaryNameSource& temporaryName = RandomTemporaryName);

}  // namespace tuvo
