// tuvo-docs: writes tuvo's manual page or one of its shell completion scripts, drawn from the
// command tree that draws its help pages. The build runs it; nothing installs it.
//
//   tuvo-docs man|bash|zsh|fish OUTPUT

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "cmd/root.hpp"
#include "docs/manual_text.hpp"
#include "platform/cli/completion.hpp"
#include "platform/cli/manual.hpp"

namespace {

std::string ManualPage(const tuvo::cli::Command& root) {
    return tuvo::cli::ManPage(root, tuvo::ManualText(TUVO_RELEASE_DATE));
}

struct Document {
    std::string_view kind;
    std::string (*draw)(const tuvo::cli::Command& root);
};

constexpr Document kDocuments[] = {
    {"man", ManualPage},
    {"bash", tuvo::cli::BashCompletion},
    {"zsh", tuvo::cli::ZshCompletion},
    {"fish", tuvo::cli::FishCompletion},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tuvo-docs man|bash|zsh|fish OUTPUT\n");
        return 2;
    }
    for (const Document& document : kDocuments) {
        if (document.kind != argv[1]) continue;
        std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
        output << document.draw(tuvo::CommandTree());
        output.close();
        if (output) return 0;
        std::fprintf(stderr, "tuvo-docs: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "tuvo-docs: unknown document %s\n", argv[1]);
    return 2;
}
