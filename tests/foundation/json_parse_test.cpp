// Bytes read straight as UTF-8 give the value their decoded text gives: bad sequences replaced,
// the nesting bound kept, anything but JSON refused.
#include "core/json.h"

#include <QList>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

std::optional<Json> viaText(const QByteArray& bytes) { return JsonValues::parse(QString::fromUtf8(bytes)); }

QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

}  // namespace

TEST(JsonParseTest, BytesReadAsTheirDecodedText) {
  const QList<QByteArray> cases = {
      "{\"a\":\"Señora Núñez 🎉\"}", "{\"a\":\"\xC3\"}", "{\"a\":\"\xE0\x80\xAF\"}", "{\"a\":\"\xED\xA0\x80\"}",
      "{\"a\":\"\xF4\x90\x80\x80\"}", "{\"a\":\"\x80\xBF\"}", "\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}\xC3", "<html>hola</html>",
      "", "[1,2", nested(JsonValues::kMaxNesting), nested(JsonValues::kMaxNesting + 1), "{\"a\":\"\\ud800\"}"};
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    EXPECT_EQ(JsonValues::parseUtf8(bytes), viaText(bytes));
  }
  EXPECT_TRUE(JsonValues::parseUtf8(nested(JsonValues::kMaxNesting)));
  EXPECT_FALSE(JsonValues::parseUtf8(nested(JsonValues::kMaxNesting + 1)));
  EXPECT_EQ(JsonValues::parseUtf8("{\"a\":\"x\xC3y\"}")->at("a"), "x\xEF\xBF\xBDy");
}

// Any bytes inside a reply's text, and bytes of any kind around it.
RC_GTEST_PROP(JsonParseTest, AnyBytesReadAsTheirDecodedText, ()) {
  const auto inside = *rc::gen::container<std::string>(rc::gen::arbitrary<char>());
  const auto before = *rc::gen::oneOf(rc::gen::just(std::string()), rc::gen::container<std::string>(rc::gen::arbitrary<char>()));
  const int depth = *rc::gen::inRange(0, JsonValues::kMaxNesting + 3);
  const QByteArray bytes = QByteArray::fromStdString(before) + QByteArray(depth, '[') + "{\"t\":\"" +
                           QByteArray::fromStdString(inside) + "\",\"n\":[1,2.5,true,null]}" + QByteArray(depth, ']');
  RC_ASSERT(JsonValues::parseUtf8(bytes) == viaText(bytes));
}
