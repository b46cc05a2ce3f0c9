// Adds the certificates of a PEM file to the trusted root authorities of Windows (of the local
// machine), or removes them again: root_store add|remove FILE. The end-to-end tests use it to
// make their authority one that Windows itself trusts.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/windows_roots_win32.hpp"

int main(int argc, char** argv) {
    const std::string action = argc == 3 ? argv[1] : "";
    if (action != "add" && action != "remove") {
        std::fputs("usage: root_store add|remove FILE\n", stderr);
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    const std::string pem{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!tuvo::testing::ChangeWindowsRoots(pem, action == "add")) {
        std::fprintf(stderr, "root_store: cannot %s the certificates of %s\n", action.c_str(),
                     argv[2]);
        return 1;
    }
    return 0;
}
