// Parts of a run: what a part was cut from, written beside its results, and
// the parts' results put back together.
#include "score/reports/part.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "score/reports/json_report.h"
#include "score/reports/json_select.h"
#include "score/reports/json_text.h"
#include "score/reports/part_checks.h"
#include "score/reports/wording.h"
#include "score/util/descriptor.h"
#include "score/util/hex.h"
#include "score/util/utf8.h"

namespace locate_score {

namespace {

// What a part holds: its cases and their runs, or with --each its files.
struct PartContent {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  std::vector<FileResults> files;
};

// A part as read and checked: what it says it was cut from, and its content.
struct Part {
  PartHeader header;
  PartOriginRead origin;
  PartContent content;
};

// What a fingerprint covers of one file, or with one run of all files: its
// cases, or the first error that kept it from being scored.
struct FingerprintItem {
  std::span<const TestCase> cases;
  std::string error;
};

// The members of a part that merge reads; the rest is skipped unread.
constexpr std::string_view kPartPaths[] = {
    "schemaVersion", "program/name", "program/version",
    "shard/part", "shard/parts", "shard/items", "shard/fingerprint", "shard/files/*", "shard/each",
    "shard/program", "shard/timeoutMs", "shard/seconds", "shard/raw/*/pointer", "shard/raw/*/hex",
    "cases/*/name", "cases/*/file", "cases/*/line", "cases/*/input", "cases/*/expected",
    "cases/*/runs/*/implementation", "cases/*/runs/*/output", "cases/*/runs/*/outputBytes",
    "cases/*/runs/*/end", "cases/*/runs/*/code",
    "files/*/file", "files/*/error", "files/*/status",
    "reports/*/cases/*/name", "reports/*/cases/*/file", "reports/*/cases/*/line", "reports/*/cases/*/input",
    "reports/*/cases/*/expected", "reports/*/cases/*/runs/*/implementation", "reports/*/cases/*/runs/*/output",
    "reports/*/cases/*/runs/*/outputBytes", "reports/*/cases/*/runs/*/end", "reports/*/cases/*/runs/*/code",
};

std::string FingerprintOf(std::span<const std::string> paths, std::span<const FingerprintItem> items);
Json PartReport(Json report, const PartOrigin& origin, double seconds, Json raw);
void AddRawStrings(Json& raw, const Results& results, const std::string& at);
void AddRaw(Json& raw, const std::string& pointer, const std::string& text);
bool IsUtf8(std::string_view text);
Expected<Part> ReadPart(const std::string& path);
Expected<void> PutRawBack(Json& document, const std::string& shown);
Expected<PartHeader> ReadHeader(const Json& document, const std::string& shown);
Expected<PartContent> ReadContent(const Json& document, const PartHeader& header);
Expected<void> ReadCases(const Json& cases, const PartPlace& at, PartContent& into);
MergedRun Assemble(std::span<Part> parts, int minExposed);
std::string MergedFingerprint(const MergedRun& merged, const PartHeader& first);
std::optional<std::string> Unhex(const std::string& hex);

}  // namespace

std::string Fingerprint(std::span<const std::string> paths, std::span<const CaseFile> files) {
  std::vector<FingerprintItem> items;
  items.reserve(files.size());
  for (const CaseFile& file : files) {
    if (file.errors.empty()) {
      items.push_back({file.cases, ""});
    } else {
      items.push_back({{}, Describe(file.errors.front())});
    }
  }
  return FingerprintOf(paths, items);
}

void WritePart(std::ostream& out, const Results& results, const PartOrigin& origin) {
  Json raw = Json::array();
  AddRawStrings(raw, results, "");
  WriteJsonDocument(out, PartReport(JsonReport(results), origin, results.elapsed.count(), std::move(raw)));
}

void WriteEachPart(std::ostream& out, std::span<const FileResults> files, const PartOrigin& origin) {
  Json raw = Json::array();
  double seconds = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    seconds += files[i].results.elapsed.count();
    const std::string at = "/files/" + std::to_string(i);
    AddRaw(raw, at + "/file", files[i].file);
    if (!files[i].error.empty()) {
      AddRaw(raw, at + "/error", files[i].error);
    } else {
      AddRawStrings(raw, files[i].results, "/reports/" + std::to_string(i));
    }
  }
  WriteJsonDocument(out, PartReport(JsonRows(files), origin, seconds, std::move(raw)));
}

Expected<MergedRun> MergeParts(std::span<const std::string> paths, int minExposed) {
  std::vector<Part> parts;
  for (const std::string& path : paths) {
    Expected<Part> part = ReadPart(path);
    if (!part) return Error(part.error());
    parts.push_back(std::move(*part));
  }
  for (const Part& part : parts) {
    const Part& first = parts.front();
    if (const auto same = CheckSameRun(part.header, part.origin, first.header, first.origin); !same) {
      return Error(same.error());
    }
  }
  std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.origin.part < b.origin.part; });
  std::vector<const PartHeader*> headers;
  std::vector<const PartOriginRead*> origins;
  for (const Part& part : parts) {
    headers.push_back(&part.header);
    origins.push_back(&part.origin);
  }
  if (const Expected<void> covered = CheckCoverage(headers, origins); !covered) return Error(covered.error());
  for (const Part& part : parts) {
    const std::size_t held = part.header.each ? part.content.files.size() : part.content.cases.size();
    if (const Expected<void> size = CheckSize(part.header, part.origin, held); !size) return Error(size.error());
  }
  const PartHeader first = parts.front().header;
  MergedRun merged = Assemble(parts, minExposed);
  if (const auto same = CheckFingerprint(first, MergedFingerprint(merged, first)); !same) return Error(same.error());
  return merged;
}

namespace {

std::string FingerprintOf(std::span<const std::string> paths, std::span<const FingerprintItem> items) {
  std::uint64_t hash = 14695981039346656037ULL;  // 64-bit FNV-1a
  const auto add = [&hash](const std::string& text) {
    for (const char c : text + '\0') {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
  };
  for (const std::string& path : paths) add(path);
  for (const FingerprintItem& item : items) {
    for (const TestCase& c : item.cases) {
      for (const std::string& field : {c.file, std::to_string(c.line), c.name, c.input, c.expected}) add(field);
    }
    if (!item.error.empty()) add(item.error);
    add("end of file");
  }
  // The hash's eight bytes, the highest first.
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((hash >> shift) & 0xFFU);
  return Hex(bytes, HexLetters::Lower);
}

// `report` with the member "shard" added: `seconds` the runs took, and in
// `raw` the exact bytes of its strings that are not UTF-8.
Json PartReport(Json report, const PartOrigin& origin, double seconds, Json raw) {
  for (std::size_t i = 0; i < origin.files.size(); ++i) {
    AddRaw(raw, "/shard/files/" + std::to_string(i), origin.files[i]);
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

// The strings of `results`, whose JSON report lies at `at`, that JSON would
// not carry back whole.
void AddRawStrings(Json& raw, const Results& results, const std::string& at) {
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    const TestCase& c = results.cases[i];
    const std::string place = at + "/cases/" + std::to_string(i);
    AddRaw(raw, place + "/name", c.name);
    AddRaw(raw, place + "/file", c.file);
    AddRaw(raw, place + "/input", c.input);
    for (std::size_t impl = 0; impl < ImplCount; ++impl) {
      AddRaw(raw, place + "/runs/" + std::to_string(impl) + "/output", results.runs[i][impl].output);
    }
  }
}

// Adds the entry of `text` at `pointer` when it is not UTF-8.
void AddRaw(Json& raw, const std::string& pointer, const std::string& text) {
  if (IsUtf8(text)) return;
  raw.push_back({{"pointer", pointer}, {"hex", Hex(text, HexLetters::Lower)}});
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = FirstUtf8Character(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// The part at `path`, read and checked; or why not, the path escaped.
Expected<Part> ReadPart(const std::string& path) {
  const std::string shown = EscapeInput(path);
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return Error("cannot read " + shown + ": " + std::strerror(errno));
  const std::string notPart = ", not a part of a run: write parts with --shard K/N";
  struct stat status {};
  if (fstat(fd.Get(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return Error(shown + " is a folder" + notPart);
  }
  Expected<Json, JsonReadError> read = ReadSelectedJson(fd.Get(), kPartPaths);
  if (!read) return Error(shown + " " + read.error().what + (read.error().notJson ? notPart : ""));
  Json& document = *read;
  if (!document.is_object() || !document.contains("shard") || !document["shard"].is_object()) {
    return Error(shown + " is not a part of a run: write parts with --shard K/N");
  }
  if (const Expected<void> put = PutRawBack(document, shown); !put) return Error(put.error());
  Expected<PartHeader> header = ReadHeader(document, shown);
  if (!header) return Error(header.error());
  const Expected<PartOriginRead> origin = CheckHeader(*header);
  if (!origin) return Error(origin.error());
  Expected<PartContent> content = ReadContent(document, *header);
  if (!content) return Error(content.error());
  return Part{std::move(*header), *origin, std::move(*content)};
}

// Reads the members of JSON values, each missing member or wrong type said
// with where it is: "PATH: /shard/part is not a number".
class Members {
 public:
  Members(const Json& object, const PartPlace& at) : object_(object), at_(at) {}

  [[nodiscard]] std::string At(const char* key) const { return PartPlace(at_, key).Shown(); }
  [[nodiscard]] Expected<const Json*> Get(const char* key, bool (Json::*is)() const noexcept, const char* what) const {
    if (!object_.is_object()) return Error(At(key) + " is missing");
    const auto found = object_.find(key);
    if (found == object_.end()) return Error(At(key) + " is missing");
    const Json& value = *found;
    if (!(value.*is)()) return Error(At(key) + " is not " + what);
    return &value;
  }
  [[nodiscard]] Expected<std::string> String(const char* key) const {
    const auto value = Get(key, &Json::is_string, "a string");
    if (!value) return Error(value.error());
    return (*value)->get<std::string>();
  }
  [[nodiscard]] Expected<std::optional<std::string>> StringOrNull(const char* key) const {
    if (object_.is_object() && object_.contains(key) && object_[key].is_null()) return std::optional<std::string>();
    const Expected<std::string> value = String(key);
    if (!value) return Error(value.error() + " nor null");
    return std::optional<std::string>(*value);
  }
  [[nodiscard]] Expected<PartNumber> Number(const char* key) const {
    const auto value = Get(key, &Json::is_number, "a number");
    if (!value) return Error(value.error());
    const Json& number = **value;
    if (number.is_number_unsigned()) return PartNumber(number.get<std::uint64_t>());
    if (number.is_number_integer()) return PartNumber(number.get<std::int64_t>());
    return PartNumber(number.get<double>());
  }

 private:
  const Json& object_;
  PartPlace at_;  // where the object lies; the places it is in outlive this
};

// Puts back the exact bytes of each string "raw" lists, once each entry is
// checked to name a string read whose JSON form its bytes give.
Expected<void> PutRawBack(Json& document, const std::string& shown) {
  const Json raw = document["shard"].value("raw", Json::array());
  if (!raw.is_array()) return Error(shown + ": /shard/raw is not an array");
  const std::string rawAt = shown + ": /shard/raw";
  const PartPlace rawPlace(rawAt);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const PartPlace entryPlace(rawPlace, i);
    const Members entry(raw[i], entryPlace);
    const Expected<std::string> pointer = entry.String("pointer");
    if (!pointer) return Error(pointer.error());
    const Expected<std::string> hex = entry.String("hex");
    if (!hex) return Error(hex.error());
    const std::optional<std::string> bytes = Unhex(*hex);
    if (!bytes) return Error(entry.At("hex") + " is not bytes in hexadecimal");
    const std::string wrong = entry.At("pointer") + " names no string of the part that merge reads";
    if (!pointer->starts_with('/') || pointer->starts_with("/shard/raw")) return Error(wrong);
    try {
      const Json::json_pointer at(*pointer);
      if (!document.contains(at) || !document[at].is_string()) return Error(wrong);
      auto& text = document[at].get_ref<std::string&>();
      if (JsonString(*bytes) != JsonString(text)) {
        return Error(entry.At("hex") + " holds bytes that " + EscapeInput(*pointer) + " does not show");
      }
      text = *bytes;
    } catch (const Json::exception&) {
      return Error(wrong);
    }
  }
  return {};
}

Expected<PartHeader> ReadHeader(const Json& document, const std::string& shown) {
  const std::string root = shown + ": ";
  const PartPlace rootPlace(root);
  const Members top(document, rootPlace);
  PartHeader header;
  header.path = shown;
  const Json programValue = document.value("program", Json());
  const PartPlace programPlace(rootPlace, "program");
  const Members program(programValue, programPlace);
  const Expected<std::string> name = program.String("name");
  const Expected<std::string> version = program.String("version");
  header.program = name && version ? *name + " " + *version : "another program";
  const PartPlace shardPlace(rootPlace, "shard");
  const Members shard(document["shard"], shardPlace);
  Expected<PartNumber> number = top.Number("schemaVersion");
  if (!number) return Error(number.error());
  header.schemaVersion = *number;
  for (auto [key, into] : {std::pair{"part", &header.part}, {"parts", &header.parts}, {"items", &header.items},
                           {"seconds", &header.seconds}}) {
    number = shard.Number(key);
    if (!number) return Error(number.error());
    *into = *number;
  }
  const Expected<std::string> fingerprint = shard.String("fingerprint");
  if (!fingerprint) return Error(fingerprint.error());
  header.fingerprint = *fingerprint;
  const auto each = shard.Get("each", &Json::is_boolean, "true or false");
  if (!each) return Error(each.error());
  header.each = (*each)->get<bool>();
  const auto files = shard.Get("files", &Json::is_array, "an array");
  if (!files) return Error(files.error());
  for (std::size_t i = 0; i < (*files)->size(); ++i) {
    if (!(**files)[i].is_string()) return Error(shard.At("files") + "/" + std::to_string(i) + " is not a string");
    header.files.push_back((**files)[i].get<std::string>());
  }
  const Expected<std::optional<std::string>> runProgram = shard.StringOrNull("program");
  if (!runProgram) return Error(runProgram.error());
  header.runProgram = *runProgram;
  if (document["shard"].contains("timeoutMs") && document["shard"]["timeoutMs"].is_null()) return header;
  number = shard.Number("timeoutMs");
  if (!number) return Error(number.error() + " nor null");
  header.timeoutMs = *number;
  return header;
}

// The cases and runs of the part, or with --each its files.
Expected<PartContent> ReadContent(const Json& document, const PartHeader& header) {
  PartContent content;
  const std::string root = header.path + ": ";
  const PartPlace rootPlace(root);
  const Members top(document, rootPlace);
  if (!header.each) {
    const auto cases = top.Get("cases", &Json::is_array, "an array");
    if (!cases) return Error(cases.error());
    if (const Expected<void> read = ReadCases(**cases, PartPlace(rootPlace, "cases"), content); !read) {
      return Error(read.error());
    }
    return content;
  }
  const auto rows = top.Get("files", &Json::is_array, "an array");
  if (!rows) return Error(rows.error());
  const auto reports = top.Get("reports", &Json::is_array, "an array");
  if (!reports) return Error(reports.error());
  if ((*rows)->size() != (*reports)->size()) {
    return Error(header.path + ": /files and /reports are of different lengths");
  }
  const PartPlace rowsPlace(rootPlace, "files");
  const PartPlace reportsPlace(rootPlace, "reports");
  for (std::size_t i = 0; i < (*rows)->size(); ++i) {
    const PartPlace at(rowsPlace, i);
    const Members row((**rows)[i], at);
    const Expected<std::string> file = row.String("file");
    if (!file) return Error(file.error());
    const Expected<std::optional<std::string>> error = row.StringOrNull("error");
    if (!error) return Error(error.error());
    FileResults& into = content.files.emplace_back(FileResults{*file, error->value_or(""), {}, ExitStatus::Error});
    const Json& report = (**reports)[i];
    const PartPlace reportAt(reportsPlace, i);
    if (error->has_value() != report.is_null() || (error->has_value() && into.error.empty())) {
      return Error(reportAt.Shown() + " is not null as a file not scored has it, nor a report of a file scored");
    }
    if (report.is_null()) {
      // A row not scored is a malformed file's (its own status) or one not read.
      const Expected<PartNumber> status = row.Number("status");
      if (!status) return Error(status.error());
      const auto notScored = static_cast<std::uint64_t>(ExitCode(ExitStatus::NotScored));
      const Expected<std::uint64_t> code = WholeIn(*status, 1, notScored, PartPlace(at, "status"));
      if (!code) return Error(code.error());
      if (*code == notScored) {
        into.status = ExitStatus::NotScored;
      } else if (*code != static_cast<std::uint64_t>(ExitCode(ExitStatus::Error))) {
        return Error(row.At("status") + " is " + std::to_string(*code) + ", not the 1 or 5 of a file not scored");
      }
      continue;
    }
    const auto cases = Members(report, reportAt).Get("cases", &Json::is_array, "an array");
    if (!cases) return Error(cases.error());
    PartContent one;
    if (const Expected<void> read = ReadCases(**cases, PartPlace(reportAt, "cases"), one); !read) {
      return Error(read.error());
    }
    into.results.cases = std::move(one.cases);
    into.results.runs = std::move(one.runs);
  }
  return content;
}

// Appends the cases of the array `cases`, at `at`, and their runs.
Expected<void> ReadCases(const Json& cases, const PartPlace& at, PartContent& into) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const PartPlace where(at, i);
    const Members entry(cases[i], where);
    PartCase read;
    for (auto [key, field] : {std::pair{"name", &read.name}, {"file", &read.file}, {"input", &read.input},
                              {"expected", &read.expected}}) {
      Expected<std::string> text = entry.String(key);
      if (!text) return Error(text.error());
      *field = std::move(*text);
    }
    const Expected<PartNumber> line = entry.Number("line");
    if (!line) return Error(line.error());
    read.line = *line;
    const auto runs = entry.Get("runs", &Json::is_array, "an array");
    if (!runs) return Error(runs.error());
    const PartPlace runsPlace(where, "runs");
    for (std::size_t impl = 0; impl < (*runs)->size(); ++impl) {
      const PartPlace runPlace(runsPlace, impl);
      const Members run((**runs)[impl], runPlace);
      PartRun& readRun = read.runs.emplace_back();
      for (auto [key, field] : {std::pair{"implementation", &readRun.implementation},
                                {"outputBytes", &readRun.outputBytes}, {"code", &readRun.code}}) {
        const Expected<PartNumber> number = run.Number(key);
        if (!number) return Error(number.error());
        *field = *number;
      }
      for (auto [key, field] : {std::pair{"output", &readRun.output}, {"end", &readRun.end}}) {
        Expected<std::string> text = run.String(key);
        if (!text) return Error(text.error());
        *field = std::move(*text);
      }
    }
    Expected<std::pair<TestCase, CaseRuns>> checked = CheckCase(std::move(read), where);
    if (!checked) return Error(checked.error());
    into.cases.push_back(std::move(checked->first));
    into.runs.push_back(std::move(checked->second));
  }
  return {};
}

// The parts' cases and runs, or files, one after the other.
MergedRun Assemble(std::span<Part> parts, int minExposed) {
  MergedRun merged;
  merged.each = parts.front().header.each;
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  double seconds = 0;
  for (Part& part : parts) {
    seconds += part.origin.seconds;
    PartContent& content = part.content;
    std::move(content.cases.begin(), content.cases.end(), std::back_inserter(cases));
    std::move(content.runs.begin(), content.runs.end(), std::back_inserter(runs));
    for (FileResults& file : content.files) {
      if (file.error.empty()) {
        file.results = Collect(std::move(file.results.cases), std::move(file.results.runs), minExposed);
        file.status = file.results.status;
      }
      merged.files.push_back(std::move(file));
    }
  }
  merged.results = Collect(std::move(cases), std::move(runs), minExposed);
  merged.results.elapsed = std::chrono::duration<double>(seconds);
  return merged;
}

// The fingerprint of what the merged parts hold, as the run computed it of
// the case files.
std::string MergedFingerprint(const MergedRun& merged, const PartHeader& first) {
  if (!merged.each) {
    const FingerprintItem all{merged.results.cases, ""};
    return FingerprintOf(first.files, {&all, 1});
  }
  std::vector<std::string> paths;
  std::vector<FingerprintItem> items;
  for (const FileResults& file : merged.files) {
    paths.push_back(file.file);
    items.push_back(file.error.empty() ? FingerprintItem{file.results.cases, ""} : FingerprintItem{{}, file.error});
  }
  return FingerprintOf(paths, items);
}

// The bytes of lower-case hexadecimal digits, two a byte; nothing for other text.
std::optional<std::string> Unhex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace

}  // namespace locate_score
