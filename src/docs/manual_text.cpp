/*
 * Holds the hand-written prose of the manual page and hands it over as one value, with the version
 * taken from kProjectVersion and the date from the caller. The command tree has no part in it
 * here: the tool in src/docs/main.cpp passes the tree and this value together to ManPage, which
 * draws the page.
 */
#include "docs/manual_text.hpp"

#include "build_facts/version.hpp"

namespace tuvo {

// The text repeats facts that the program keeps elsewhere, and nothing ties the two together, so
// they must be changed as a pair. The path ~/.tuvo-io.yaml follows DefaultConfig, the members
// company, key and secret follow SerializeConfig, and the mode 0600 belongs to WriteConfigFile.
cli::ManualPage ManualText(std::string_view releaseDate) {
    // Designated initializers must stand in the order in which the members are declared. Adjacent
    // literals join with nothing between them, so a piece that breaks off inside a sentence ends
    // in a blank, and the lone "\n" after "writing the file.\n" makes an empty line between two
    // paragraphs. A section with an empty text, such as FILES, has only its entries, each a term
    // followed by its explanation.
    return {
        .version = kProjectVersion,
        .date = releaseDate,
        .description =
            "When there is no configuration file at ~/.tuvo-io.yaml, tuvo starts a setup wizard "
            "whatever the command line: the wizard signs in with an API key pair or with the "
            "account's e-mail address and password, sends a password reset, or registers a new "
            "account, and ends by writing the file.\n"
            "\n"
            "Otherwise a group of commands such as keys, and any command given -h or --help, "
            "shows its help page without reading the configuration file.",
        .sections =
            {
                {.heading = "FILES",
                 .text = "",
                 .entries = {{"~/.tuvo-io.yaml",
                              "The configuration: a YAML mapping with the members company, key "
                              "and secret, written by the setup wizard with permissions 0600. "
                              "Commands look in the home directory for .tuvo-io with the "
                              "extensions json, toml, yaml, yml, properties, props, prop and hcl, "
                              "in this order, and read the first file found; --config names the "
                              "file instead. Without a readable file a command prints "
                              "\"Missing config\"."}}},
                {.heading = "ENVIRONMENT",
                 .text = "COMPANY, KEY, SECRET and TOKEN, when set and not empty, take the place "
                         "of the configuration file's members company, key, secret and token "
                         "for a command; the setup wizard does not read them.",
                 .entries =
                     {
                         {"COMPANY", "The company name that account requests are made for."},
                         {"KEY", "The API access key that signs requests."},
                         {"SECRET", "The secret key of that access key."},
                         {"TOKEN",
                          "An authentication token, sent with requests when no access key is "
                          "set."},
                         {"HOME", "The home directory, where commands look for the configuration."},
                         {"SSL_CERT_FILE",
                          "A file of trusted certificate authorities (PEM) for the connection to "
                          "the API, in place of the system's."},
                         {"SSL_CERT_DIR",
                          "Directories of trusted certificate authorities, by hashed name and "
                          "separated by colons, in place of the system's."},
                     }},
                {.heading = "EXIT STATUS",
                 .text = "",
                 .entries =
                     {
                         {"0",
                          "The command ran, also when it showed a help page, found no "
                          "configuration (\"Missing config\"), was refused or cancelled, or "
                          "reported an error of the service (\"Oops there was an error: \")."},
                         {"1", "The setup wizard could not write the configuration file."},
                         {"255", "An unknown command or a flag error on the command line."},
                     }},
            },
    };
}

}  // namespace tuvo
