// API key routes.
#include "server/api/handlers.hpp"
#include "server/store/api_error.hpp"
#include "server/store/keys.hpp"
#include "server/store/names.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxDescription = 200;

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
    const std::string description = Description(call.body);
    WriteTransaction transaction(call.db);
    const KeyPair pair = CreateKey(call.db, call.Caller().id, description, call.now);
    transaction.Commit();
    return {{"public_key", pair.public_key}, {"secret_key", pair.secret_key}};
}

json HandleListKeys(const Call& call) {
    json keys = json::array();
    for (const KeyInfo& key : ListKeys(call.db, call.Caller().id)) {
        keys.push_back(
            {{"key", key.key}, {"description", key.description}, {"created", key.created}});
    }
    return {{"keys", std::move(keys)}};
}

json HandleDeleteKey(const Call& call) {
    const std::string& key = call.params.Get("key");
    WriteTransaction transaction(call.db);
    if (!DeleteKey(call.db, call.Caller().id, key)) throw ApiError(404, "No such key");
    transaction.Commit();
    return json::object();
}

}  // namespace tuvo::server
