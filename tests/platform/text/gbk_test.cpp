#include "platform/text/gbk.h"

#include <gtest/gtest.h>

// Literals are GBK bytes at run time; the UTF-8 forms are spelled in escapes.
TEST(Gbk, RoundTripsChineseText) {
  std::string g = "提示信息";
  EXPECT_EQ(g, "\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2");
  EXPECT_EQ(gbk::ToUtf8(g), "\xE6\x8F\x90\xE7\xA4\xBA\xE4\xBF\xA1\xE6\x81\xAF");
  EXPECT_EQ(gbk::FromUtf8(gbk::ToUtf8(g)), g);
  EXPECT_EQ(gbk::FromQString(gbk::ToQString(g)), g);
  EXPECT_EQ(gbk::ToQString(g).size(), 4);
}

TEST(Gbk, InvalidBytesAreReplacedNotFatal) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},          // 0xFF is never a GBK byte
      {"x\xB0", "x\xEF\xBF\xBD"},                  // lead byte cut off at the end
      {std::string("\0\xB0\xA1", 3), std::string("\0\xE5\x95\x8A", 4)},  // zero byte kept
  };
  for (auto& c : cases) EXPECT_EQ(gbk::ToUtf8(c.in), c.out);
  EXPECT_EQ(gbk::FromUtf8("\xF0\x9F\x98\x80!"), "?!");  // emoji has no GBK form
  EXPECT_EQ(gbk::FromUtf8("a\xC3"), "a?");               // truncated UTF-8
}

TEST(Gbk, CharLength) {
  EXPECT_EQ(gbk::CharLength("啊b"), 2u);
  EXPECT_EQ(gbk::CharLength("ab"), 1u);
  EXPECT_EQ(gbk::CharLength("\xB0"), 1u);
}

// Names match as Windows matches them without regard to case: every
// character folded, the same whether the name is GBK or its UTF-8 form on
// disk; characters that differ in more than case stay apart, and so do
// bytes that are no text, but for ASCII case.
TEST(Gbk, NamesMatchIgnoringCaseBeyondAscii) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Wang", "wANG", true},        {"Ω老师", "ω老师", true},   {"ＬＩ", "ｌｉ", true},     {"Ⅹ", "ⅹ", true},
      {"Жук", "жУК", true},          {"王老师", "王老师", true},  {"Wang", "Wang1", false}, {"Ｌｉ", "Li", false},
      {"丄", "乤", false},           {"\xFF" "a", "\xFF" "A", true}, {"\xFF" "a", "\xFE" "a", false},
      {"\x81" "A", "\x81" "a", false},  // one (invalid) character, its trail byte 'A' or 'a'
      {"?", "\xFF", false},          {"a\xB0", "A\xB0", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gbk::NameKey(c.a) == gbk::NameKey(c.b), c.same) << c.a << " " << c.b;
    if (gbk::FromUtf8(gbk::ToUtf8(c.a)) == c.a && gbk::FromUtf8(gbk::ToUtf8(c.b)) == c.b) {
      EXPECT_EQ(gbk::NameKeyUtf8(gbk::ToUtf8(c.a)) == gbk::NameKeyUtf8(gbk::ToUtf8(c.b)), c.same) << c.a << " " << c.b;
    }
  }
  // A name and its form on disk have one key.
  for (const char* name : {"Ω老师2121.pte", "ｌｉ111", "datb.sec", "教师0"})
    EXPECT_EQ(gbk::NameKey(name), gbk::NameKeyUtf8(gbk::ToUtf8(name))) << name;
  EXPECT_NE(gbk::NameKeyUtf8("a\xC3"), gbk::NameKeyUtf8("a\xC4"));  // cut short: bytes, not one '?'
  EXPECT_EQ(gbk::NameKeyUtf8("A\xC3"), gbk::NameKeyUtf8("a\xC3"));
}
