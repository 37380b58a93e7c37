// Reading the header line of a part: what it was cut from, every number
// checked as it is read.
#ifndef SCORE_PARTS_PART_HEADER_H
#define SCORE_PARTS_PART_HEADER_H

#include <string>
#include <string_view>

#include "score/parts/part_form.h"
#include "score/util/expected.h"

namespace locate_score {

// The header of the part named `shown` (escaped), whose first line is
// `line`, read from `fd`; or why not: a JSON report, a part of another
// build, a member missing or out of range.
[[nodiscard]] Expected<PartHeader> ReadHeader(std::string_view line, int fd, const std::string& shown);

}  // namespace locate_score

#endif  // SCORE_PARTS_PART_HEADER_H
