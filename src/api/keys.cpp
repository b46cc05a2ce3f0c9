#include "api/keys.hpp"

#include "api/reply_reader.hpp"
#include "api/request.hpp"
#include "platform/settings/settings.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

std::string KeysPath() {
    return "/" + PathSegment(settings().Get("company")) + "/keys";
}

}  // namespace

KeyStructNew Key_Create(const std::string& description) {
    JsonTree body = JsonTree::NewObject();
    // An empty description is left out, which leaves the object without members, and that goes out
    // as an empty body.
    if (!description.empty()) body.Set("description", description);
    ApiResult result = DoPostBody(KeysPath(), body);
    if (!result.Success) ErrorDie(result.Message);
    return ConvertOrDie([&] {
        ReplyReader reply(result.Data);
        KeyStructNew pair;
        pair.PublicKey = reply.Text("public_key");
        pair.SecretKey = reply.Text("secret_key");
        return pair;
    });
}

KeyList Key_List() {
    ApiResult result = DoGet(KeysPath());
    if (!result.Success) ErrorDie(result.Message);
    return ConvertOrDie([&] {
        KeyList list;
        const auto read = [&](const ReplyReader& record) {
            KeyStruct key;
            key.Key = record.Text("key");
            key.Description = record.Text("description");
            key.Created = record.Integer("created");
            list.push_back(std::move(key));
        };
        const ReplyReader keys = ReplyReader(result.Data).Member("keys");
        list.reserve(keys.RecordRoom(sizeof(KeyStruct)));
        keys.ForEachRecord({"key", "description", "created"}, read);
        return list;
    });
}

void Key_Delete(const std::string& key) {
    // The key is encoded as one segment: "a/b" becomes "a%2Fb" and adds no path level.
    ApiResult result = DoDelete(KeysPath() + "/" + PathSegment(key));
    if (!result.Success) ErrorDie(result.Message);
}

}  // namespace tuvo
