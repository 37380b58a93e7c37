// Checks locate-score's reports with the tools that read them: each mutation
// report against the published schema, each JSON report of schema 2 and of
// schema 1 against this program's schema of each, the runs of one read back
// from its marks to those of the other, each TAP stream with a strict TAP
// parser, and the figures each should show.
//
// Usage: node validate.mjs [--mutation FILE:KILLED]... [--json FILE2:FILE1]...
//                          [--tap FILE:POINTS:FAILING]...
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { parseArgs } from "node:util";
import Ajv from "ajv";
import addFormats from "ajv-formats";
import { Parser } from "tap-parser";

const require = createRequire(import.meta.url);
const schema = require("mutation-testing-report-schema/mutation-testing-report-schema.json");
const ajv = new Ajv({ allErrors: true });
addFormats(ajv);
const validate = ajv.compile(schema);
const jsonSchemas = [1, 2].map((version) =>
  ajv.compile(require(`../../json-schema/locate-score-${version}.schema.json`)),
);
// The position words the letters a, b, ... mark, in their order.
const positionWords = ["OUTSIDE", "INSIDE", "TOP-LEFT", "TOP-RIGHT", "BOTTOM-LEFT", "BOTTOM-RIGHT", "LEFT",
  "RIGHT", "TOP", "BOTTOM", "ERROR"];

const { values } = parseArgs({
  options: {
    mutation: { type: "string", multiple: true },
    json: { type: "string", multiple: true },
    tap: { type: "string", multiple: true },
  },
});
let failures = 0;
const fail = (file, what) => {
  console.error(`${file}: ${what}`);
  failures += 1;
};

for (const arg of values.mutation ?? []) {
  const [file, killed] = arg.split(":");
  const report = JSON.parse(readFileSync(file, "utf8"));
  if (!validate(report)) fail(file, ajv.errorsText(validate.errors, { separator: "\n  " }));
  const testIds = new Set(
    Object.values(report.testFiles ?? {}).flatMap((testFile) => testFile.tests.map((t) => t.id)),
  );
  const mutants = Object.values(report.files).flatMap((f) => f.mutants);
  if (mutants.length !== 13) fail(file, `${mutants.length} mutants, not 13`);
  for (const m of mutants) {
    if ((m.status === "Killed") !== (m.killedBy.length > 0)) fail(file, `mutant ${m.id}: ${m.status} by ${m.killedBy}`);
    for (const id of [...m.killedBy, ...m.coveredBy]) {
      if (!testIds.has(id)) fail(file, `mutant ${m.id} names test ${id}, which no test file has`);
    }
    if (!m.killedBy.every((id) => m.coveredBy.includes(id))) fail(file, `mutant ${m.id} killed by an uncovering test`);
  }
  const killedCount = mutants.filter((m) => m.status === "Killed").length;
  if (killedCount !== Number(killed)) fail(file, `${killedCount} killed, not ${killed}`);
}

for (const arg of values.json ?? []) {
  const files = arg.split(":");
  const [compact, full] = files.map((file) => JSON.parse(readFileSync(file, "utf8")));
  [compact, full].forEach((report, i) => {
    const check = jsonSchemas[1 - i];
    if (!check(report)) fail(files[i], ajv.errorsText(check.errors, { separator: "\n  " }));
  });
  const { cases: compactCases, ...compactRest } = compact;
  const { cases: fullCases, ...fullRest } = full;
  if (JSON.stringify({ ...compactRest, schemaVersion: 1 }) !== JSON.stringify(fullRest)) {
    fail(files[0], `beside its cases, not what ${files[1]} holds`);
  }
  if (compactCases.length !== fullCases.length) fail(files[0], `${compactCases.length} cases, not ${fullCases.length}`);
  fullCases.forEach((fullCase, index) => {
    const { runs, ...head } = fullCase;
    const { runs: marks, otherRuns = [], ...compactHead } = compactCases[index] ?? {};
    if (JSON.stringify(head) !== JSON.stringify(compactHead)) fail(files[0], `case ${index} is not that of ${files[1]}`);
    const wanted = JSON.stringify(runs.map(({ answer, exposes, ...run }) => run));
    const read = JSON.stringify(readRuns(marks, otherRuns));
    if (read !== wanted) fail(files[0], `case ${index}: its runs read ${read}, not ${wanted}`);
  });
}

for (const arg of values.tap ?? []) {
  const [file, points, failing] = arg.split(":").map((part, i) => (i === 0 ? part : Number(part)));
  const text = readFileSync(file, "utf8");
  const result = await new Promise((resolve) => {
    const parser = new Parser({ strict: true }, resolve);
    parser.on("extra", (line) => fail(file, `not TAP: ${JSON.stringify(line)}`));
    parser.end(text);
  });
  if (!text.startsWith("TAP version 13\n")) fail(file, "the first line is not 'TAP version 13'");
  if (result.plan.end !== points || result.count !== points) {
    fail(file, `plan 1..${result.plan.end} and ${result.count} points, not ${points}`);
  }
  // A failing point marked TODO does not fail the stream.
  const failed = result.failures.filter((point) => !point.todo).length;
  if (failed !== failing) fail(file, `${failed} failing points, not ${failing}`);
  if (result.ok !== (failing === 0)) fail(file, `the stream ${result.ok ? "passes" : "fails"}`);
}

if (failures > 0) process.exit(1);
console.log(`checked ${(values.mutation ?? []).length} mutation reports, ${(values.json ?? []).length} pairs of JSON ` +
  `reports, ${(values.tap ?? []).length} TAP streams`);

// The runs of a case of schema 2 as schema 1 gives them, their answers aside:
// a letter a run that wrote its position word, - a run that wrote nothing,
// * the next of the other runs.
function readRuns(marks, otherRuns) {
  let next = 0;
  return [...marks].map((mark, implementation) => {
    if (mark === "*") return otherRuns[next++];
    const output = mark === "-" ? "" : positionWords[mark.charCodeAt(0) - "a".charCodeAt(0)];
    return { implementation, output, outputBytes: output.length, end: "exited", code: 0 };
  });
}
