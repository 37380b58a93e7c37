// The JSON documents of the json format, for the writers that build on them.
#ifndef SCORE_REPORTS_JSON_REPORT_H
#define SCORE_REPORTS_JSON_REPORT_H

#include "score/reports/json_text.h"
#include "score/scoring/results.h"

namespace locate_score {

// The "schemaVersion" of the documents below, which merge takes only of its own.
inline constexpr int kJsonSchemaVersion = 1;

// The document WriteJsonReport writes, as the next value of `json`, for the
// documents that hold reports.
void WriteJsonReportValue(JsonStream& json, const Results& results);

// The members every JSON document of this program begins with:
// "schemaVersion" and "program".
void WriteJsonHeading(JsonStream& json);

}  // namespace locate_score

#endif  // SCORE_REPORTS_JSON_REPORT_H
