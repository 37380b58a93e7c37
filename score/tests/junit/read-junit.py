"""Reads locate-score's JUnit XML with junitparser, as CI test-report readers
do, and checks what it shows: every case a test in its file's suite, the
wrong ones failing, and each implementation a test that passes when exposed
and otherwise fails (or is skipped where the run still succeeds).

Usage: read-junit.py FILE KILLED CASES WRONG TOLERATED
       read-junit.py FILE malformed ERRORS   (of a run malformed lines stopped:
                                              a failing test an error, each
                                              with its file and line)
       read-junit.py FILE within TESTS       (of a large run: at most TESTS
                                              tests, each of a case file with
                                              its file and line)
"""
import collections
import sys

from junitparser import Attr, Failure, IntAttr, JUnitXml, Skipped, TestCase

IMPLEMENTATIONS = "locate-point implementations"
# The place of a test, which GitLab and GitHub's report actions read.
TestCase.file = Attr("file")
TestCase.line = IntAttr("line")


def outcome(case):
    """'passed', 'failed' or 'skipped', as a report reader counts it."""
    if any(isinstance(r, Failure) for r in case.result):
        return "failed"
    if any(isinstance(r, Skipped) for r in case.result):
        return "skipped"
    return "passed" if not case.result else "other"


def main(path, killed, cases, wrong, tolerated):
    problems = []
    counts = collections.defaultdict(collections.Counter)
    names = collections.defaultdict(list)
    for suite in JUnitXml.fromfile(path):
        for case in suite:
            counts[suite.name][outcome(case)] += 1
            names[case.classname].append(case.name)
            if suite.name != IMPLEMENTATIONS and not (case.file and case.line and case.line > 0):
                problems.append(f"{case.name} has no file and line")
    implementations = counts.pop(IMPLEMENTATIONS, collections.Counter())
    survived = "skipped" if tolerated else "failed"
    want = collections.Counter({"passed": killed, survived: 13 - killed})
    if +implementations != +want:
        problems.append(f"implementations {dict(implementations)}, not {dict(+want)}")
    case_counts = sum(counts.values(), collections.Counter())
    want = collections.Counter({"passed": cases - wrong, "failed": wrong})
    if +case_counts != +want:
        problems.append(f"cases {dict(case_counts)}, not {dict(+want)}")
    for classname, listed in names.items():
        if len(set(listed)) != len(listed):
            problems.append(f"names repeated in {classname}")
    return verdict(path, problems, f"implementations {dict(implementations)}, cases {dict(case_counts)}")


def verdict(path, problems, summary):
    """Prints the problems found, or the summary when there are none; the exit status."""
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    if not problems:
        print(f"{path}: {summary}")
    return 1 if problems else 0


def malformed(path, errors):
    """Checks the report of a run that malformed lines stopped."""
    problems = []
    tests = [(suite, case) for suite in JUnitXml.fromfile(path) for case in suite]
    if len(tests) != errors:
        problems.append(f"{len(tests)} tests, not {errors}")
    for suite, case in tests:
        if outcome(case) != "failed":
            problems.append(f"{case.name} is {outcome(case)}, not failed")
        if case.classname != suite.name or case.file != suite.name or not (case.line and case.line > 0):
            problems.append(f"{case.name} has no file and line of {suite.name}")
    return verdict(path, problems, f"{len(tests)} failing tests")


def within(path, most):
    """Checks that a large run's report holds at most `most` tests, placed."""
    problems = []
    tests = [(suite, case) for suite in JUnitXml.fromfile(path) for case in suite]
    if len(tests) > most:
        problems.append(f"{len(tests)} tests, more than {most}")
    for suite, case in tests:
        if suite.name != IMPLEMENTATIONS and not (case.file and case.line and case.line > 0):
            problems.append(f"{case.name} has no file and line")
    return verdict(path, problems, f"{len(tests)} tests")


if __name__ == "__main__":
    file, *figures = sys.argv[1:]
    if figures[:1] == ["malformed"]:
        sys.exit(malformed(file, int(figures[1])))
    if figures[:1] == ["within"]:
        sys.exit(within(file, int(figures[1])))
    sys.exit(main(file, *map(int, figures)))
