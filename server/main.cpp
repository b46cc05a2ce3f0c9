// tuvo-server: the local stand-in for the Tuvo IO API, and its administration commands.
#include <cstdio>
#include <string_view>
#include <vector>

#include "server/admin/commands.hpp"

namespace {

using namespace tuvo::server;

// One row of the command table. Run matches `name` against the first argument, PrintHelp prints
// the three texts, and `flags` goes to Flags::Parse together with the command's own arguments.
struct Subcommand {
    // PrintHelp hands data() of this and of `synopsis` to %s, so both must view null-terminated
    // text such as string literals.
    std::string_view name;
    std::string_view synopsis;
    std::string_view summary;
    std::vector<std::string_view> flags;
    // The result becomes the exit status of the process, by way of Run and main.
    int (*run)(const Flags&);
};

// Built on the first call and kept for the life of the process. Help and dispatch both walk this
// table, so its order is the order of the help text.
const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> kSubcommands = {
        {"serve",
         "--listen HOST:PORT --db PATH --cert PEM --key PEM [--outbox DIR] [--threads N]",
         "Serve the API under /v1 over HTTPS until SIGINT or SIGTERM. The database is created\n"
         "and migrated on first start. Mail goes to --outbox as one file per message. --threads\n"
         "sets the worker threads (default 64), each serving one whole request at a time.",
         {"listen", "db", "cert", "key", "outbox", "threads", kPbkdf2Flag},
         RunServe},
        {"invite",
         "--db PATH --email E --name N [--outbox DIR]",
         "Create an invitation and print its verification code on one line; with --outbox,\n"
         "also write the invitation mail there.",
         {"db", "email", "name", "outbox"},
         RunInvite},
        {"create-account",
         "--db PATH --company C --email E [--password P] [--name N] [--plan io.trial|io.pro]\n"
         "      [--trial-ends EPOCH]",
         "Create an account (plan io.trial by default, its trial ending 14 days from now unless\n"
         "--trial-ends says otherwise) with a first key pair, and print\n"
         "\"<public_key> <secret_key>\" on one line. The password is read from standard input\n"
         "(one line; asked for without echo on a terminal) unless TUVO_SERVER_PASSWORD or\n"
         "--password gives it. --password shows it to other users of this machine in the\n"
         "process list: prefer the others.",
         {"db", "company", "email", "password", "name", "plan", "trial-ends", kPbkdf2Flag},
         RunCreateAccount},
        {"set-trial-end",
         "--db PATH --company C --at EPOCH",
         "Move the end of a company's trial to the given time (seconds since the Unix epoch).",
         {"db", "company", "at"},
         RunSetTrialEnd},
        {"outbox",
         "--outbox DIR",
         "Print every message in the outbox, oldest first.",
         {"outbox"},
         RunOutbox},
    };
    return kSubcommands;
}

void PrintHelp() {
    std::printf(
        "Usage: tuvo-server COMMAND [FLAGS]\n\n"
        "The local Tuvo IO API: an HTTPS service backed by SQLite, and the administration\n"
        "commands that work on its database, with or without the service running.\n\n"
        "Commands:\n");
    for (const Subcommand& command : Subcommands()) {
        std::printf("  %s %s\n", command.name.data(), command.synopsis.data());
        std::string_view summary = command.summary;
        while (!summary.empty()) {
            const auto end = summary.find('\n');
            // A line inside the summary has no null character at its end, so its length is given
            // as the precision. substr cuts an `end` of npos down to what is left, which covers
            // the last line.
            std::printf("      %.*s\n", static_cast<int>(summary.substr(0, end).size()),
                        summary.data());
            // For "ab\ncd", `end` is 2 and the next round starts at 3 with "cd"; that round finds
            // no newline, and the empty view ends the loop.
            summary = end == std::string_view::npos ? "" : summary.substr(end + 1);
        }
        std::printf("\n");
    }
    std::printf(
        "Flags take a value as --name VALUE or --name=VALUE.\n"
        "  --pbkdf2-iterations N  PBKDF2-HMAC-SHA256 rounds for new password hashes (serve,\n"
        "                         create-account). Default 600000; the environment variable\n"
        "                         %s sets it when the flag is absent.\n",
        kPbkdf2Environment);
}

// Returns the exit status: 2 when no command is given, although the help is printed then too, 0
// when help was asked for, and otherwise what the command returns.
int Run(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp();
        return args.empty() ? 2 : 0;
    }
    for (const Subcommand& command : Subcommands()) {
        if (command.name != args[0]) continue;
        // Help is recognised here only as the sole argument after the command; in a longer line it
        // goes to Flags::Parse like the rest.
        if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
            PrintHelp();
            return 0;
        }
        // subspan(1) drops the command's name, so the parser sees just what follows it.
        return command.run(Flags::Parse(std::span(args).subspan(1), command.flags));
    }
    throw UsageError("unknown command \"" + std::string(args[0]) + "\"");
}

}  // namespace

// Turns exceptions into exit statuses: 2 with a pointer to the help for a usage error, 1 for other
// standard exceptions. Handlers are tried in order, so the more specific one has to stay first.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "tuvo-server: %s\nRun \"tuvo-server --help\" for usage.\n",
                     error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tuvo-server: %s\n", error.what());
        return 1;
    }
}
