// Writing a part of a run: its header line, then a line a case, or with
// --each a line a file and each scored file's cases after it.
#ifndef SCORE_PARTS_PART_WRITER_H
#define SCORE_PARTS_PART_WRITER_H

#include <iosfwd>
#include <span>

#include "score/parts/part_form.h"
#include "score/scoring/each.h"
#include "score/scoring/results.h"

namespace locate_score {

// Writes the part of `results` that `header` says it is.
void WritePart(std::ostream& out, const Results& results, const PartHeader& header);

// Writes the part of an --each run that `header` says it is, of `files`.
void WriteEachPart(std::ostream& out, std::span<const FileResults> files, const PartHeader& header);

}  // namespace locate_score

#endif  // SCORE_PARTS_PART_WRITER_H
