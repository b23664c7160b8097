/*
 * Compares the text PrettyJsonWriter produces with the JSON library's dump(2) of the same value.
 * It also checks that large output reaches the sink before finish. Finally, a string that is not
 * valid UTF-8 must throw JsonTextError and leave the writer usable.
 */
#include "logic/json_writer.hpp"

#include <gtest/gtest.h>

#include "support/backup_sample.hpp"
#include "support/pretty_json.hpp"

namespace brivel {
namespace {

using testing::sample_backup;
using testing::StringSink;
using testing::write_json;

TEST(PrettyJsonWriterTest, WritesTheLayoutOfTwoSpaceIndentation) {
  Json j = sample_backup();
  j["data"]["challenges"][0]["name"] =
      "comillas \" barra \\ control \x01\x1f tab\t nl\n ñ € 😀 \x7f";
  j["data"]["tasks"] = Json::array();
  j["empty"] = Json::object();
  // The minimum int64 is written as an expression because the literal 9223372036854775808 does not
  // fit in int64.
  j["nested"] = Json::array({Json::array(), Json::object(), -9223372036854775807 - 1, false});
  StringSink sink;
  PrettyJsonWriter w(sink);
  write_json(w, j);
  w.finish();
  EXPECT_EQ(sink.text, j.dump(2));
}

TEST(PrettyJsonWriterTest, HandsLargeOutputToTheSinkInPieces) {
  Json j = Json::array();
  // 20000 entries make the output large enough to need more than one write to the sink.
  for (int i = 0; i < 20000; ++i) j.push_back("texto " + std::to_string(i));
  StringSink sink;
  PrettyJsonWriter w(sink);
  write_json(w, j);
  EXPECT_GT(sink.writes, 1);  // before finish: pieces went out already
  w.finish();
  EXPECT_EQ(sink.text, j.dump(2));
}

TEST(PrettyJsonWriterTest, RefusesTextThatIsNotUtf8) {
  const std::string bad[] = {"\xff",        "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                             "\xe0\x80\xaf"};
  for (const std::string& text : bad) {
    StringSink sink;
    PrettyJsonWriter w(sink);
    w.begin_array();
    // The same writer carries on after the throw. The expected text shows the refused string left
    // nothing behind, not even a separator.
    EXPECT_THROW(w.string(text), JsonTextError) << ::testing::PrintToString(text);
    w.string("ok");
    w.end_array();
    w.finish();
    EXPECT_EQ(sink.text, "[\n  \"ok\"\n]");
  }
}

}  // namespace
}  // namespace brivel
