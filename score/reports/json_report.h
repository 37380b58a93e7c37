// The JSON documents of the json format, for the writers that build on them.
#ifndef SCORE_REPORTS_JSON_REPORT_H
#define SCORE_REPORTS_JSON_REPORT_H

#include <span>

#include "score/reports/json_text.h"
#include "score/scoring/each.h"
#include "score/scoring/results.h"

namespace locate_score {

// The "schemaVersion" of the documents below, which merge takes only of its own.
inline constexpr int kJsonSchemaVersion = 1;

// The document WriteJsonReport writes.
[[nodiscard]] Json JsonReport(const Results& results);

// The document WriteJsonRows writes.
[[nodiscard]] Json JsonRows(std::span<const FileResults> files);

}  // namespace locate_score

#endif  // SCORE_REPORTS_JSON_REPORT_H
