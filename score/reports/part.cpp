// Parts of a run: what a part was cut from, written beside its results, and
// the parts' results put back together.
#include "score/reports/part.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>

#include "score/reports/json_report.h"
#include "score/reports/json_text.h"
#include "score/reports/wording.h"
#include "score/util/hex.h"

namespace locate_score {

namespace {

// What a part holds: its cases and their runs, or with --each its files.
struct PartContent {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  std::vector<FileResults> files;
};

// A part as read: what it was cut from, and its content, the rest of its JSON
// let go.
struct Part {
  std::string path;
  Json program;  // the report's "program"
  Json shard;    // its "shard", the raw strings aside
  PartContent content;
};

Json PartReport(Json report, const PartOrigin& origin, std::span<const Results* const> parts);
Json RawStrings(const Results& results);
Expected<Part> ReadPart(const std::string& path, int minExposed);
Expected<void> CheckSameRun(const Part& part, const Part& first);
Expected<void> CheckCoverage(std::span<const Part> parts);
PartContent TakeContent(const Json& report, const Json& shard, int minExposed);
MergedRun Assemble(std::span<Part> parts, int minExposed);
PartContent ReadRuns(const Json& report, const Json& raw);
std::string Unhex(const std::string& hex);

}  // namespace

std::string Fingerprint(std::span<const std::string> paths, std::span<const CaseFile> files) {
  std::uint64_t hash = 14695981039346656037ULL;  // 64-bit FNV-1a
  const auto add = [&hash](const std::string& text) {
    for (const char c : text + '\0') {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
  };
  for (const std::string& path : paths) add(path);
  for (const CaseFile& file : files) {
    for (const TestCase& c : file.cases) {
      for (const std::string& field : {c.file, std::to_string(c.line), c.name, c.input, c.expected}) add(field);
    }
    for (const CaseError& error : file.errors) add(Describe(error));
    add("end of file");
  }
  // The hash's eight bytes, the highest first.
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((hash >> shift) & 0xFFU);
  return Hex(bytes, HexLetters::Lower);
}

void WritePart(std::ostream& out, const Results& results, const PartOrigin& origin) {
  const Results* const parts[] = {&results};
  WriteJsonDocument(out, PartReport(JsonReport(results), origin, parts));
}

void WriteEachPart(std::ostream& out, std::span<const FileResults> files, const PartOrigin& origin) {
  std::vector<const Results*> parts;
  parts.reserve(files.size());
  for (const FileResults& file : files) parts.push_back(&file.results);
  WriteJsonDocument(out, PartReport(JsonRows(files), origin, parts));
}

Expected<MergedRun> MergeParts(std::span<const std::string> paths, int minExposed) {
  std::vector<Part> parts;
  for (const std::string& path : paths) {
    Expected<Part> part = ReadPart(path, minExposed);
    if (!part) return Error(part.error());
    parts.push_back(std::move(*part));
  }
  for (const Part& part : parts) {
    if (const Expected<void> same = CheckSameRun(part, parts.front()); !same) return Error(same.error());
  }
  std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
    return a.shard["part"].get<unsigned>() < b.shard["part"].get<unsigned>();
  });
  if (const Expected<void> covered = CheckCoverage(parts); !covered) return Error(covered.error());
  const std::size_t items = parts.front().shard["items"].get<std::size_t>();
  MergedRun merged = Assemble(parts, minExposed);
  const std::size_t held = merged.each ? merged.files.size() : merged.results.cases.size();
  if (held != items) {
    return Error("the parts hold " + std::to_string(held) + " items, their run " + std::to_string(items));
  }
  return merged;
}

namespace {

// `report` with the member "shard" added; `parts` are the results it holds,
// one a file with --each.
Json PartReport(Json report, const PartOrigin& origin, std::span<const Results* const> parts) {
  double seconds = 0;
  Json raw = Json::array();
  for (const Results* results : parts) {
    seconds += results->elapsed.count();
    raw.push_back(RawStrings(*results));
  }
  report["shard"] = {
      {"part", origin.part},
      {"parts", origin.parts},
      {"items", origin.items},
      {"fingerprint", origin.fingerprint},
      {"files", origin.files},
      {"each", origin.each},
      {"program", origin.program ? Json(*origin.program) : Json(nullptr)},
      {"timeoutMs", origin.program ? Json(origin.timeout.count()) : Json(nullptr)},
      {"seconds", seconds},
      {"raw", std::move(raw)},
  };
  return report;
}

// The strings of `results` that JSON would not carry back whole (bytes that
// are not UTF-8), in hexadecimal: inputs with a null implementation, outputs
// with theirs.
Json RawStrings(const Results& results) {
  const auto survives = [](const std::string& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii || Json::parse(JsonString(text)) == text;
  };
  Json raw = Json::array();
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    if (!survives(results.cases[i].input)) {
      raw.push_back(
          {{"case", i}, {"implementation", nullptr}, {"hex", Hex(results.cases[i].input, HexLetters::Lower)}});
    }
    for (std::size_t impl = 0; impl < ImplCount; ++impl) {
      const RunResult run = results.runs[i][impl];
      if (!survives(run.output)) {
        raw.push_back({{"case", i}, {"implementation", impl}, {"hex", Hex(run.output, HexLetters::Lower)}});
      }
    }
  }
  return raw;
}

// The part at `path`, its "shard" member of the right types; or why not.
Expected<Part> ReadPart(const std::string& path, int minExposed) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Error("cannot read " + path + ": " + std::strerror(errno));
  Json report = Json::parse(file, nullptr, false);
  const Json& shard = report.is_object() ? report.value("shard", Json()) : Json();
  const bool typed = shard.is_object() && shard.value("part", Json()).is_number_unsigned() &&
                     shard.value("parts", Json()).is_number_unsigned() &&
                     shard.value("items", Json()).is_number_unsigned() &&
                     shard.value("each", Json()).is_boolean() && shard.value("seconds", Json()).is_number() &&
                     shard.value("raw", Json()).is_array() && report.contains("program");
  if (!typed) return Error(path + " is not a part of a run: write parts with --shard K/N");
  Part part{path, report["program"], shard, {}};
  part.shard.erase("raw");
  try {
    part.content = TakeContent(report, shard, minExposed);
  } catch (const std::exception& e) {
    return Error(path + " is not a whole part: " + e.what());
  }
  return part;
}

// The content of `report`, a part's JSON with its `shard`: its cases and runs,
// or with --each its files, each file's status by `minExposed`.
PartContent TakeContent(const Json& report, const Json& shard, int minExposed) {
  const Json& raw = shard["raw"];
  if (!shard["each"].get<bool>()) return ReadRuns(report, raw.at(0));
  PartContent content;
  const Json& rows = report.at("files");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    FileResults& file = content.files.emplace_back(FileResults{rows[i].at("file").get<std::string>(), "", {}, ExitStatus::Error});
    const Json& error = rows[i].at("error");
    if (error.is_string()) {
      file.error = error.get<std::string>();
      // A row not scored is a malformed file's, or one not read's (status 1).
      const bool malformed = rows[i].value("status", Json()) == ExitCode(ExitStatus::NotScored);
      file.status = malformed ? ExitStatus::NotScored : ExitStatus::Error;
      continue;
    }
    PartContent one = ReadRuns(report.at("reports").at(i), raw.at(i));
    file.results = Collect(std::move(one.cases), std::move(one.runs), minExposed);
    file.status = file.results.status;
  }
  return content;
}

// Nothing when `part` is of the same run as `first`, else why not.
Expected<void> CheckSameRun(const Part& part, const Part& first) {
  const Json& mine = part.shard;
  const Json& theirs = first.shard;
  const auto same = [&](const char* key) { return mine.value(key, Json()) == theirs.value(key, Json()); };
  const std::string versus = part.path + " and " + first.path;
  if (part.program != first.program) {
    return Error(versus + " were written by different versions of locate-score");
  }
  if (!same("each") || !same("program") || !same("timeoutMs")) {
    return Error(versus + " are parts of runs with different options (--each, --program, --timeout-ms)");
  }
  if (!same("fingerprint") || !same("files") || !same("items")) {
    return Error(versus + " are parts of runs over different case files");
  }
  if (!same("parts")) {
    return Error(versus + " are parts of runs cut into different numbers of parts (" +
                 mine["parts"].dump() + " and " + theirs["parts"].dump() + ")");
  }
  return {};
}

// Nothing when each part 1 to N is there once, of `parts` sorted by part;
// else what is missing or given twice.
Expected<void> CheckCoverage(std::span<const Part> parts) {
  const auto count = parts.front().shard["parts"].get<unsigned>();
  const std::string of = " of " + std::to_string(count);
  unsigned expected = 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto number = parts[i].shard["part"].get<unsigned>();
    if (number == 0 || number > count) return Error(parts[i].path + " holds no part" + of);
    if (number < expected) {
      return Error("part " + std::to_string(number) + of + " given twice: " + parts[i - 1].path + " and " +
                   parts[i].path);
    }
    if (number > expected) break;
    ++expected;
  }
  if (expected <= count) return Error("part " + std::to_string(expected) + of + " is missing");
  return {};
}

// The parts' cases and runs, or files, one after the other.
MergedRun Assemble(std::span<Part> parts, int minExposed) {
  MergedRun merged;
  merged.each = parts.front().shard["each"].get<bool>();
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  double seconds = 0;
  for (Part& part : parts) {
    seconds += part.shard["seconds"].get<double>();
    PartContent& content = part.content;
    std::move(content.cases.begin(), content.cases.end(), std::back_inserter(cases));
    std::move(content.runs.begin(), content.runs.end(), std::back_inserter(runs));
    std::move(content.files.begin(), content.files.end(), std::back_inserter(merged.files));
  }
  merged.results = Collect(std::move(cases), std::move(runs), minExposed);
  merged.results.elapsed = std::chrono::duration<double>(seconds);
  return merged;
}

// The cases and runs of one JSON report, with `raw`'s strings put back.
PartContent ReadRuns(const Json& report, const Json& raw) {
  PartContent content;
  std::vector<TestCase>& cases = content.cases;
  std::vector<std::array<RunResult, ImplCount>> read;
  for (const Json& entry : report.at("cases")) {
    TestCase& c = cases.emplace_back();
    c.name = entry.at("name").get<std::string>();
    c.file = entry.at("file").get<std::string>();
    c.line = entry.at("line").get<int>();
    c.input = entry.at("input").get<std::string>();
    c.expected = entry.at("expected").get<std::string>();
    std::array<RunResult, ImplCount>& caseRuns = read.emplace_back();
    for (const Json& run : entry.at("runs")) {
      RunResult& result = caseRuns.at(run.at("implementation").get<std::size_t>());
      result.output = run.at("output").get<std::string>();
      result.droppedBytes = run.at("outputBytes").get<std::size_t>();
      const auto name = run.at("end").get<std::string>();
      const auto* wording = std::find_if(std::begin(kEndWordings), std::end(kEndWordings),
                                         [&](const EndWording& w) { return w.jsonName == name; });
      if (wording == std::end(kEndWordings)) throw std::invalid_argument("a run ends '" + name + "'");
      result.end = wording->end;
      result.code = run.at("code").get<int>();
    }
  }
  for (const Json& entry : raw) {
    const auto index = entry.at("case").get<std::size_t>();
    const Json& impl = entry.at("implementation");
    std::string& text = impl.is_null() ? cases.at(index).input
                                       : read.at(index).at(impl.get<std::size_t>()).output;
    text = Unhex(entry.at("hex").get<std::string>());
  }
  for (std::array<RunResult, ImplCount>& caseRuns : read) {
    CaseRuns& kept = content.runs.emplace_back();
    for (std::size_t impl = 0; impl < ImplCount; ++impl) {
      RunResult& run = caseRuns.at(impl);
      // droppedBytes holds outputBytes so far: every byte written, `output` the first of them.
      run.droppedBytes = run.droppedBytes >= run.output.size() ? run.droppedBytes - run.output.size() : 0;
      kept.Set(impl, std::move(run));
    }
  }
  return content;
}

std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace

}  // namespace locate_score
