# Prints the figures of a locate-score CSV table of the cases as pandas reads
# it: the cases, the wrong ones, the implementations exposed, then for each
# region with a case its cases, wrong cases and what they expose.
# Usage: /usr/bin/python3 figures.py TABLE.csv
import sys

import pandas as pd

IMPLEMENTATIONS = range(1, 14)


def exposed(cases):
    found = [str(n) for n in IMPLEMENTATIONS if cases[f"impl{n}_exposes"].any()]
    return " ".join(found) or "none"


# keep_default_na: an input or answer such as "NA" stays text.
cases = pd.read_csv(sys.argv[1], keep_default_na=False)
print("cases", len(cases))
print("wrong", int(cases["wrong"].sum()))
print("exposed", exposed(cases))
for region, group in sorted(cases.groupby("region")):
    print("region", region, len(group), int(group["wrong"].sum()), exposed(group))
