// Prints the figures of a locate-score CSV table of the cases as DuckDB reads
// it: the cases, the wrong ones, the implementations exposed, then for each
// region with a case its cases, wrong cases and what they expose.
// Usage: node figures.mjs TABLE.csv
import { DuckDBInstance } from "@duckdb/node-api";

const implementations = Array.from({ length: 13 }, (_, i) => i + 1);
// The implementations some row exposes, as "1 6 9", or "none".
const exposed = `coalesce(nullif(concat_ws(' ', ${implementations
  .map((n) => `CASE WHEN bool_or(impl${n}_exposes) THEN '${n}' END`)
  .join(", ")}), ''), 'none')`;

const connection = await (await DuckDBInstance.create()).connect();
const table = `'${process.argv[2].replaceAll("'", "''")}'`;
await connection.run(`CREATE VIEW cases AS SELECT * FROM read_csv(${table}, header = true)`);
const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowObjectsJson();
const [all] = await rows(`SELECT count(*) AS cases, count(*) FILTER (WHERE wrong) AS wrong, ${exposed} AS exposed
                          FROM cases`);
console.log("cases", all.cases);
console.log("wrong", all.wrong);
console.log("exposed", all.exposed);
const regions = await rows(`SELECT region, count(*) AS cases, count(*) FILTER (WHERE wrong) AS wrong,
                                   ${exposed} AS exposed
                            FROM cases GROUP BY region ORDER BY region`);
for (const r of regions) console.log("region", r.region, r.cases, r.wrong, r.exposed);
