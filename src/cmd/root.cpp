#include "cmd/root.hpp"

#include <array>
#include <chrono>
#include <thread>

#include "build_facts/endpoint.hpp"
#include "cmd/account.hpp"
#include "cmd/keys.hpp"
#include "cmd/projects.hpp"
#include "cmd/status.hpp"
#include "config_file/config_file.hpp"
#include "platform/cli/parser.hpp"
#include "platform/cli/usage.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/os/process.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

// Text joined at compile time, so the command records stay constant data.
template <std::size_t Size>
struct JoinedText {
    std::array<char, Size> chars{};
    constexpr std::string_view View() const { return {chars.data(), chars.size()}; }
};

template <std::size_t Size>
constexpr JoinedText<Size> Join(std::initializer_list<std::string_view> parts) {
    JoinedText<Size> joined;
    std::size_t at = 0;
    for (std::string_view part : parts) {
        for (char c : part) joined.chars[at++] = c;
    }
    return joined;
}

constexpr std::string_view kRootLongHead =
    "This CLI is used to manage your IO account, create and manage new\n"
    "projects, as well as manage your authentication credentials.\n"
    "\n"
    "If you have any questions you can check out ";
constexpr std::string_view kRootLongTail = "\nfor some more information on the CLI";
constexpr auto kRootLong = Join<kRootLongHead.size() + help_site_url.size() + kRootLongTail.size()>(
    {kRootLongHead, help_site_url, kRootLongTail});

// Shown instead of anything else when the program is started from the desktop, whose console
// window closes as the program ends: the wait leaves time to read it.
constexpr std::string_view kDesktopNotice =
    "This is a command line tool\n\nYou need to open cmd.exe and run it from there.\n";
constexpr std::chrono::seconds kDesktopNoticeWait(5);

// Every help page: the banner, an empty line, the description and usage, and a closing line end.
std::string RootHelpLayout(const cli::Command& command) {
    return BannerText() + "\n" + cli::DescriptionAndUsage(command) + "\n";
}

// Attaches the commands below the root, in the order they are listed to the parser.
void RegisterCommands(cli::Command& root) {
    AddAccountCommands(root);
    AddStatusCommand(root);
    AddKeysCommands(root);
    AddProjectsCommands(root);
}

struct Tree {
    cli::Command root{RootCmd};
    Tree() {
        RegisterCommands(root);
        root.AddBeforeRun(initConfig);
        root.AddPersistentFlag({.name = "config",
                                .help = "config file (default is $HOME/.tuvo-io.yaml)",
                                .value = &CfgFile,
                                .isFileName = true});
    }
};

}  // namespace

const cli::CommandRecord RootCmd{"tuvo", "Use the Tuvo.IO cli to manage your IO account",
                                 kRootLong.View()};

std::string CfgFile;

void initConfig() {
    if (LoadConfiguration(CfgFile)) return;
    PrintLine("Missing config");
    Exit(0);
}

cli::Command& CommandTree() {
    static Tree tree;
    return tree.root;
}

void Execute(const std::vector<std::string>& args) {
    if (StartedFromDesktop()) {
        err() << kDesktopNotice << std::flush;
        std::this_thread::sleep_for(kDesktopNoticeWait);
        Exit(1);
    }
    cli::Command& root = CommandTree();
    root.SetHelpLayout(RootHelpLayout);
    if (std::optional<std::string> error = cli::Execute(root, args)) {
        PrintLine(*error);
        Exit(-1);
    }
}

}  // namespace tuvo
