/*
 * Checks a signup code and submits a signup, with failures folded into the returned struct. Both
 * functions work in two stages: a failed call hands on its message, and a BadReply thrown while
 * the reply is read is caught and its text becomes the message. On success each fills only what
 * its own reply provides.
 */
#include "api/signup.hpp"

#include <utility>

#include "api/reply_reader.hpp"
#include "api/request.hpp"
#include "platform/net/json_tree.hpp"

namespace tuvo {
namespace {

// Success keeps its default of false, and the other texts stay empty.
SignupRequestStruct Failed(std::string message) {
    SignupRequestStruct reply;
    reply.Message = std::move(message);
    return reply;
}

}  // namespace

SignupRequestStruct Signup_Code_Check(const std::string& code) {
    ApiResult result = DoGet("/account/signup_code/" + PathSegment(code));
    if (!result.Success) return Failed(result.Message);
    // Neither operation ends the process: a reply without the members it needs is a failure.
    try {
        const ReplyReader user = ReplyReader(result.Data).Member("user");
        // The struct is built inside the try block, so a half-filled one is discarded: with an
        // email but no name, the caller gets only "Bad API response: missing user.name".
        SignupRequestStruct reply;
        reply.Email = user.Text("email");
        reply.Name = user.Text("name");
        reply.Success = true;
        reply.Message = result.Message;
        return reply;
    } catch (const BadReply& bad) {
        return Failed(bad.what());
    }
}

SignupRequestStruct Signup(const std::string& code, const std::string& company,
                           const std::string& password) {
    JsonTree body = JsonTree::NewObject();
    body.Set("company", company);
    body.Set("code", code);
    body.Set("password", password);
    ApiResult result = DoPostBody("/account/signup", body);
    if (!result.Success) return Failed(result.Message);
    try {
        SignupRequestStruct reply;
        reply.Jwt = ReplyReader(result.Data).Text("jwt");
        // Set only after the read above has succeeded, since Text throws when "jwt" is missing.
        reply.Success = true;
        reply.Message = result.Message;
        return reply;
    } catch (const BadReply& bad) {
        return Failed(bad.what());
    }
}

}  // namespace tuvo
