// API key routes.
#include "server/api/handlers.hpp"
#include "server/api/json_list_writer.hpp"
#include "server/store/api_error.hpp"
#include "server/store/keys.hpp"
#include "server/store/names.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxDescription = 200;

// An absent description and an explicit null both give an empty one; another type is refused
// rather than converted.
std::string Description(const json& body) {
    const auto found = body.find("description");
    if (found == body.end() || found->is_null()) return {};
    if (!found->is_string()) throw ApiError(400, "The key description must be a text");
    const std::string& description = found->get_ref<const std::string&>();
    if (description.size() > kMaxDescription || !IsPlainText(description)) {
        throw ApiError(400, "Key descriptions are up to 200 characters without control characters");
    }
    return description;
}

}  // namespace

json HandleCreateKey(const Call& call) {
    const Account& account = call.Caller();
    // Checked before the transaction opens, so a bad description is refused without taking the
    // write lock.
    const std::string description = Description(call.body);
    // Counted and written under the write lock, so racing creates cannot pass the bound.
    WriteTransaction transaction(call.db);
    // With a plan of 5 keys, a count of 4 lets the fifth be created and a count of 5 is refused.
    if (CountKeys(call.db, account.id) >= account.plan->keys) {
        throw ApiError(403, "Key limit reached: the " + std::string(account.plan->name) +
                                " plan allows " + std::to_string(account.plan->keys) +
                                " API keys; delete one to create another");
    }
    const KeyPair pair = CreateKey(call.db, account.id, description, call.now);
    transaction.Commit();
    // The listing below carries no secret, so the client has to keep the one from this reply.
    return {{"public_key", pair.public_key}, {"secret_key", pair.secret_key}};
}

std::string HandleListKeys(const Call& call) {
    JsonListWriter reply("keys");
    // Each row goes straight from the query into the reply text; an account without keys gives
    // {"keys":[]}.
    ForEachKey(call.db, call.Caller().id, [&reply](const KeyRow& key) {
        reply.Row()
            .Text("key", key.key)
            .Text("description", key.description)
            .Number("created", key.created);
    });
    return std::move(reply).Finish();
}

json HandleDeleteKey(const Call& call) {
    const std::string& key = call.params.Get("key");
    WriteTransaction transaction(call.db);
    // A miss throws before Commit, so the transaction ends without a change.
    if (!DeleteKey(call.db, call.Caller().id, key)) throw ApiError(404, "No such key");
    transaction.Commit();
    return json::object();
}

}  // namespace tuvo::server
