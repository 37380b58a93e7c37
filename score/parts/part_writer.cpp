// A part written a chunk at a time: the header as one line of JSON, each case
// as tab-separated fields with a mark a run.
#include "score/parts/part_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "score/parts/fingerprint.h"
#include "score/reports/json_text.h"
#include "score/reports/wording.h"

namespace locate_score {

namespace {

// How much of a part is written at a time.
constexpr std::size_t kPartChunk = std::size_t{1} << 20U;

// The text of a part, written a chunk at a time.
class PartText {
 public:
  explicit PartText(std::ostream& out) : out_(out) { text_.reserve(kPartChunk + kPartChunk / 4); }
  PartText(const PartText&) = delete;
  PartText& operator=(const PartText&) = delete;
  PartText(PartText&&) = delete;
  PartText& operator=(PartText&&) = delete;
  ~PartText() { Flush(); }

  std::string& Text() { return text_; }
  // Writes out what is held once it passes a chunk.
  void Pass() {
    if (text_.size() >= kPartChunk) Flush();
  }

 private:
  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

  std::ostream& out_;
  std::string text_;
};

template <class Take>
void CaseLines(const Results& results, Take take);
template <class Take>
void FileLines(std::span<const FileResults> files, Take take);
std::string FingerprintOf(const auto& lines);
template <class Lines>
void WriteHeadAndLines(std::ostream& out, const PartHeader& header, std::uint64_t version, Lines lines);
std::uint64_t PartVersionOf(std::span<const FileResults> files);
void AddHeader(std::string& out, const PartHeader& header, std::uint64_t version, const std::string& linesFingerprint);
void AddCase(std::string& out, const TestCase& c, const CaseRuns& runs, const std::string*& lastFile);
void AddFile(std::string& out, const FileResults& file);
void AddPassedOver(std::string& out, const std::string& path);
void AddField(std::string& out, std::string_view bytes);
template <class Number>
void AddNumber(std::string& out, Number number);

}  // namespace

void WritePart(std::ostream& out, const Results& results, const PartHeader& header) {
  WriteHeadAndLines(out, header, kPartVersion, [&](auto take) { CaseLines(results, take); });
}

void WriteEachPart(std::ostream& out, std::span<const FileResults> files, const PartHeader& header) {
  WriteHeadAndLines(out, header, PartVersionOf(files), [&](auto take) { FileLines(files, take); });
}

namespace {

// The header, then the lines that `lines` makes. The lines are made twice,
// once for their fingerprint, which the header carries, and once to be
// written, so that none is held.
template <class Lines>
void WriteHeadAndLines(std::ostream& out, const PartHeader& header, std::uint64_t version, Lines lines) {
  PartText text(out);
  AddHeader(text.Text(), header, version, FingerprintOf(lines));
  lines([&](const std::string& line) {
    text.Text() += line;
    text.Pass();
  });
}

// Calls `take` with the line of each case of `results` in turn, its line end
// included, in a string it reuses.
template <class Take>
void CaseLines(const Results& results, Take take) {
  std::string line;
  const std::string* lastFile = nullptr;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    line.clear();
    AddCase(line, results.cases[i], results.runs[i], lastFile);
    take(line);
  }
}

// The same of the lines of `files`: each file's line, then those of the files
// passed over with it, then its cases'.
template <class Take>
void FileLines(std::span<const FileResults> files, Take take) {
  std::string line;
  const std::string* lastFile = nullptr;
  for (const FileResults& file : files) {
    line.clear();
    AddFile(line, file);
    take(line);
    for (const std::string& path : file.passedOver) {
      line.clear();
      AddPassedOver(line, path);
      take(line);
    }
    for (std::size_t i = 0; i < file.results.cases.size(); ++i) {
      line.clear();
      AddCase(line, file.results.cases[i], file.results.runs[i], lastFile);
      take(line);
    }
  }
}

// The fingerprint of what `lines` gives, each line without its line end.
std::string FingerprintOf(const auto& lines) {
  LinesFingerprint fingerprint;
  lines([&](const std::string& line) { fingerprint.Add(std::string_view(line).substr(0, line.size() - 1)); });
  return fingerprint.Text();
}

// A part of files that lists none passed over is in the form of one that
// cannot.
std::uint64_t PartVersionOf(std::span<const FileResults> files) {
  const bool passedOver = std::ranges::any_of(files, [](const FileResults& file) { return !file.passedOver.empty(); });
  return passedOver ? kPassedOverVersion : kPartVersion;
}

// Adds the header line, in the form of `version`: what the part was cut from,
// the fingerprint of its lines, the seconds its runs took and what each probe
// exposed.
void AddHeader(std::string& out, const PartHeader& header, std::uint64_t version, const std::string& linesFingerprint) {
  Json files = Json::array();
  for (const std::string& file : header.files) files.push_back(EscapedField(file));
  const Json line = {
      {"partVersion", version},
      {"program", {{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}}},
      {"part", header.part},
      {"parts", header.parts},
      {"items", header.items},
      {"fingerprint", header.fingerprint},
      {"linesFingerprint", linesFingerprint},
      {"files", std::move(files)},
      {"options",
       {{"each", header.each},
        {"program", header.program ? Json(EscapedField(*header.program)) : Json(nullptr)},
        {"programDigest", header.program ? Json(header.programDigest) : Json(nullptr)},
        {"timeoutMs", header.program ? Json(header.timeout.count()) : Json(nullptr)}}},
      {"seconds", header.seconds},
      {"probeExposes", Json(header.probes.exposes)},
      {"probeNotMade", Json(header.probes.notMade)},
  };
  out += line.dump(-1, ' ', false, Json::error_handler_t::replace);
  out += '\n';
}

// Adds the line of case `c`: its fields, the file left empty when it is the
// case before's, a mark a run, then the runs the marks leave out spelled out.
void AddCase(std::string& out, const TestCase& c, const CaseRuns& runs, const std::string*& lastFile) {
  out += 'c';
  AddField(out, c.Name());
  AddField(out, lastFile != nullptr && *lastFile == c.File() ? std::string_view() : std::string_view(c.File()));
  lastFile = &c.File();
  out += '\t';
  AddNumber(out, c.Line());
  AddField(out, c.Input());
  AddField(out, c.Expected());
  out += '\t';
  std::array<RunResult, ImplCount> spelled;
  std::size_t count = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    const char mark = runs.Mark(impl);
    out += mark;
    if (mark == kSpelledOut) spelled[count++] = runs[impl];
  }
  for (const RunResult& run : std::span(spelled).first(count)) {
    out += '\t';
    out += WordingOf(run.end).jsonName;
    out += ' ';
    AddNumber(out, run.code);
    out += ' ';
    AddNumber(out, run.OutputLength());
    out += ' ';
    out += EscapedField(run.output);
  }
  out += '\n';
}

// Adds the line of `file`: its name, and for a file not scored its status
// and why, its errors a line each.
void AddFile(std::string& out, const FileResults& file) {
  out += 'f';
  AddField(out, file.file);
  if (!file.error.empty()) {
    out += '\t';
    out += std::to_string(ExitCode(file.status));
    std::string errors = file.error;
    for (const std::string& error : file.moreErrors) errors += '\n' + error;
    AddField(out, errors);
  }
  out += '\n';
}

// Adds the line of a file passed over as no case file: "p" and its path.
void AddPassedOver(std::string& out, const std::string& path) {
  out += 'p';
  AddField(out, path);
  out += '\n';
}

// Adds a tab and `bytes` escaped.
void AddField(std::string& out, std::string_view bytes) {
  out += '\t';
  const bool plain =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= ' ' && c < '\x7f' && c != '\\'; });
  if (plain) {
    out += bytes;
  } else {
    out += EscapedField(bytes);
  }
}

template <class Number>
void AddNumber(std::string& out, Number number) {
  std::array<char, 24> digits{};
  out.append(digits.data(), std::to_chars(digits.begin(), digits.end(), number).ptr);
}

}  // namespace

}  // namespace locate_score
