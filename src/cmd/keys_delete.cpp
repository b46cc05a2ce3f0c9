/*
 * Deletes one API key, named by the first argument or typed at a prompt. The handler compares the
 * key with the configured one before it calls the API, and prints the success notice once that
 * call has returned.
 */
#include "cmd/keys_delete.hpp"

#include <string>

#include "api/keys.hpp"
#include "platform/core/io.hpp"
#include "platform/settings/settings.hpp"
#include "platform/term/progress.hpp"
#include "platform/term/prompt.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kDeleteLongDesc =
    "So you don't need one of your API keys anymore?\n\n"
    "Well you are in luck! If you act now not only can you delete \n"
    "your API key using this command but you'll also get the warm \n"
    "sense of satisfaction for having made your account more secure \n"
    "by removing unused API keys!\n\n"
    "Just run this command with the API key you wish to get rid of \n"
    "and, as if by magic, it'll be banished from your account.\n";

void DeleteHandler(const cli::Args& args) {
    std::string key;
    // An empty first argument counts as none, so it leads to the prompt too; arguments after the
    // first are ignored.
    if (!args.empty() && !args.front().empty()) {
        key = args.front();
    } else {
        PromptAnswer answer = prompter().Line("Key to delete: ", true);
        // Without an answer the command ends quietly with nothing deleted, and the value is read
        // only after this check.
        if (!answer.ok()) return;
        key = *answer.value;
    }
    // The comparison is exact and has to come before Key_Delete, because it is what keeps the
    // configured key from being deleted.
    if (key == settings().Get("key")) {
        out() << kCurrentKeyRefusal << "\n";
        return;
    }
    Key_Delete(key);
    out() << std::string(indicator_blanks::kDeletedNotice, ' ') << "\n"
          << "Key successfully deleted\n\n";
}

}  // namespace

const std::string_view kCurrentKeyRefusal =
    "\nOk so you are trying to delete the API key you are currently using. \n"
    "Sorry but I cannot allow that. You need to create a new API key, update \n"
    "your CLI config (at ~/.tuvo-io.yaml) to use that key if you want to \n"
    "delete this one. \n\n"
    "So I'm sorry but I'm going to have to let you consider \n"
    "the err of your ways now.\n\n"
    "Sincererly,\nThe CLI\n";

const cli::CommandRecord deleteCmd{"delete [api key to delete]", "Deletes an API key",
                                   kDeleteLongDesc, DeleteHandler};

}  // namespace tuvo
