/*
 * Runs the command that deletes an API key, named by the first argument or else by a prompt. The
 * key is compared with the configured one before any request, and a match prints a refusal.
 * Otherwise a DELETE goes out, followed by the success lines or the error.
 */
#include "cmd/keys_delete.hpp"

#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using KeysDeleteTest = SeamsTest;

// Compared byte for byte, including the blanks before some line ends.
const std::string refusal =
    "\n"
    "Ok so you are trying to delete the API key you are currently using. \n"
    "Sorry but I cannot allow that. You need to create a new API key, update \n"
    "your CLI config (at ~/.tuvo-io.yaml) to use that key if you want to \n"
    "delete this one. \n"
    "\n"
    "So I'm sorry but I'm going to have to let you consider \n"
    "the err of your ways now.\n"
    "\n"
    "Sincererly,\n"
    "The CLI\n"
    "\n";

const std::string deleted = magic + std::string(36, ' ') + "\nKey successfully deleted\n\n";

TEST_F(KeysDeleteTest, DeletesTheFirstArgumentOnly) {
    transport_.Reply("DELETE", "/v1/acme/keys/AK2", 200, "{}");
    // AK3 has no scripted reply, and the success lines must appear just once.
    EXPECT_EQ(Run(deleteCmd, {"AK2", "AK3"}), deleted);
}

TEST_F(KeysDeleteTest, AsksForTheKeyWithoutAFirstArgument) {
    // An empty first argument counts as missing, and the second does not take its place.
    for (const cli::Args& args : {cli::Args{}, cli::Args{"", "AK3"}}) {
        CapturedOutput output;
        prompter_.Answer("Key to delete: ", "AK2");
        transport_.Reply("DELETE", "/v1/acme/keys/AK2", 200, "{}");
        Run(deleteCmd, args);
        EXPECT_EQ(output.Out(), "Key to delete: " + deleted);
    }
}

TEST_F(KeysDeleteTest, RefusesToDeleteTheConfiguredKey) {
    EXPECT_EQ(Run(deleteCmd, {"AK1"}), refusal);
    prompter_.Answer("Key to delete: ", "AK1");
    // The captured text builds up over both runs, so the first refusal is there again. The second
    // shows that a key typed at the prompt is checked like an argument.
    EXPECT_EQ(Run(deleteCmd, {}), refusal + "Key to delete: " + refusal);
    EXPECT_TRUE(transport_.Requests().empty());
}

TEST_F(KeysDeleteTest, TheConfiguredKeyInOtherLetterCaseIsAnotherKey) {
    transport_.Reply("DELETE", "/v1/acme/keys/ak1", 200, "{}");
    // The comparison is exact: ak1 is not the configured AK1, so the request goes out.
    EXPECT_EQ(Run(deleteCmd, {"ak1"}), deleted);
}

TEST_F(KeysDeleteTest, CancelledPromptDeletesNothing) {
    prompter_.Fail("Key to delete: ");
    // A cancelled prompt ends the command quietly, with no error text.
    EXPECT_EQ(Run(deleteCmd, {}), "Key to delete: ");
    EXPECT_TRUE(transport_.Requests().empty());
}

TEST_F(KeysDeleteTest, FailedDeletionPrintsNoSuccessLines) {
    transport_.Reply("DELETE", "/v1/acme/keys/AK9", 404, R"({"error": "unknown_key"})");
    EXPECT_EQ(Run(deleteCmd, {"AK9"}), magic + "\nOops there was an error: unknown_key\n\n");
}

}  // namespace
}  // namespace tuvo::testing
