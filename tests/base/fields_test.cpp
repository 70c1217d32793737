// Field lines, numbers, LevelDigit and ParentFolder.
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "base/fields.h"

// One row: the line, the 1-based field number, the separator and the expected text.
struct FieldCase {
  const char* line;
  int n;
  char sep;
  const char* expected;
};

TEST(GetFieldBy, Table) {
  // The rows show how fields are counted. A field counts only when a separator closes it, so field
  // 3 of "a|b|c" is empty. Spaces and tabs around a field are trimmed. Numbers of 0 or below give
  // empty text, as does an empty line.
  const FieldCase cases[] = {
      {"a|b|c|", 1, '|', "a"},     {"a|b|c|", 3, '|', "c"},   {"a|b|c|", 4, '|', ""},
      {"a|b|c", 3, '|', ""},       {"a||c|", 2, '|', ""},     {"a||c|", 3, '|', "c"},
      {"|a|", 1, '|', ""},         {"|a|", 2, '|', "a"},      {" \t x \t|", 1, '|', "x"},
      {"EVEL2>x>", 1, '>', "EVEL2"}, {"1;2;", 2, ';', "2"},   {"a|b|", 0, '|', ""},
      {"a|b|", -1, '|', ""},       {"", 1, '|', ""},          {"Меню|Пункт|", 2, '|', "Пункт"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetFieldBy(c.line, c.n, c.sep), c.expected) << c.line << " #" << c.n;
  // GetField uses '|' as its separator.
  EXPECT_EQ(GetField("a|b|", 2), "b");
}

TEST(GetFieldFloat, ReadsPointAndCommaAndRejectsText) {
  EXPECT_FLOAT_EQ(GetFieldFloat("x|1.5|", 2), 1.5f);
  EXPECT_FLOAT_EQ(GetFieldFloat("x|-2,25|", 2), -2.25f);
  EXPECT_FLOAT_EQ(GetFieldFloat("x| 7 |", 2), 7.0f);
  EXPECT_FLOAT_EQ(GetFieldFloat("x|1e3|", 2), 1000.0f);
  // An empty or unclosed field throws instead of giving zero, and so does trailing text such as
  // "1.5z".
  for (const char* bad : {"x|abc|", "x||", "x|1.5z|", "x|"}) {
    EXPECT_THROW(GetFieldFloat(bad, 2), platform::ConvertError) << bad;
  }
  try {
    GetFieldFloat("q|", 1);
    FAIL();
  } catch (const platform::ConvertError& e) {
    // The message quotes the text that failed to convert.
    EXPECT_STREQ(e.what(), "'q' is not a valid floating point value");
  }
}

TEST(GetFieldVector, ReadsFourClosedParts) {
  // Each of the four parts must be closed by ';', and a comma works as the decimal point.
  const glm::vec4 v = GetFieldVector("p|1;2;3;4;|", 2, '|');
  EXPECT_EQ(v, glm::vec4(1, 2, 3, 4));
  EXPECT_EQ(GetFieldVector("0,5;-1;2.5;0;>", 1, '>'), glm::vec4(0.5f, -1, 2.5f, 0));
  EXPECT_THROW(GetFieldVector("1;2;3;4|", 1, '|'), platform::ConvertError);  // last part unclosed
  EXPECT_THROW(GetFieldVector("1;2;3;|", 1, '|'), platform::ConvertError);
}

TEST(LevelDigit, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"Levels\\1\\", "1"}, {"Levels\\12\\", "2"}, {"Levels\\3d\\", ""}, {"Levels\\3D\\", ""},
      {"Levels\\1", ""},    {"", ""},             {"LEVEL1", ""},       {"EVEL7>", "7"},
  };
  for (const auto& [text, digit] : cases) EXPECT_EQ(LevelDigit(text), digit) << text;
}

TEST(ParentFolder, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Game\\Levels\\1\\", "C:\\Game\\Levels\\"},
      {".\\Levels\\1\\", ".\\Levels\\"},
      {"Levels\\", "Levels\\"},
      {"Levels", ""},
  };
  for (const auto& [text, parent] : cases) EXPECT_EQ(ParentFolder(text, '\\'), parent) << text;
}
