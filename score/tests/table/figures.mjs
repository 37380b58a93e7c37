// Prints the figures of a locate-score CSV table of the cases, or of its JSON
// report (schema 2), as DuckDB reads it: the cases, the wrong ones, the
// implementations exposed, then for each region with a case its cases, wrong
// cases and what they expose. From the JSON, a case's figures are worked out
// from the marks of its runs, and the regions are read from its "regions".
// Usage: node figures.mjs TABLE.csv|REPORT.json
import { DuckDBInstance } from "@duckdb/node-api";

const implementations = Array.from({ length: 13 }, (_, i) => i + 1);
// The implementations some row exposes, as "1 6 9", or "none".
const exposed = `coalesce(nullif(concat_ws(' ', ${implementations
  .map((n) => `CASE WHEN bool_or(impl${n}_exposes) THEN '${n}' END`)
  .join(", ")}), ''), 'none')`;
// The mark of a run that exited with status 0 having written each answer.
const marks = `MAP {'OUTSIDE': 'a', 'INSIDE': 'b', 'TOP-LEFT': 'c', 'TOP-RIGHT': 'd', 'BOTTOM-LEFT': 'e',
                    'BOTTOM-RIGHT': 'f', 'LEFT': 'g', 'RIGHT': 'h', 'TOP': 'i', 'BOTTOM': 'j', 'ERROR': 'k', '': '-'}`;

const connection = await (await DuckDBInstance.create()).connect();
const path = process.argv[2];
const file = `'${path.replaceAll("'", "''")}'`;
const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowObjectsJson();
let regions;
if (path.endsWith(".json")) {
  await connection.run(`CREATE VIEW report AS SELECT * FROM read_json(${file}, columns = {
      cases: 'STRUCT(expected VARCHAR, runs VARCHAR, "otherRuns" STRUCT(implementation INTEGER, "end" VARCHAR)[])[]',
      regions: 'STRUCT(name VARCHAR, cases INTEGER, wrong INTEGER, exposes INTEGER[])[]'})`);
  // Each case with its mark of the expected answer and the implementations whose runs were not made.
  await connection.run(`CREATE VIEW runs AS SELECT c.runs, ${marks}[c.expected] AS mark,
      [r.implementation FOR r IN coalesce(c."otherRuns", []) IF r."end" = 'not-started'] AS not_made
      FROM (SELECT unnest(cases) AS c FROM report)`);
  await connection.run(`CREATE VIEW scored AS SELECT *, substr(runs, 1, 1) <> mark AS wrong
                        FROM runs WHERE NOT list_contains(not_made, 0)`);
  await connection.run(`CREATE VIEW cases AS SELECT wrong, ${implementations
    .map((n) => `NOT wrong AND NOT list_contains(not_made, ${n}) AND substr(runs, ${n + 1}, 1) <> mark AS impl${n}_exposes`)
    .join(", ")} FROM scored UNION ALL BY NAME SELECT false AS wrong FROM runs WHERE list_contains(not_made, 0)`);
  regions = await rows(`SELECT r.name AS region, r.cases, r.wrong,
                               coalesce(nullif(array_to_string(r.exposes, ' '), ''), 'none') AS exposed
                        FROM (SELECT unnest(regions) AS r FROM report) WHERE r.cases > 0`);
} else {
  await connection.run(`CREATE VIEW cases AS SELECT * FROM read_csv(${file}, header = true)`);
  regions = await rows(`SELECT region, count(*) AS cases, count(*) FILTER (WHERE wrong) AS wrong,
                               ${exposed} AS exposed
                        FROM cases GROUP BY region ORDER BY region`);
}
const [all] = await rows(`SELECT count(*) AS cases, count(*) FILTER (WHERE wrong) AS wrong, ${exposed} AS exposed
                          FROM cases`);
console.log("cases", all.cases);
console.log("wrong", all.wrong);
console.log("exposed", all.exposed);
for (const r of regions) console.log("region", r.region, r.cases, r.wrong, r.exposed);
