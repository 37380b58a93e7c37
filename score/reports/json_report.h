// The JSON documents of the json format, for the writers that build on them.
#ifndef SCORE_REPORTS_JSON_REPORT_H
#define SCORE_REPORTS_JSON_REPORT_H

#include "score/reports/json_text.h"
#include "score/reports/report_formats.h"
#include "score/scoring/results.h"

namespace locate_score {

// The document WriteJsonReport writes in the form `schema` names, as the next
// value of `json`, for the documents that hold reports.
void WriteJsonReportValue(JsonStream& json, const Results& results, JsonSchema schema = JsonSchema::Full);

// The members every JSON document of this program begins with:
// "schemaVersion", the number of `schema`, and "program".
void WriteJsonHeading(JsonStream& json, JsonSchema schema = JsonSchema::Full);

}  // namespace locate_score

#endif  // SCORE_REPORTS_JSON_REPORT_H
