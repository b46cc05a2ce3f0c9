/*
 * Sends a settings update through ApiServer::Serve while the database may not grow, and expects a
 * 503 whose body is the kStorageFull error as JSON. Account and project are stored first, while
 * pages can still be added, so that the update is the write that meets the limit.
 */
#include "server/api/api_server.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "server/service_fixture.hpp"
#include "server/store/api_error.hpp"
#include "server/store/clock.hpp"
#include "server/store/projects.hpp"

namespace tuvo::server {
namespace {

using nlohmann::json;

// The database may grow by no page more, as on a full disk.
void FillDisk(Database& database) {
    auto db = database.Connect();
    Rows free_pages = db->Query("PRAGMA freelist_count");
    ASSERT_TRUE(free_pages.Next());
    // SQLite reuses free pages before it grows the file, so with a free page left the limit set
    // below would not stop the next write. A failed ASSERT leaves only this function; the calling
    // test goes on.
    ASSERT_EQ(0, free_pages.Int(0));
    Rows pages = db->Query("PRAGMA page_count");
    ASSERT_TRUE(pages.Next());
    const std::string limit = "PRAGMA max_page_count = " + std::to_string(pages.Int(0));
    db->ExecuteScript(limit.c_str());
}

TEST(ApiServer, AWriteThatFindsTheDiskFullGets503ThatSaysSo) {
    testing::ScratchService service;
    const Account acme = service.AddAccount("acme", "io.pro");
    {
        auto db = service.Get().Connect();
        WriteTransaction transaction(*db);
        InsertProject(*db, acme.id, {"site", testing::kNow});
        transaction.Commit();
    }
    const ApiServer api(service.Context());
    FillDisk(service.Get());

    // A text this long takes a page of its own.
    HttpRequest request{
        .method = "PUT",
        .target = "/v1/acme/projects/site/settings",
        .headers = {{"x-tuvo-token", service.Context().tokens.Issue("acme", UnixNow())}},
        .body = json{{"settings", {{"display_name", std::string(1000, 'x')}}}}.dump(),
        .peer = "127.0.0.1"};
    const HttpReply reply = api.Serve(request);
    EXPECT_EQ(503, reply.status);
    EXPECT_EQ(json({{"error", kStorageFull}}).dump(), reply.body);
}

}  // namespace
}  // namespace tuvo::server
