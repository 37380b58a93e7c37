# Prints the figures of a locate-score CSV table of the cases, or of its JSON
# report (schema 2), as pandas reads it: the cases, the wrong ones, the
# implementations exposed, then for each region with a case its cases, wrong
# cases and what they expose. From the JSON, a case's figures are worked out
# from the marks of its runs, and the regions are read from its "regions".
# Usage: /usr/bin/python3 figures.py TABLE.csv|REPORT.json
import json
import sys

import pandas as pd

IMPLEMENTATIONS = range(1, 14)
# The mark of a run that exited with status 0 having written each answer.
MARKS = dict(zip(["OUTSIDE", "INSIDE", "TOP-LEFT", "TOP-RIGHT", "BOTTOM-LEFT", "BOTTOM-RIGHT",
                  "LEFT", "RIGHT", "TOP", "BOTTOM", "ERROR", ""], "abcdefghijk-"))


def main(path):
    cases, regions = read_report(path) if path.endswith(".json") else read_table(path)
    print("cases", len(cases))
    print("wrong", int(cases["wrong"].sum()))
    print("exposed", exposed(cases))
    for region in regions:
        print("region", *region)


def read_table(path):
    """The cases of a CSV table, and its regions' figures."""
    # keep_default_na: an input or answer such as "NA" stays text.
    cases = pd.read_csv(path, keep_default_na=False)
    regions = [(region, len(group), int(group["wrong"].sum()), exposed(group))
               for region, group in sorted(cases.groupby("region"))]
    return cases, regions


def read_report(path):
    """The cases of a JSON report, wrong and exposing as their runs say, and its regions' figures."""
    with open(path, encoding="utf-8") as report:
        document = json.load(report)
    cases = pd.json_normalize(document, "cases")
    mark = cases["expected"].map(MARKS)
    missing = cases.get("otherRuns", pd.Series([None] * len(cases))).map(not_made)
    scored = ~missing.map(lambda made: 0 in made)
    cases["wrong"] = scored & (cases["runs"].str[0] != mark)
    for n in IMPLEMENTATIONS:
        made = ~missing.map(lambda made, n=n: n in made)
        cases[f"impl{n}_exposes"] = scored & ~cases["wrong"] & made & (cases["runs"].str[n] != mark)
    regions = pd.json_normalize(document, "regions")
    return cases, [(r.name, r.cases, r.wrong, " ".join(map(str, r.exposes)) or "none")
                   for r in regions[regions["cases"] > 0].itertuples()]


def not_made(other_runs):
    """The implementations whose runs of a case were not made, from its otherRuns."""
    runs = other_runs if isinstance(other_runs, list) else []
    return {run["implementation"] for run in runs if run["end"] == "not-started"}


def exposed(cases):
    found = [str(n) for n in IMPLEMENTATIONS if cases[f"impl{n}_exposes"].any()]
    return " ".join(found) or "none"


main(sys.argv[1])
