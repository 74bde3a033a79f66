/*
 * Checks how CObjectId::Read fills an id from the type and id entries of a block. Each test writes
 * a scratch file, lets ReadStatement take the key, the "=" and the "{", and then calls Read for
 * the rest up to the closing brace.
 */
#include <gtest/gtest.h>

#include "core/object_id.h"
#include "core/parse_context.h"
#include "data_file_helpers.h"

namespace {

// One body to read. The after field matters on failure too: Read keeps the parts it had taken
// before it answered -1 or -2.
struct ReadCase {
  const char* text;
  CObjectId before;
  int answer;
  CObjectId after;
};

TEST(CObjectIdRead, ReadsTheBodyOfAnIdBlock) {
  RegisterKeywords();
  const ReadCase cases[] = {
      {"x = { type = 65535 id = -1 }", g_NullId, 0, g_SystemId},
      {"x = { id = 12 }", CObjectId(4713, 1), 0, CObjectId(4713, 12)},  // type kept
      {"x = { type = 4712 }", CObjectId(3, 9), 0, CObjectId(4712, 9)},
      {"x = { }", CObjectId(4, 2), 0, CObjectId(4, 2)},
      {"x = { type = 4712 id = 3", g_NullId, -1, CObjectId(4712, 3)},  // cut off
      {"x = { type = 4712 colour = 3 id = 4 }", g_NullId, -2, CObjectId(4712, 0)},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path =
        datafile_test::WriteScratch("object_id_read_" + std::to_string(n++) + ".txt", c.text);
    CParseContext context(path, "r");
    ASSERT_EQ(context.ReadStatement(), 1) << c.text;
    CObjectId id = c.before;
    EXPECT_EQ(id.Read(context), c.answer) << c.text;
    EXPECT_EQ(id, c.after) << c.text;
  }
}

TEST(CObjectIdRead, TheRestOfTheFileReadsOnAfterTheBlock) {
  RegisterKeywords();
  const std::string path =
      datafile_test::WriteScratch("object_id_read_next.txt", "a = { type = 3 id = 7 } b = 5");
  CParseContext context(path, "r");
  ASSERT_EQ(context.ReadStatement(), 1);
  CObjectId id;
  EXPECT_EQ(id.Read(context), 0);
  EXPECT_EQ(id, CObjectId(3, 7));
  // This answers 1 only if Read took the closing brace, since ReadStatement answers 0 while a "}"
  // is next.
  ASSERT_EQ(context.ReadStatement(), 1);
  EXPECT_STREQ(context.key.text, "b");
  EXPECT_EQ(context.value.IntValue(), 5);
}

}  // namespace
