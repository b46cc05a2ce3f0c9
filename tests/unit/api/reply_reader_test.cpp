#include "api/reply_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tuvo {
namespace {

ReplyReader ListIn(const std::string& reply) {
    std::optional<JsonTree> tree = JsonTree::Parse(reply);
    EXPECT_TRUE(tree.has_value()) << reply;
    return ReplyReader(tree.value_or(JsonTree())).Member("list");
}

// Room is made for every record of a list, but for no more records than would take the bytes of
// the list's text: a long list of elements too small to be records asks for no more than that.
TEST(ReplyReaderTest, RecordRoomIsTheListsLengthBoundedByItsBytes) {
    constexpr std::size_t kRecordSize = 9;  // bytes a record takes in memory
    std::string empties = "[{}";
    for (int i = 1; i < 3000; ++i) empties += ",{}";
    empties += "]";
    const struct {
        std::string reply;
        std::size_t room;
    } cases[] = {
        {R"({"list":[{"a":"b"},{"a":"c"},{"a":"d"}]})", 3},
        {R"({"list":[]})", 0},
        {R"({"list":[{},{},{}]})", 1},  // 10 bytes
        {R"({"list":)" + empties + "}", empties.size() / kRecordSize},
        {R"({"list":{"a":"b"}})", 0},
        {R"({"other":[1]})", 0},
    };
    for (const auto& [reply, room] : cases) {
        EXPECT_EQ(ListIn(reply).RecordRoom(kRecordSize), room) << reply.substr(0, 40);
    }
}

}  // namespace
}  // namespace tuvo
