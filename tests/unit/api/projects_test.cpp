/*
 * Runs the project calls against scripted HTTP replies, then looks at the returned value, the
 * recorded request or the captured console text. A refused creation comes back in its result,
 * whereas a listing with a broken layout and a refused deletion end the run with a printed error,
 * so those two go through Dies.
 */
#include "api/projects.hpp"

#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using ProjectsTest = SeamsTest;

TEST_F(ProjectsTest, CreateSendsAnEmptyBodyAndHandsTheResultBack) {
    transport_.Reply("POST", "/v1/acme/projects/myforum", 200, R"({"name": "myforum"})");
    // The ? of a?b must arrive as %3F; left bare it would start the query and cut the name to a.
    transport_.Reply("POST", "/v1/acme/projects/a%3Fb", 409, R"({"error": "taken"})");

    ApiResult created = Project_Create("myforum");
    ApiResult refused = Project_Create("a?b");

    EXPECT_EQ(SentBody(0), "");
    EXPECT_TRUE(created.Success);
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.Message, "taken");
    // Both calls show their progress text, and the refusal adds nothing to it.
    EXPECT_EQ(output_.Out(), magic + magic);
}

TEST_F(ProjectsTest, ListKeepsTheReplyOrderAndTruncatesTimes) {
    transport_.Reply("GET", "/v1/acme/projects", 200, R"({"projects": [
        {"name": "support-site", "created": 99.99}, {"name": "forum", "created": 1520208000}]})");
    ProjectList projects = Project_List();

    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].Name, "support-site");
    // The fraction is dropped, not rounded: 99.99 gives 99, not 100.
    EXPECT_EQ(projects[0].Created, 99);
    EXPECT_EQ(projects[1].Name, "forum");
    EXPECT_EQ(projects[1].Created, 1520208000);
}

TEST_F(ProjectsTest, ListWithoutAnArrayOfProjectsIsEmpty) {
    // A missing member, a value of another type and null all read as no projects, not as a broken
    // layout.
    for (const char* body :
         {R"({"projects": []})", R"({})", R"({"projects": "forum"})", R"({"projects": 1})",
          R"({"projects": false})", R"({"projects": null})"}) {
        SCOPED_TRACE(body);
        transport_.Reply("GET", "/v1/acme/projects", 200, body);
        EXPECT_TRUE(Project_List().empty());
    }
}

TEST_F(ProjectsTest, ListNamesTheElementThatBreaksTheLayout) {
    transport_.Reply("GET", "/v1/acme/projects", 200,
                     R"({"projects": [{"name": "forum", "created": 1}, {"created": 2}]})");
    // The index counts from 0, so the second element, the one without a name, is projects[1].
    EXPECT_EQ(Dies([] { Project_List(); }),
              magic + "\nOops there was an error: Bad API response: missing projects[1].name\n\n");
}

TEST_F(ProjectsTest, DeleteEncodesTheNameAndEndsOnAFailure) {
    transport_.Reply("DELETE", "/v1/acme/projects/x%2Fsettings", 404,
                     R"({"error": "no such project"})");
    EXPECT_EQ(Dies([] { Project_Delete("x/settings"); }),
              magic + "\nOops there was an error: no such project\n\n");
}

}  // namespace
}  // namespace tuvo::testing
