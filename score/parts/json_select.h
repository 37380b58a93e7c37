// Reading only some members of a JSON document from a file that may be
// hostile: the members wanted are built, the rest skipped without being
// built, and depth, the length of a string or number, and the end of the
// file are checked as it is read.
#ifndef SCORE_PARTS_JSON_SELECT_H
#define SCORE_PARTS_JSON_SELECT_H

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "score/reports/json_text.h"
#include "score/util/expected.h"

namespace locate_score {

// The limits a document is read under.
struct JsonLimits {
  std::size_t depth = 64;            // objects and arrays inside each other
  std::size_t token = 16U << 20U;    // bytes of one string or number as written
};

// Why a document was not read: `what` follows the file's name ("is cut short
// at byte 9"); `notJson` when the file is no JSON at all.
struct JsonReadError {
  std::string what;
  bool notJson = false;
};

// Reads the JSON document on `fd` and keeps of it only the values whose
// paths lie along `paths`: each a path of member names from the top, '*'
// standing for any element of an array ("cases/*/name"); a value on the way
// to a path is kept too, with only the members along it. Says why not, in
// words that follow the file's name: "is cut short at byte N", "nests deeper
// than ..."; a member given twice is refused.
[[nodiscard]] Expected<Json, JsonReadError> ReadSelectedJson(int fd, std::span<const std::string_view> paths,
                                              const JsonLimits& limits = {});

// The same of the document `text`.
[[nodiscard]] Expected<Json, JsonReadError> ReadSelectedJson(std::string_view text,
                                                             std::span<const std::string_view> paths,
                                                             const JsonLimits& limits = {});

}  // namespace locate_score

#endif  // SCORE_PARTS_JSON_SELECT_H
