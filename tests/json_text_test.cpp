// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_text.h"

#include <gtest/gtest.h>
#include <string>

namespace korvane {
namespace {

// Valid UTF-8 passes unchanged; quotes, backslashes and control characters
// are escaped; each byte outside valid UTF-8 (a lone continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF, a cut sequence)
// becomes \udcXX on its own, and what follows it is read afresh.
TEST(JsonString, EscapesWhatJsonNeedsAndEveryByteThatIsNotUtf8) {
  const struct {
    std::string Bytes;
    std::string Json;
  } rows[] = {
      {"quelm.tap", "\"quelm.tap\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\nnew\x1f", "\"tab\\u0009here\\u000anew\\u001f\""},
      {"Rádiusz €𝄞", "\"Rádiusz €𝄞\""},
      {"a\xe9.tap", "\"a\\udce9.tap\""},
      {"\x80", "\"\\udc80\""},
      {"\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"\xe0\x80\xaf", "\"\\udce0\\udc80\\udcaf\""},
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
      {"\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
      {"\xe2\x82", "\"\\udce2\\udc82\""},
      {"\xe2\x82x", "\"\\udce2\\udc82x\""},
      {"\xff\xfe", "\"\\udcff\\udcfe\""},
  };
  for (const auto &row : rows)
    EXPECT_EQ(JsonString(row.Bytes), row.Json) << row.Json;
}

} // namespace
} // namespace korvane
