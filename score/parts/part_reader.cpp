// A part read a line at a time: the header line first, then a case or a file
// a line, each field checked as the line is read.
#include "score/parts/part_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "score/parts/part_checks.h"
#include "score/parts/part_header.h"
#include "score/parts/part_lines.h"
#include "score/util/descriptor.h"

namespace locate_score {

namespace {

using Fields = std::span<const std::string_view>;

// The lines after a part's header, read into its content.
class BodyReader {
 public:
  BodyReader(Part& part, CaseSlots slots) : part_(part), content_(part.content), slots_(slots) {}

  // Reads line `number` of the part, its `fields` apart by tabs.
  Expected<void> Read(Fields fields, std::size_t number);

 private:
  Expected<void> ReadCaseLine(Fields fields, const PartPlace& where);
  Expected<void> ReadFileLine(Fields fields, const PartPlace& where);
  Expected<void> ReadPassedOverLine(Fields fields, const PartPlace& where);
  void Keep(TestCase testCase, CaseRuns runs);

  Part& part_;
  PartContent& content_;
  CaseSlots slots_;
  CaseHasher hash_;
  std::string root_;                   // "PATH:N: " of the line read
  const std::string* lastFile_ = nullptr;  // of the case before, for a case that leaves its file empty
  std::string keptFile_;               // of the last case read past the slots
  FileResults* file_ = nullptr;        // the file whose cases follow, with --each
};

Expected<void> ReadNotScored(Fields fields, const PartPlace& where, FileResults& row);
Expected<Descriptor> OpenPart(const std::string& path, const std::string& shown, int flags);
Expected<std::string_view> FirstLine(PartLines& lines);
Expected<std::size_t> SplitFields(std::string_view line, std::span<std::string_view> fields, const std::string& root);
Expected<std::pair<TestCase, CaseRuns>> ReadCase(Fields fields, const PartPlace& where, const std::string* lastFile);
Expected<PartRun> ReadRun(std::string_view field, const PartPlace& at);
std::optional<PartNumber> NumberOf(std::string_view text);

}  // namespace

Expected<Part> ReadPartHead(const std::string& path) {
  Part part;
  part.path = path;
  part.shown = EscapeInput(path);
  const std::string& shown = part.shown;
  // Not blocking, so that a FIFO is refused rather than waited on.
  Descriptor fd;
  TRY_ASSIGN(fd, OpenPart(path, shown, O_NONBLOCK));
  struct stat status {};
  if (fstat(fd.Get(), &status) != 0) return Error("cannot read " + shown + ": " + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return Error(shown + " is a folder, not a part of a run: write parts with --shard K/N");
  if (!S_ISREG(status.st_mode)) {
    return Error(shown + " is " + NotRegularWords(status.st_mode) +
                 ", not a part of a run: merge reads parts from files");
  }
  part.size = static_cast<std::uint64_t>(status.st_size);
  PartLines lines(fd.Get(), shown);
  std::string_view line;
  TRY_ASSIGN(line, FirstLine(lines));
  TRY_ASSIGN(part.header, ReadHeader(line, fd.Get(), shown));
  part.headerHash = HashOf({line});
  return part;
}

Expected<void> ReadPartBody(Part& part, CaseSlots slots) {
  Descriptor fd;
  TRY_ASSIGN(fd, OpenPart(part.path, part.shown, 0));
  PartLines lines(fd.Get(), part.shown);
  std::string_view line;
  TRY_ASSIGN(line, FirstLine(lines));
  if (HashOf({line}) != part.headerHash) return Error(part.shown + " changed while merge read it");
  BodyReader body(part, slots);
  std::array<std::string_view, kMostFields> fields{};
  const std::string root = part.shown + ":";
  for (;;) {
    const PartLines::Got got = lines.Next(line);
    if (got == PartLines::Got::End) return {};
    if (got != PartLines::Got::Line) return Error(lines.Why(got));
    part.content.lines.Add(line);
    std::size_t count = 0;
    TRY_ASSIGN(count, SplitFields(line, fields, root + std::to_string(lines.Number()) + ": "));
    TRY(body.Read(std::span(fields).first(count), lines.Number()));
  }
}

namespace {

Expected<void> BodyReader::Read(Fields fields, std::size_t number) {
  root_ = part_.shown;
  root_ += ':';
  root_ += std::to_string(number);
  root_ += ": ";
  const PartPlace where(root_);
  if (fields[0] == "c") return ReadCaseLine(fields, where);
  if (fields[0] == "f" && part_.header.each) return ReadFileLine(fields, where);
  if (fields[0] == "p" && part_.header.each && part_.header.version >= kPassedOverVersion) {
    return ReadPassedOverLine(fields, where);
  }
  return Error(root_ + "is not a line of a part of " + (part_.header.each ? "files" : "one run") +
               (part_.header.each ? ": 'f' or 'c' and its fields" : ": 'c' and the fields of a case"));
}

// A case's line: into the file being read with --each, else into the
// part's slots, or past them only counted, for the check of its size.
Expected<void> BodyReader::ReadCaseLine(Fields fields, const PartPlace& where) {
  if (fields.size() < kCaseFields) {
    return Error(root_ + "holds " + std::to_string(fields.size()) + " fields, not the " +
                 std::to_string(kCaseFields) + " of a case and a field for each run spelled out");
  }
  if (part_.header.each && file_ == nullptr) return Error(root_ + "holds a case of no file scored");
  std::pair<TestCase, CaseRuns> read;
  TRY_ASSIGN(read, ReadCase(fields, where, lastFile_));
  Keep(std::move(read.first), std::move(read.second));
  return {};
}

void BodyReader::Keep(TestCase testCase, CaseRuns runs) {
  if (file_ != nullptr) {
    file_->results.cases.push_back(std::move(testCase));
    file_->results.runs.push_back(std::move(runs));
    lastFile_ = &file_->results.cases.back().File();
  } else if (content_.cases < slots_.cases.size()) {
    content_.digest.Add(hash_(testCase));
    slots_.cases[content_.cases] = std::move(testCase);
    slots_.runs[content_.cases] = std::move(runs);
    lastFile_ = &slots_.cases[content_.cases].File();
    ++content_.cases;
  } else {
    keptFile_ = testCase.File();
    lastFile_ = &keptFile_;
    ++content_.cases;
  }
}

// A file's line of an --each part: its name, and for a file not scored its
// status and why.
Expected<void> BodyReader::ReadFileLine(Fields fields, const PartPlace& where) {
  if (fields.size() != 2 && fields.size() != 4) {
    return Error(root_ + "holds " + std::to_string(fields.size()) +
                 " fields, not the 2 of a file scored nor the 4 of one not scored");
  }
  std::string name;
  TRY_ASSIGN(name, Unescaped(fields[1], PartPlace(where, "file")));
  FileResults& row = content_.files.emplace_back(FileResults{std::move(name), "", {}, ExitStatus::Error});
  file_ = &row;
  lastFile_ = nullptr;
  if (fields.size() == 2) return {};
  file_ = nullptr;
  return ReadNotScored(fields, where, row);
}

// A file passed over as no case file, by the file before it: "p" and its
// path.
Expected<void> BodyReader::ReadPassedOverLine(Fields fields, const PartPlace& where) {
  if (fields.size() != 2) {
    return Error(root_ + "holds " + std::to_string(fields.size()) + " fields, not the 2 of a file passed over");
  }
  if (content_.files.empty()) return Error(root_ + "holds a file passed over before any file");
  std::string& path = content_.files.back().passedOver.emplace_back();
  TRY_ASSIGN(path, Unescaped(fields[1], PartPlace(where, "passedOver")));
  return {};
}

// The status and error of a file not scored, into `row`.
Expected<void> ReadNotScored(Fields fields, const PartPlace& where, FileResults& row) {
  const PartPlace statusPlace(where, "status");
  const std::optional<PartNumber> number = NumberOf(fields[2]);
  if (!number) return Error(statusPlace.Shown() + " is not a number");
  const auto notScored = static_cast<std::uint64_t>(ExitCode(ExitStatus::NotScored));
  std::uint64_t code = 0;
  TRY_ASSIGN(code, WholeIn(*number, 1, notScored, statusPlace));
  if (code == notScored) {
    row.status = ExitStatus::NotScored;
  } else if (code != static_cast<std::uint64_t>(ExitCode(ExitStatus::Error))) {
    return Error(statusPlace.Shown() + " is " + std::to_string(code) + ", not the 1 or 5 of a file not scored");
  }
  const PartPlace errorPlace(where, "error");
  std::string errors;
  TRY_ASSIGN(errors, Unescaped(fields[3], errorPlace));
  if (errors.empty()) return Error(errorPlace.Shown() + " is empty for a file not scored");
  // The row's errors, a line each.
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = errors.find('\n', start);
    lines.push_back(errors.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  row.error = std::move(lines.front());
  row.moreErrors.assign(std::make_move_iterator(lines.begin() + 1), std::make_move_iterator(lines.end()));
  return {};
}

Expected<Descriptor> OpenPart(const std::string& path, const std::string& shown, int flags) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
  if (!fd.IsOpen()) return Error("cannot read " + shown + ": " + std::strerror(errno));
  return fd;
}

// The header line of a part.
Expected<std::string_view> FirstLine(PartLines& lines) {
  std::string_view line;
  if (const PartLines::Got got = lines.Next(line); got != PartLines::Got::Line) return Error(lines.Why(got));
  return line;
}

// Cuts `line` at its tabs into `fields`: how many; or why not, `root`
// naming the line.
Expected<std::size_t> SplitFields(std::string_view line, std::span<std::string_view> fields, const std::string& root) {
  std::size_t count = 0;
  for (std::size_t at = 0;;) {
    const std::size_t tab = line.find('\t', at);
    if (count == fields.size()) return Error(root + "holds more than " + std::to_string(fields.size()) + " fields");
    fields[count++] = line.substr(at, tab - at);
    if (tab == std::string_view::npos) return count;
    at = tab + 1;
  }
}

// The case of a line's `fields`, checked, at `where`; a file left empty is
// `lastFile`'s.
Expected<std::pair<TestCase, CaseRuns>> ReadCase(Fields fields, const PartPlace& where, const std::string* lastFile) {
  PartCase read;
  for (auto [index, key, into] : {std::tuple{std::size_t{1}, "name", &read.name}, {2, "file", &read.file},
                                  {4, "input", &read.input}, {5, "expected", &read.expected}}) {
    TRY_ASSIGN(*into, Unescaped(fields[index], PartPlace(where, key)));
  }
  if (read.file.empty()) {
    if (lastFile == nullptr) return Error(PartPlace(where, "file").Shown() + " is empty with no case before it");
    read.file = *lastFile;
  }
  const std::optional<PartNumber> line = NumberOf(fields[3]);
  if (!line) return Error(PartPlace(where, "line").Shown() + " is not a number");
  read.line = *line;
  read.marks = fields[6];
  const PartPlace runs(where, "runs");
  std::size_t mark = 0;
  for (const std::string_view field : fields.subspan(kCaseFields)) {
    while (mark < read.marks.size() && read.marks[mark] != kSpelledOut) ++mark;
    PartRun& run = read.spelled.emplace_back();
    TRY_ASSIGN(run, ReadRun(field, PartPlace(runs, mark++)));
  }
  return CheckCase(std::move(read), where);
}

// A run spelled out, "END CODE BYTES OUTPUT", at `at`.
Expected<PartRun> ReadRun(std::string_view field, const PartPlace& at) {
  const std::size_t first = field.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : field.find(' ', first + 1);
  const std::size_t third = second == std::string_view::npos ? second : field.find(' ', second + 1);
  if (third == std::string_view::npos) return Error(at.Shown() + " is not END CODE BYTES OUTPUT");
  PartRun run;
  run.end = field.substr(0, first);
  for (auto [from, to, key, into] : {std::tuple{first + 1, second, "code", &run.code},
                                     {second + 1, third, "outputBytes", &run.outputBytes}}) {
    const std::optional<PartNumber> number = NumberOf(field.substr(from, to - from));
    if (!number) return Error(PartPlace(at, key).Shown() + " is not a number");
    *into = *number;
  }
  TRY_ASSIGN(run.output, Unescaped(field.substr(third + 1), PartPlace(at, "output")));
  return run;
}

// A number as a field writes it: whole, signed or not, or in any form
// std::from_chars reads; nothing for other text.
std::optional<PartNumber> NumberOf(std::string_view text) {
  const char* end = text.data() + text.size();
  if (!text.empty() && text.front() != '-') {
    std::uint64_t whole = 0;
    if (const auto read = std::from_chars(text.data(), end, whole); read.ptr == end && read.ec == std::errc()) {
      return PartNumber(whole);
    }
  } else {
    std::int64_t whole = 0;
    if (const auto read = std::from_chars(text.data(), end, whole); read.ptr == end && read.ec == std::errc()) {
      return PartNumber(whole);
    }
  }
  double value = 0;
  if (const auto read = std::from_chars(text.data(), end, value); read.ptr == end && read.ec == std::errc()) {
    return PartNumber(value);
  }
  return std::nullopt;
}

}  // namespace

}  // namespace locate_score
