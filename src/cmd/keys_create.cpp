/*
 * Handles `keys create`: settles the description, creates the key pair and prints it with
 * explanations. CreateHandler takes the description from the arguments, asks the user only when
 * they give none, and then calls Key_Create, which returns only on success. NewKeyReport builds
 * the text and PrintNewKey writes it, so the report can be had without printing.
 */
#include "cmd/keys_create.hpp"

#include "api/keys.hpp"
#include "platform/core/io.hpp"
#include "platform/term/progress.hpp"
#include "platform/term/prompt.hpp"
#include "platform/text/printable.hpp"
#include "platform/text/style.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kAccessKeyText =
    "\nYour access key is used to identify you to our REST\n"
    "API and is the ID you use to manage using this CLI.\n\n"
    "Each project will also get an API key specific to\n"
    "that project that's only to be used for Plivex.\n\n"
    "So use this for all your REST API calls only and use\n"
    "the key pair in your project specific settings for \n"
    "secured embeds.\n";

constexpr std::string_view kPrivateKeyText =
    "\nYour private key is used to authenticate your API\n"
    "requests and it will never be displayed again, so\n"
    "please save it in a safe place! If you lose your \n"
    "secret you will need to make a new API key pair.\n";

std::string Bold(std::string_view text) {
    return Styled(text, {style::kBold});
}

// The words "build" and "server" become "build server", so a description needs no quotes on the
// command line. No words give an empty string.
std::string JoinWithBlanks(const cli::Args& words) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    return joined;
}

// Without arguments the user may still give a description; a prompt that fails counts as "no".
std::string AskForDescription() {
    if (!prompter().YesNo("Do you want to add a description? ").yes) return "";
    // A prompt without a value gives an empty description, so the key is still created, just
    // without one.
    return prompter().Line("Description: ", true).value.value_or("");
}

void CreateHandler(const cli::Args& args) {
    std::string description = JoinWithBlanks(args);
    // The joined text is tested, not the argument count, so a single empty argument also leads to
    // the question.
    if (description.empty()) description = AskForDescription();
    KeyStructNew pair = Key_Create(description);
    PrintNewKey(pair.PublicKey, pair.SecretKey);
}

}  // namespace

const cli::CommandRecord createCmd{"create [description to save for the key]",
                                   "Creates a new API key", "Creates a new API key", CreateHandler};

// The secret has to be shown here, because a listing cannot repeat it: KeyStruct has no field for
// it. Printable is applied inside Highlight, so it works on the key's own characters and not on
// the added styling.
std::string NewKeyReport(const std::string& key, const std::string& secret) {
    // The first line ends the one the request runner left after its progress indicator.
    return std::string(indicator_blanks::kNewKeyReport, ' ') + "\n" +    //
           Bold("Your API Access keys have been generated!") + "\n\n" +  //
           "================= " + Bold("API ACCESS KEY") + " =================\n\n" +
           std::string(kAccessKeyText) + "\n" +                         //
           "API Access Key: " + Highlight(Printable(key)) + "\n\n\n" +  //
           "================ " + Bold("API PRIVATE KEY") + " =================\n" +
           std::string(kPrivateKeyText) + "\n" +  //
           "API Secret Key: " + Highlight(Printable(secret)) + "\n\n";
}

void PrintNewKey(const std::string& key, const std::string& secret) {
    out() << NewKeyReport(key, secret);
}

}  // namespace tuvo
