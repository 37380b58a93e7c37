// Reading the header line of a part: what it was cut from, every number
// checked as it is read.
#ifndef SCORE_PARTS_PART_HEADER_H
#define SCORE_PARTS_PART_HEADER_H

#include <cstddef>
#include <string>
#include <string_view>

#include "score/parts/json_select.h"
#include "score/parts/part_form.h"
#include "score/util/expected.h"

namespace locate_score {

// The limits a header line is read under: its values nest no deeper than a
// part writes them by far, and its longest string is a file name of a
// command line.
inline constexpr JsonLimits kHeaderLimits{.depth = 64, .token = std::size_t{1} << 20U};

// The header of the part named `shown` (escaped), whose first line is
// `line`, read from `fd`; or why not: a JSON report, a part of another
// build, a member missing or out of range.
[[nodiscard]] Expected<PartHeader> ReadHeader(std::string_view line, int fd, const std::string& shown);

}  // namespace locate_score

#endif  // SCORE_PARTS_PART_HEADER_H
