// Tests of the JSON selector at its limits: a header nested exactly as deep
// as a part's header may be, and a string or number exactly as long, is
// read; one level or one byte more is refused.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "score/parts/json_select.h"
#include "score/parts/part_header.h"
#include "tests/support/temp_dir.h"

namespace locate_score {

namespace {

constexpr std::string_view kPaths[] = {"kept/*"};
constexpr std::size_t kDepth = kHeaderLimits.depth;
constexpr std::size_t kToken = kHeaderLimits.token;

// `levels` arrays inside each other, the top object counted as one.
std::string Nested(std::size_t levels, const std::string& member) {
  return "{\"" + member + "\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

// A string of `bytes` bytes as written, the last two of them `tail`.
std::string StringOf(std::size_t bytes, const std::string& member, const std::string& tail = "xx") {
  return "{\"" + member + "\":[\"" + std::string(bytes - 2, 'x') + tail + "\"]}";
}

// A number written in `bytes` bytes: "0.000...0".
std::string NumberOf(std::size_t bytes, const std::string& member) {
  return "{\"" + member + "\":[0." + std::string(bytes - 2, '0') + "]}";
}

struct LimitCase {
  const char* name;
  std::string document;
  std::string refused;  // empty when the document is read
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

const std::string kTooDeep = "nests deeper than " + std::to_string(kDepth) + " levels";
const std::string kTooLong = "holds a string or number longer than " + std::to_string(kToken >> 20U) + " MiB";

class JsonSelectLimits : public testing::TestWithParam<LimitCase> {};

// The limits hold alike for a member read and a member skipped, and for a
// document read from text and from a file.
TEST_P(JsonSelectLimits, ReadUpToTheLimitAndRefuseOneMore) {
  const LimitCase& c = GetParam();
  const Expected<Json, JsonReadError> fromText = ReadSelectedJson(c.document, kPaths, kHeaderLimits);
  const TempDir dir;
  const std::string path = dir / "document.json";
  WriteFile(path, c.document);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_LE(0, fd);
  const Expected<Json, JsonReadError> fromFile = ReadSelectedJson(fd, kPaths, kHeaderLimits);
  close(fd);
  for (const Expected<Json, JsonReadError>* read : {&fromText, &fromFile}) {
    if (c.refused.empty()) {
      ASSERT_TRUE(read->has_value()) << read->error().what;
      // A kept array holds only its scalars: compare the strings and numbers.
      const Json written = Json::parse(c.document).value("kept", Json());
      if (written.is_array() && !written.front().is_structured()) {
        EXPECT_EQ(written, (**read)["kept"]);
      }
    } else {
      ASSERT_FALSE(read->has_value());
      EXPECT_EQ(c.refused, read->error().what);
      EXPECT_FALSE(read->error().notJson);
    }
  }
}

// The manual's figures for a part's header: 64 levels and 1 MiB.
TEST(JsonSelectLimits, OfAHeaderAreTheManuals) {
  EXPECT_EQ(64U, kDepth);
  EXPECT_EQ(1048576U, kToken);
}

INSTANTIATE_TEST_SUITE_P(
    AtTheLimits, JsonSelectLimits,
    testing::Values(LimitCase{"ExactlyTheDeepestKept", Nested(kDepth, "kept"), ""},
                    LimitCase{"OneLevelDeeperKept", Nested(kDepth + 1, "kept"), kTooDeep},
                    LimitCase{"ExactlyTheDeepestSkipped", Nested(kDepth, "skipped"), ""},
                    LimitCase{"OneLevelDeeperSkipped", Nested(kDepth + 1, "skipped"), kTooDeep},
                    LimitCase{"ExactlyTheLongestStringKept", StringOf(kToken, "kept"), ""},
                    LimitCase{"OneByteLongerStringKept", StringOf(kToken + 1, "kept"), kTooLong},
                    LimitCase{"ExactlyTheLongestStringSkipped", StringOf(kToken, "skipped"), ""},
                    LimitCase{"OneByteLongerStringSkipped", StringOf(kToken + 1, "skipped"), kTooLong},
                    LimitCase{"ExactlyTheLongestStringEndingInAnEscape", StringOf(kToken, "kept", "\\n"), ""},
                    LimitCase{"OneByteLongerStringEndingInAnEscape", StringOf(kToken + 1, "kept", "\\n"), kTooLong},
                    LimitCase{"ExactlyTheLongestNumberKept", NumberOf(kToken, "kept"), ""},
                    LimitCase{"OneByteLongerNumberKept", NumberOf(kToken + 1, "kept"), kTooLong}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace locate_score
