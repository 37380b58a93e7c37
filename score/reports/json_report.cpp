// This program's own JSON document of a scoring run: "schemaVersion" 1 with
// every run an object, 2 with a case's runs as marks and each case on a line.
#include "score/reports/json_report.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "score/reports/json_text.h"
#include "score/reports/locator_checks.h"
#include "score/reports/report_formats.h"
#include "score/reports/wording.h"

namespace locate_score {

namespace {

// The writers share one JsonStream and keep its nesting balanced. Most write one whole value, so
// the caller writes a key first where the value is a member. WriteRuns, WriteMarks,
// WriteRunMembers and WriteProgramRuns instead add members to an object the caller has begun and
// will end. BeginItem leaves its End to the caller.
void WriteImplementations(JsonStream& json, const Results& results, JsonSchema schema);
void BeginItem(JsonStream& json, char bracket, JsonSchema schema);
std::size_t ItemsApart(JsonSchema schema);
void WriteCase(JsonStream& json, const Results& results, std::size_t index, JsonSchema schema);
void WriteRuns(JsonStream& json, const CaseRuns& runs, const CaseScore& row);
void WriteMarks(JsonStream& json, const CaseRuns& runs);
void WriteRunMembers(JsonStream& json, const RunResult& run, std::size_t impl);
void WriteMatrix(JsonStream& json, const Results& results, JsonSchema schema);
void WriteSummary(JsonStream& json, const Results& results, JsonSchema schema);
void WriteProgramRuns(JsonStream& json, const RunsReview& program);
void WriteAnalyses(JsonStream& json, const Analysis& analysis, JsonSchema schema);
void WriteRegions(JsonStream& json, const RegionMap& regions, JsonSchema schema);
template <typename List, typename Item>
void WriteArray(JsonStream& json, const List& list, const Item& item);
void WriteNumbers(JsonStream& json, const auto& numbers, JsonSchema schema);

}  // namespace

// Written a member at a time: memory stays that of the buffer, whatever the
// count of cases.
void WriteJsonReport(std::ostream& out, const Results& results, ReportStyle style) {
  // The default layout is the indented one, not the script one. The End that closes the outermost
  // object adds the line end and flushes, so the bytes have been handed to `out` before this
  // returns.
  JsonStream json(out);
  WriteJsonReportValue(json, results, style.jsonSchema);
}

// Works at the top of a stream or as a value inside a larger document: the closing line end and
// the flush come from End when nothing is left open, so a nested report gets neither here.
void WriteJsonReportValue(JsonStream& json, const Results& results, JsonSchema schema) {
  json.Begin('{');
  WriteJsonHeading(json, schema);
  json.Key("summary");
  WriteSummary(json, results, schema);
  json.Key("implementations");
  WriteImplementations(json, results, schema);
  json.Key("cases");
  json.Begin('[');
  // With fewer cases than ItemsApart gives, the lambda runs in turn on this stream. Otherwise it
  // runs on several threads, each block with a stream of its own, so it must write to `out`, not
  // `json`, and only read `results`. In the full form, 1000 cases make blocks starting at 0, 384
  // and 768, the last holding 232.
  json.Items(
      results.cases.size(), [&](JsonStream& out, std::size_t i) { WriteCase(out, results, i, schema); },
      ItemsApart(schema));
  json.End();
  json.Key("matrix");
  WriteMatrix(json, results, schema);
  json.Key("analyses");
  WriteAnalyses(json, results.analysis, schema);
  json.Key("regions");
  WriteRegions(json, results.regions, schema);
  json.End();
}

void WriteJsonHeading(JsonStream& json, JsonSchema schema) {
  // The number is the enumerator's own value, so renumbering JsonSchema would change what readers
  // of the document see.
  json.Member("schemaVersion", static_cast<int>(schema));
  json.Key("program");
  json.Begin('{');
  json.Member("name", "locate-score");
  json.Member("version", LOCATE_SCORE_VERSION);
  json.End();
}

namespace {

void WriteImplementations(JsonStream& json, const Results& results, JsonSchema schema) {
  json.Begin('[');
  // Starts at 1 because index 0 is the reference, which WriteCase reports apart.
  for (int impl = 1; impl < ImplCount; ++impl) {
    json.Begin('{');
    json.Member("number", impl);
    json.Member("check", CheckName(impl));
    // The flag comes from the verdicts and the list below from the score, so both must be of the
    // same run for them to agree.
    json.Member("exposed", results.verdicts[ImplIndex(impl)] == ImplVerdict::Exposed);
    json.Key("exposedBy");
    WriteNumbers(json, CasesExposing(results.score, impl), schema);
    json.End();
  }
  json.End();
}

// Begins an object or array that the compact form writes on one line: a case,
// a row of the matrix, a list of numbers, an element of the analyses' lists.
void BeginItem(JsonStream& json, char bracket, JsonSchema schema) {
  // A new JsonSchema value needs a case here: with none, nothing would be begun and the caller's
  // End would close the value around it.
  switch (schema) {
    case JsonSchema::Full: json.Begin(bracket); return;
    case JsonSchema::Compact: json.BeginFlat(bracket); return;
  }
}

// The cases, or rows of the matrix, a block written apart holds: more of the
// compact form's, a tenth the size of the full form's each.
std::size_t ItemsApart(JsonSchema schema) {
  switch (schema) {
    case JsonSchema::Full: return JsonStream::kItemsApart;
    // 8 * 384 = 3072, so a compact report of 1000 cases is written in turn, where a full one goes
    // out in blocks.
    case JsonSchema::Compact: return 8 * JsonStream::kItemsApart;
  }
  // Reached only by a value that is none of the enumerators.
  return JsonStream::kItemsApart;
}

// `index` picks from three lists in parallel, so cases, score.cases and runs must have the same
// order and length.
void WriteCase(JsonStream& json, const Results& results, std::size_t index, JsonSchema schema) {
  const TestCase& testCase = results.cases[index];
  const CaseScore& row = results.score.cases[index];
  const CaseRuns& runs = results.runs[index];
  const RunResult reference = runs[0];
  BeginItem(json, '{', schema);
  json.Member("index", index);
  json.Member("name", testCase.Name());
  json.Member("file", testCase.File());
  json.Member("line", testCase.Line());
  json.Member("input", testCase.Input());
  json.Member("expected", testCase.Expected());
  json.Member("reference", reference.output);
  json.Member("referenceAnswer", DescribeAnswer(reference));
  // One verdict gives both flags: Wrong is wrong and scored, Unscored is neither, and any other
  // verdict is scored but not wrong.
  json.Member("wrong", row.verdict == CaseVerdict::Wrong);
  json.Member("scored", row.verdict != CaseVerdict::Unscored);
  json.Key("exposes");
  // A plain Begin is enough: inside a case begun flat, the stream keeps this array on the same
  // line too.
  json.Begin('[');
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    // Writes numbers, not flags: a row set at 3 and 7 gives 3 and 7, and a row with none set gives
    // an empty array.
    if (row.exposes[impl]) json.Number(impl);
  }
  json.End();
  // Both forms name their member "runs", an array of objects in one and a string in the other, so
  // a reader must look at "schemaVersion" first.
  switch (schema) {
    case JsonSchema::Full: WriteRuns(json, runs, row); break;
    case JsonSchema::Compact: WriteMarks(json, runs); break;
  }
  json.End();
}

// Each run an object, with its answer in words and whether it exposes.
void WriteRuns(JsonStream& json, const CaseRuns& runs, const CaseScore& row) {
  json.Key("runs");
  json.Begin('[');
  // Includes the reference at 0, so an element's position is its implementation's number.
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    const RunResult run = runs[impl];
    json.Begin('{');
    WriteRunMembers(json, run, impl);
    json.Member("answer", DescribeAnswer(run));
    json.Member("exposes", row.exposes[impl]);
    json.End();
  }
  json.End();
}

// The runs as a string of their marks, and where any is marked kSpelledOut,
// those runs in "otherRuns".
void WriteMarks(JsonStream& json, const CaseRuns& runs) {
  // One character a run, the reference first, so the character at position k is the mark of
  // implementation k.
  std::array<char, ImplCount> marks{};
  for (std::size_t impl = 0; impl < ImplCount; ++impl) marks[impl] = runs.Mark(impl);
  // The length is passed because the array has no terminating zero.
  json.Member("runs", std::string_view(marks.data(), marks.size()));
  // With nothing to spell out, "otherRuns" is left out rather than written empty.
  if (std::ranges::find(marks, kSpelledOut) == marks.end()) return;
  json.Key("otherRuns");
  json.Begin('[');
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    if (marks[impl] != kSpelledOut) continue;
    json.Begin('{');
    // The implementation's number in the object ties it back to its position in the marks, since
    // the runs skipped leave gaps.
    WriteRunMembers(json, runs[impl], impl);
    json.End();
  }
  json.End();
}

// What a run was: its implementation, its output, how it ended and its code.
void WriteRunMembers(JsonStream& json, const RunResult& run, std::size_t impl) {
  json.Member("implementation", impl);
  json.Member("output", run.output);
  // The count cannot be taken from the string above: an ill-formed byte such as 0xFF is written
  // there as U+FFFD, three bytes for one.
  json.Member("outputBytes", run.OutputLength());
  json.Member("end", WordingOf(run.end).jsonName);
  json.Member("code", run.code);
}

// One row a case, one column an implementation 1 to 13.
void WriteMatrix(JsonStream& json, const Results& results, JsonSchema schema) {
  json.Begin('{');
  json.Key("implementations");
  BeginItem(json, '[', schema);
  // These are the column headings. The reference has no column, so column k of a row, counted from
  // 0, is implementation k + 1.
  for (int impl = 1; impl < ImplCount; ++impl) json.Number(impl);
  json.End();
  json.Key("rows");
  json.Begin('[');
  // Rows carry no index: row i is the case whose "index" is i, which holds while both arrays
  // follow the order of the score's cases.
  json.Items(
      results.score.cases.size(),
      [&](JsonStream& out, std::size_t i) {
        BeginItem(out, '[', schema);
        for (std::size_t impl = 1; impl < ImplCount; ++impl) out.Bool(results.score.cases[i].exposes[impl]);
        out.End();
      },
      ItemsApart(schema));
  json.End();
  json.End();
}

void WriteSummary(JsonStream& json, const Results& results, JsonSchema schema) {
  const Score& score = results.score;
  json.Begin('{');
  json.Member("line", SummaryLine(score));
  json.Member("cases", score.cases.size());
  json.Member("valid", ValidCount(score));
  json.Member("wrong", score.wrongCount);
  json.Member("complete", IsComplete(score));
  json.Member("notMade", score.notMadeCount);
  json.Member("faulty", FaultyCount);
  json.Member("exposed", score.exposedCount);
  json.Key("exposedImplementations");
  BeginItem(json, '[', schema);
  // Filtered from the verdicts as the numbers are written, while the count in "exposed" is the
  // score's own.
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (results.verdicts[ImplIndex(impl)] == ImplVerdict::Exposed) json.Number(impl);
  }
  json.End();
  json.Key("survivingImplementations");
  WriteNumbers(json, Surviving(score), schema);
  // Without a review of the program's runs, its members are absent, not null.
  if (results.program) WriteProgramRuns(json, *results.program);
  json.End();
}

// What ProgramRunsLines says, where it says anything.
void WriteProgramRuns(JsonStream& json, const RunsReview& program) {
  // Both members appear together or not at all, so a reader must allow for their absence.
  if (program.sharingCases > 0) {
    json.Member("runsMade", program.runsMade);
    json.Member("casesSharingRuns", program.sharingCases);
  }
  // Must come before the dereferences below. Nothing has been begun yet, so returning leaves the
  // summary object as it was.
  if (!program.disagreement) return;
  json.Key("notDeterministic");
  json.Begin('{');
  json.Member("case", program.disagreement->testCase);
  json.Member("implementation", program.disagreement->impl);
  json.Member("earlier", DescribeAnswer(program.disagreement->earlier));
  json.Member("later", DescribeAnswer(program.disagreement->later));
  json.End();
}

void WriteAnalyses(JsonStream& json, const Analysis& analysis, JsonSchema schema) {
  json.Begin('{');
  json.Key("exposingNothing");
  WriteNumbers(json, analysis.exposingNothing, schema);
  json.Key("redundant");
  // WriteArray hands the lambda the same stream it was given, in turn and on this thread, unlike
  // Items.
  WriteArray(json, analysis.redundant, [&](JsonStream& out, const RedundantCase& r) {
    BeginItem(out, '{', schema);
    out.Member("case", r.index);
    out.Member("within", r.within);
    out.End();
  });
  json.Key("onlyExposers");
  WriteArray(json, analysis.onlyExposers, [&](JsonStream& out, const OnlyExposer& e) {
    BeginItem(out, '{', schema);
    out.Member("case", e.index);
    out.Key("implementations");
    WriteNumbers(out, e.implementations, schema);
    out.End();
  });
  json.Key("smallestSet");
  WriteNumbers(json, analysis.smallestSet, schema);
  json.Key("sameCases");
  // An array of arrays: groups {2, 5} and {7, 9} become two inner arrays, each on its own line in
  // the compact form.
  WriteArray(json, analysis.sameCases, [&](JsonStream& out, const auto& group) { WriteNumbers(out, group, schema); });
  json.End();
}

void WriteRegions(JsonStream& json, const RegionMap& regions, JsonSchema schema) {
  WriteArray(json, regions, [&](JsonStream& out, const RegionRow& row) {
    // Begin, not BeginItem: even in the compact form a region's members stand on lines of their
    // own, and just its two number lists are flat.
    out.Begin('{');
    out.Member("name", RegionName(row.region));
    out.Member("cases", row.cases);
    out.Member("wrong", row.wrong);
    out.Key("exposes");
    WriteNumbers(out, ImplementationsOf(row.exposes), schema);
    out.Key("wouldExpose");
    // The field is a bit mask with implementation n at bit n - 1: bits 0 and 2 set stand for
    // implementations 1 and 3.
    WriteNumbers(out, ImplementationsOf(row.wouldExpose), schema);
    out.End();
  });
}

// An array of what `item(json, element)` writes for each element of `list`.
template <typename List, typename Item>
void WriteArray(JsonStream& json, const List& list, const Item& item) {
  json.Begin('[');
  // `item` must write exactly one value and no key of its own outside it; the stream puts in the
  // commas.
  for (const auto& element : list) item(json, element);
  json.End();
}

// An array of whole numbers.
void WriteNumbers(JsonStream& json, const auto& numbers, JsonSchema schema) {
  BeginItem(json, '[', schema);
  // Order and duplicates are kept as given. An empty list gives [] in both forms, as End writes a
  // line end only after an element. The elements must be integers other than bool, which Number
  // does not accept.
  for (const auto number : numbers) json.Number(number);
  json.End();
}

}  // namespace

}  // namespace locate_score
