// Parts of a run: a line of what a part was cut from, a line a case or file,
// and the parts' results put back together.
#include "score/reports/part.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <unistd.h>


#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string_view>
#include <tuple>
#include <utility>

#include "score/reports/json_select.h"
#include "score/reports/json_text.h"
#include "score/reports/part_checks.h"
#include "score/reports/wording.h"
#include "score/util/descriptor.h"
#include "score/util/hex.h"
#include "score/util/side_by_side.h"
#include "score/util/utf8.h"

namespace locate_score {

namespace {

// What a part holds: with --each its files, else the number of its cases
// and their digest, the cases themselves in the whole run's slots for them.
struct PartContent {
  std::vector<FileResults> files;
  std::size_t cases = 0;
  Digest digest;
};

// A part as read and checked: where it is, its header line, what it says it
// was cut from, and its content.
struct Part {
  std::string path;
  std::string headerLine;
  off_t size = 0;
  PartHeader header;
  PartOriginRead origin;
  PartContent content;
};

// Where the cases of a part go as it is read: the slots its place in the run
// gives it, which may be fewer than it holds.
struct CaseSlots {
  std::span<TestCase> cases;
  std::span<CaseRuns> runs;
};

// What a fingerprint covers of one file, or with one run of all files: its
// cases, or the first error that kept it from being scored.
struct FingerprintItem {
  std::span<const TestCase> cases;
  std::string error;
};

// The longest line of a part: a case's line is at most a case file's line
// escaped, and 14 runs of kKeptOutput bytes escaped.
constexpr std::size_t kMaxPartLine = std::size_t{16} << 20U;
// The longest string or number of the header, which holds file names of a
// command line.
constexpr std::size_t kMaxHeaderToken = std::size_t{1} << 20U;
// How much of a part is written at a time, and read at first.
constexpr std::size_t kPartChunk = std::size_t{1} << 20U;
constexpr std::size_t kReadChunk = std::size_t{1} << 16U;

// The members of a part's header that merge reads; the rest is skipped unread.
constexpr std::string_view kHeaderPaths[] = {
    "partVersion", "program/name", "program/version", "part", "parts", "items", "fingerprint", "files/*",
    "options/each", "options/program", "options/timeoutMs", "seconds", "probeExposes/*",
};

// The fields of a case's line before its runs spelled out: "c", the name, the
// file, the line, the input, the expected answer and the marks of its runs.
constexpr std::size_t kCaseFields = 7;
constexpr std::size_t kMostFields = kCaseFields + ImplCount;
// The bytes of the shortest line of a case: "c", six tabs, a digit, the marks
// and the line end.
constexpr std::size_t kShortestCaseLine = 1 + 6 + 1 + ImplCount + 1;

std::string FingerprintOf(std::span<const std::string> paths, std::span<const FingerprintItem> items);
std::string FingerprintOf(std::span<const std::string> paths, std::span<const FingerprintItem> items,
                          std::span<const Digest> digests);
Json HeaderOf(const PartOrigin& origin, double seconds);
void AddCase(std::string& out, const TestCase& c, const CaseRuns& runs, const std::string*& lastFile);
void AddField(std::string& out, std::string_view bytes);
std::string Escaped(std::string_view bytes);
Expected<std::string> Unescaped(std::string_view field, const PartPlace& where);
std::optional<PartNumber> NumberOf(std::string_view text);
Expected<Part> ReadHead(const std::string& path);
Expected<void> ReadPart(Part& part, CaseSlots slots);
Expected<void> ReadLines(Part& part, int fd, CaseSlots slots, bool headOnly);
std::string NotPartWords(int fd, const std::string& shown, std::string_view firstLine);
Expected<PartHeader> ReadHeader(const Json& json, const std::string& shown);
template <typename T>
void AskForLargePages(std::vector<T>& values, std::size_t threads);
MergedRun Assemble(std::span<Part> parts, std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed);
std::string PartsFingerprint(std::span<const Part> parts);

// Lines of a part, handed out one at a time: a buffer of the longest line
// allowed at most, whatever the part's size.
class PartLines {
 public:
  enum class Got { Line, End, CutShort, TooLong, ReadError };

  explicit PartLines(int fd) : fd_(fd) { buffer_.resize(kReadChunk); }

  // The next line without its line end, in `line` until the next call.
  Got Next(std::string_view& line) {
    for (;;) {
      const char* from = buffer_.data() + begin_;
      if (const void* end = std::memchr(from + scanned_, '\n', end_ - begin_ - scanned_)) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - from);
        if (length > kMaxPartLine) return Got::TooLong;
        line = std::string_view(from, length);
        begin_ += length + 1;
        scanned_ = 0;
        ++number_;
        return Got::Line;
      }
      scanned_ = end_ - begin_;
      if (scanned_ > kMaxPartLine) return Got::TooLong;
      if (ended_) return begin_ == end_ ? Got::End : Got::CutShort;
      if (!Fill()) return Got::ReadError;
    }
  }
  // The number of the line Next gave last, counting from 1.
  [[nodiscard]] std::size_t Number() const { return number_; }
  [[nodiscard]] std::size_t BytesRead() const { return read_; }
  [[nodiscard]] int Errno() const { return errno_; }

 private:
  bool Fill() {
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (buffer_.size() - end_ < kReadChunk / 2) {
      buffer_.resize(std::min(buffer_.size() * 2, kMaxPartLine + kReadChunk));
    }
    ssize_t got = 0;
    do {
      got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      errno_ = errno;
      return false;
    }
    if (got == 0) ended_ = true;
    end_ += static_cast<std::size_t>(got);
    read_ += static_cast<std::size_t>(got);
    return true;
  }

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;    // of the line not yet given
  std::size_t end_ = 0;      // of what was read
  std::size_t scanned_ = 0;  // bytes after begin_ known to hold no line end
  std::size_t number_ = 0;
  std::size_t read_ = 0;
  bool ended_ = false;
  int errno_ = 0;
};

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

std::string Fingerprint(std::span<const std::string> paths, const Digest& digest) {
  const FingerprintItem all{{}, ""};
  return FingerprintOf(paths, {&all, 1}, {&digest, 1});
}

void WritePart(std::ostream& out, const Results& results, const PartOrigin& origin) {
  PartText text(out);
  const Json header = HeaderOf(origin, results.elapsed.count());
  text.Text() += header.dump(-1, ' ', false, Json::error_handler_t::replace);
  text.Text() += '\n';
  const std::string* lastFile = nullptr;
  for (std::size_t i = 0; i < results.cases.size(); ++i) {
    AddCase(text.Text(), results.cases[i], results.runs[i], lastFile);
    text.Pass();
  }
}

void WriteEachPart(std::ostream& out, std::span<const FileResults> files, const PartOrigin& origin) {
  double seconds = 0;
  for (const FileResults& file : files) seconds += file.results.elapsed.count();
  PartText text(out);
  text.Text() += HeaderOf(origin, seconds).dump(-1, ' ', false, Json::error_handler_t::replace);
  text.Text() += '\n';
  const std::string* lastFile = nullptr;
  for (const FileResults& file : files) {
    std::string& line = text.Text();
    line += 'f';
    AddField(line, file.file);
    if (!file.error.empty()) {
      line += '\t';
      line += std::to_string(ExitCode(file.status));
      AddField(line, file.error);
    }
    line += '\n';
    for (std::size_t i = 0; i < file.results.cases.size(); ++i) {
      AddCase(text.Text(), file.results.cases[i], file.results.runs[i], lastFile);
      text.Pass();
    }
    text.Pass();
  }
}

Expected<MergedRun> MergeParts(std::span<const std::string> paths, int minExposed) {
  const std::size_t threads =
      std::max<std::size_t>(1, std::min<std::size_t>(paths.size(), Cores()));
  std::vector<std::optional<Expected<Part>>> heads(paths.size());
  RunSideBySide(paths.size(), threads, [&](std::size_t i) { heads[i].emplace(ReadHead(paths[i])); });
  std::vector<Part> parts;
  parts.reserve(paths.size());
  for (std::optional<Expected<Part>>& head : heads) {
    Expected<Part>& got = *head;
    if (!got) return Error(got.error());
    parts.push_back(std::move(*got));
  }
  heads.clear();
  for (const Part& part : parts) {
    const Part& first = parts.front();
    if (const auto same = CheckSameRun(part.header, part.origin, first.header, first.origin); !same) {
      return Error(same.error());
    }
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Part& a, const Part& b) { return a.origin.part < b.origin.part; });
  std::vector<const PartHeader*> headers;
  std::vector<const PartOriginRead*> origins;
  for (const Part& part : parts) {
    headers.push_back(&part.header);
    origins.push_back(&part.origin);
  }
  if (const Expected<void> covered = CheckCoverage(headers, origins); !covered) return Error(covered.error());

  // The cases are read into their places in the run; parts too small to hold
  // the cases they say give them none, and fail their check of size below.
  const bool each = parts.front().header.each;
  const std::size_t items = parts.front().origin.items;
  std::size_t bytes = 0;
  for (const Part& part : parts) bytes += static_cast<std::size_t>(part.size);
  const bool placed = !each && items <= bytes / kShortestCaseLine;
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  if (placed) {
    cases.reserve(items);
    runs.reserve(items);
    AskForLargePages(cases, threads);
    AskForLargePages(runs, threads);
    cases.resize(items);
    runs.resize(items);
  }
  std::vector<std::optional<Expected<void>>> read(parts.size());
  RunSideBySide(parts.size(), threads, [&](std::size_t i) {
    CaseSlots slots;
    if (placed) {
      const ItemRange range = PartItems(items, parts[i].origin.part, parts[i].origin.parts);
      slots = {std::span(cases).subspan(range.begin, range.end - range.begin),
               std::span(runs).subspan(range.begin, range.end - range.begin)};
    }
    read[i].emplace(ReadPart(parts[i], slots));
  });
  for (const std::optional<Expected<void>>& done : read) {
    if (!*done) return Error(done->error());
  }
  for (const Part& part : parts) {
    const std::size_t held = each ? part.content.files.size() : part.content.cases;
    if (const Expected<void> size = CheckSize(part.header, part.origin, held); !size) return Error(size.error());
  }
  if (!each && !placed) return Error("the parts changed while merge read them");
  const std::string fingerprint = PartsFingerprint(parts);
  if (const auto same = CheckFingerprint(parts.front().header, fingerprint); !same) return Error(same.error());
  return Assemble(parts, std::move(cases), std::move(runs), minExposed);
}

namespace {

// The fingerprint of `paths`, then each item in turn: the digest of its
// cases, given, and its error; in hexadecimal, the highest byte first.
std::string FingerprintOf(std::span<const std::string> paths, std::span<const FingerprintItem> items,
                          std::span<const Digest> digests) {
  Digest digest;
  digest.Add(14695981039346656037ULL);
  for (const std::string& path : paths) digest.Add(HashOf({path}));
  for (std::size_t i = 0; i < items.size(); ++i) {
    digest.Append(digests[i]);
    if (!items[i].error.empty()) digest.Add(HashOf({items[i].error}));
    digest.Add(HashOf({"end of file"}));
  }
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((digest.sum >> shift) & 0xFFU);
  return Hex(bytes, HexLetters::Lower);
}

std::string FingerprintOf(std::span<const std::string> paths, std::span<const FingerprintItem> items) {
  std::vector<Digest> digests;
  digests.reserve(items.size());
  for (const FingerprintItem& item : items) digests.push_back(DigestOf(item.cases));
  return FingerprintOf(paths, items, digests);
}

// The header line of a part: what it was cut from, `seconds` its runs took
// and what each probe exposed.
Json HeaderOf(const PartOrigin& origin, double seconds) {
  Json files = Json::array();
  for (const std::string& file : origin.files) files.push_back(Escaped(file));
  return {
      {"partVersion", kPartVersion},
      {"program", {{"name", "locate-score"}, {"version", LOCATE_SCORE_VERSION}}},
      {"part", origin.part},
      {"parts", origin.parts},
      {"items", origin.items},
      {"fingerprint", origin.fingerprint},
      {"files", std::move(files)},
      {"options",
       {{"each", origin.each},
        {"program", origin.program ? Json(Escaped(*origin.program)) : Json(nullptr)},
        {"timeoutMs", origin.program ? Json(origin.timeout.count()) : Json(nullptr)}}},
      {"seconds", seconds},
      {"probeExposes", Json(std::vector<ExposureMask>(origin.probeExposes.begin(), origin.probeExposes.end()))},
  };
}

// Adds the line of case `c`: its fields, the file left empty when it is the
// case before's, a mark a run, then the runs the marks leave out spelled out.
void AddCase(std::string& out, const TestCase& c, const CaseRuns& runs, const std::string*& lastFile) {
  out += 'c';
  AddField(out, c.name);
  AddField(out, lastFile != nullptr && *lastFile == c.file ? std::string_view() : std::string_view(c.file));
  lastFile = &c.file;
  out += '\t';
  std::array<char, 24> number{};
  out.append(number.data(), std::to_chars(number.begin(), number.end(), c.line).ptr);
  AddField(out, c.input);
  AddField(out, c.expected);
  out += '\t';
  std::array<RunResult, ImplCount> spelled;
  std::size_t count = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    RunResult run = runs[impl];
    const char mark = RunMark(run);
    out += mark;
    if (mark == kSpelledOut) spelled[count++] = std::move(run);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const RunResult& run = spelled[i];
    out += '\t';
    out += WordingOf(run.end).jsonName;
    out += ' ';
    out.append(number.data(), std::to_chars(number.begin(), number.end(), run.code).ptr);
    out += ' ';
    out.append(number.data(), std::to_chars(number.begin(), number.end(), run.OutputLength()).ptr);
    out += ' ';
    out += Escaped(run.output);
  }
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
    out += Escaped(bytes);
  }
}

// `bytes` as a field of a part holds them, UTF-8 text without a tab or line
// end: a backslash doubled, control bytes and bytes that are not UTF-8 as
// \xhh.
std::string Escaped(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    const std::size_t length = byte < 0x80 ? 1 : FirstUtf8Character(bytes).length;
    if (byte == '\\') {
      text += "\\\\";
    } else if (length == 0 || byte < 0x20 || byte == 0x7f) {
      text += "\\x";
      text += Hex(std::string(1, static_cast<char>(byte)), HexLetters::Lower);
    } else {
      text += bytes.substr(0, length);
      bytes.remove_prefix(length - 1);
    }
    bytes.remove_prefix(1);
  }
  return text;
}

// The bytes of a field, its escapes undone; or why not, `where` naming it.
Expected<std::string> Unescaped(std::string_view field, const PartPlace& where) {
  if (field.find('\\') == std::string_view::npos) return std::string(field);
  std::string bytes;
  bytes.reserve(field.size());
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      bytes += field[i];
    } else if (i + 1 < field.size() && field[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else if (i + 3 < field.size() && field[i + 1] == 'x' && digit(field[i + 2]) >= 0 && digit(field[i + 3]) >= 0) {
      bytes += static_cast<char>(digit(field[i + 2]) * 16 + digit(field[i + 3]));
      i += 3;
    } else {
      return Error(where.Shown() + R"( holds an escape other than \\ and \xhh)");
    }
  }
  return bytes;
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

// Reads the members of JSON values, each missing member or wrong type said
// with where it is: "PATH:1: part is not a number".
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
  [[nodiscard]] bool IsNull(const char* key) const {
    return object_.is_object() && object_.contains(key) && object_[key].is_null();
  }
  [[nodiscard]] Expected<PartNumber> Number(const char* key) const {
    const auto value = Get(key, &Json::is_number, "a number");
    if (!value) return Error(value.error());
    return NumberIn(**value);
  }
  static PartNumber NumberIn(const Json& number) {
    if (number.is_number_unsigned()) return {number.get<std::uint64_t>()};
    if (number.is_number_integer()) return {number.get<std::int64_t>()};
    return {number.get<double>()};
  }

 private:
  const Json& object_;
  PartPlace at_;  // where the object lies; the places it is in outlive this
};

// The case of a line's `fields`, checked, at `where`.
Expected<std::pair<TestCase, CaseRuns>> ReadCase(std::span<const std::string_view> fields, const PartPlace& where,
                                                 const std::string*& lastFile) {
  PartCase read;
  for (auto [index, key, into] : {std::tuple{std::size_t{1}, "name", &read.name}, {2, "file", &read.file},
                                  {4, "input", &read.input}, {5, "expected", &read.expected}}) {
    Expected<std::string> text = Unescaped(fields[index], PartPlace(where, key));
    if (!text) return Error(text.error());
    *into = std::move(*text);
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
    const PartPlace at(runs, mark++);
    const std::size_t first = field.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : field.find(' ', first + 1);
    const std::size_t third = second == std::string_view::npos ? second : field.find(' ', second + 1);
    if (third == std::string_view::npos) return Error(at.Shown() + " is not END CODE BYTES OUTPUT");
    PartRun& run = read.spelled.emplace_back();
    run.end = field.substr(0, first);
    for (auto [from, to, key, into] : {std::tuple{first + 1, second, "code", &run.code},
                                       {second + 1, third, "outputBytes", &run.outputBytes}}) {
      const std::optional<PartNumber> number = NumberOf(field.substr(from, to - from));
      if (!number) return Error(PartPlace(at, key).Shown() + " is not a number");
      *into = *number;
    }
    Expected<std::string> output = Unescaped(field.substr(third + 1), PartPlace(at, "output"));
    if (!output) return Error(output.error());
    run.output = std::move(*output);
  }
  Expected<std::pair<TestCase, CaseRuns>> checked = CheckCase(std::move(read), where);
  if (checked) lastFile = &checked->first.file;
  return checked;
}

// The header of the part at `path`, read and checked; or why not, the path
// escaped.
Expected<Part> ReadHead(const std::string& path) {
  Part part;
  part.path = path;
  part.header.path = EscapeInput(path);
  const std::string& shown = part.header.path;
  // Not blocking, so that a FIFO is refused rather than waited on.
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) return Error("cannot read " + shown + ": " + std::strerror(errno));
  struct stat status {};
  if (fstat(fd.Get(), &status) != 0) return Error("cannot read " + shown + ": " + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return Error(shown + " is a folder, not a part of a run: write parts with --shard K/N");
  if (!S_ISREG(status.st_mode)) {
    return Error(shown + " is " + NotRegularWords(status.st_mode) +
                 ", not a part of a run: merge reads parts from files");
  }
  part.size = status.st_size;
  if (const Expected<void> read = ReadLines(part, fd.Get(), {}, true); !read) return Error(read.error());
  return part;
}

// The lines of `part` after its header, its header read again as it was
// first; its cases into `slots`.
Expected<void> ReadPart(Part& part, CaseSlots slots) {
  const Descriptor fd(open(part.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return Error("cannot read " + part.header.path + ": " + std::strerror(errno));
  return ReadLines(part, fd.Get(), slots, false);
}

// Reads the part on `fd` a line at a time and checks each line: only its
// header with `headOnly`, else the rest once the header is the one read
// before.
Expected<void> ReadLines(Part& part, int fd, CaseSlots slots, bool headOnly) {
  const std::string& shown = part.header.path;
  const std::string notPart = " is not a part of a run: write parts with --shard K/N";
  PartLines lines(fd);
  CaseHasher hash;
  std::string_view line;
  const auto lineError = [&](PartLines::Got got) -> std::string {
    switch (got) {
      case PartLines::Got::CutShort:
        return shown + " is cut short at byte " + std::to_string(lines.BytesRead());
      case PartLines::Got::TooLong:
        return shown + ":" + std::to_string(lines.Number() + 1) + ": the line is longer than " +
               std::to_string(kMaxPartLine >> 20U) + " MiB";
      case PartLines::Got::ReadError:
        return "cannot read " + shown + ": " + std::strerror(lines.Errno());
      default:
        return shown + " is empty, not a part of a run: write parts with --shard K/N";
    }
  };
  if (const PartLines::Got first = lines.Next(line); first != PartLines::Got::Line) return Error(lineError(first));
  if (!headOnly) {
    if (line != part.headerLine) return Error(shown + " changed while merge read it");
  } else {
    if (!line.starts_with("{\"")) return Error(NotPartWords(fd, shown, line));
    Expected<Json, JsonReadError> json = ReadSelectedJson(line, kHeaderPaths, {.depth = 64, .token = kMaxHeaderToken});
    if (!json) {
      if (json.error().notJson) return Error(shown + notPart);
      return Error(shown + "'s header " + json.error().what);
    }
    if (!json->is_object() || !json->contains("partVersion")) return Error(NotPartWords(fd, shown, line));
    Expected<PartHeader> header = ReadHeader(*json, shown);
    if (!header) return Error(header.error());
    const Expected<PartOriginRead> origin = CheckHeader(*header);
    if (!origin) return Error(origin.error());
    part.header = std::move(*header);
    part.origin = *origin;
    part.headerLine = line;
    return {};
  }
  PartContent& content = part.content;
  std::string root = shown + ":";
  const std::size_t rootLength = root.size();
  std::array<std::string_view, kMostFields> fields{};
  const std::string* lastFile = nullptr;
  std::string keptFile;  // of the last case read past the slots
  FileResults* file = nullptr;  // the file whose cases follow, with --each
  for (;;) {
    const PartLines::Got got = lines.Next(line);
    if (got == PartLines::Got::End) break;
    if (got != PartLines::Got::Line) return Error(lineError(got));
    root.resize(rootLength);
    root += std::to_string(lines.Number());
    root += ": ";
    const PartPlace where(root);
    std::size_t count = 0;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      if (count == fields.size()) return Error(root + "holds more than " + std::to_string(kMostFields) + " fields");
      fields[count++] = line.substr(at, tab - at);
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    if (fields[0] == "c") {
      if (count < kCaseFields) {
        return Error(root + "holds " + std::to_string(count) + " fields, not the " + std::to_string(kCaseFields) +
                     " of a case and a field for each run spelled out");
      }
      if (part.header.each && file == nullptr) return Error(root + "holds a case of no file scored");
      Expected<std::pair<TestCase, CaseRuns>> read = ReadCase(std::span(fields).first(count), where, lastFile);
      if (!read) return Error(read.error());
      if (file != nullptr) {
        file->results.cases.push_back(std::move(read->first));
        file->results.runs.push_back(std::move(read->second));
        lastFile = &file->results.cases.back().file;
      } else if (content.cases < slots.cases.size()) {
        content.digest.Add(hash(read->first));
        slots.cases[content.cases] = std::move(read->first);
        slots.runs[content.cases] = std::move(read->second);
        lastFile = &slots.cases[content.cases].file;
        ++content.cases;
      } else {
        // Past its slots: counted, for the check of its size.
        keptFile = std::move(read->first.file);
        lastFile = &keptFile;
        ++content.cases;
      }
      continue;
    }
    if (fields[0] != "f" || !part.header.each) {
      return Error(root + "is not a line of a part of " + (part.header.each ? "files" : "one run") +
                   (part.header.each ? ": 'f' or 'c' and its fields" : ": 'c' and the fields of a case"));
    }
    if (count != 2 && count != 4) {
      return Error(root + "holds " + std::to_string(count) +
                   " fields, not the 2 of a file scored nor the 4 of one not scored");
    }
    Expected<std::string> name = Unescaped(fields[1], PartPlace(where, "file"));
    if (!name) return Error(name.error());
    FileResults& row = content.files.emplace_back(FileResults{std::move(*name), "", {}, ExitStatus::Error});
    file = &row;
    lastFile = nullptr;
    if (count == 2) continue;
    file = nullptr;
    const PartPlace statusPlace(where, "status");
    const std::optional<PartNumber> number = NumberOf(fields[2]);
    if (!number) return Error(statusPlace.Shown() + " is not a number");
    const auto notScored = static_cast<std::uint64_t>(ExitCode(ExitStatus::NotScored));
    const Expected<std::uint64_t> code = WholeIn(*number, 1, notScored, statusPlace);
    if (!code) return Error(code.error());
    if (*code == notScored) {
      row.status = ExitStatus::NotScored;
    } else if (*code != static_cast<std::uint64_t>(ExitCode(ExitStatus::Error))) {
      return Error(statusPlace.Shown() + " is " + std::to_string(*code) + ", not the 1 or 5 of a file not scored");
    }
    Expected<std::string> error = Unescaped(fields[3], PartPlace(where, "error"));
    if (!error) return Error(error.error());
    if (error->empty()) return Error(PartPlace(where, "error").Shown() + " is empty for a file not scored");
    row.error = std::move(*error);
  }
  return {};
}

// Why the file on `fd`, whose first line is `firstLine`, is not a part: a
// JSON report, a part of the JSON form of earlier versions, or anything else.
std::string NotPartWords(int fd, const std::string& shown, std::string_view firstLine) {
  const std::string notPart = " is not a part of a run: write parts with --shard K/N";
  if (firstLine != "{" || lseek(fd, 0, SEEK_SET) != 0) return shown + notPart;
  constexpr std::string_view kShard[] = {"shard/part"};
  const Expected<Json, JsonReadError> report = ReadSelectedJson(fd, kShard);
  if (!report || !report->is_object()) return shown + notPart;
  if (report->contains("shard")) {
    return shown + " is a part in the JSON form of an earlier locate-score: write the parts again with this one";
  }
  return shown + " is a JSON report, not a part of a run: write parts with --shard K/N";
}

Expected<PartHeader> ReadHeader(const Json& json, const std::string& shown) {
  const std::string root = shown + ":1: ";
  const PartPlace rootPlace(root);
  const Members top(json, rootPlace);
  PartHeader header;
  header.path = shown;
  const Json programValue = json.value("program", Json());
  const PartPlace programPlace(rootPlace, "program");
  const Members program(programValue, programPlace);
  const Expected<std::string> name = program.String("name");
  const Expected<std::string> version = program.String("version");
  header.program = name && version ? *name + " " + *version : "another program";
  Expected<PartNumber> number = top.Number("partVersion");
  if (!number) return Error(number.error());
  header.partVersion = *number;
  if (!CheckWriter(header)) return header;
  for (auto [key, into] : {std::pair{"part", &header.part}, {"parts", &header.parts}, {"items", &header.items},
                           {"seconds", &header.seconds}}) {
    number = top.Number(key);
    if (!number) return Error(number.error());
    *into = *number;
  }
  const Expected<std::string> fingerprint = top.String("fingerprint");
  if (!fingerprint) return Error(fingerprint.error());
  header.fingerprint = *fingerprint;
  const auto files = top.Get("files", &Json::is_array, "an array");
  if (!files) return Error(files.error());
  const PartPlace filesPlace(rootPlace, "files");
  for (std::size_t i = 0; i < (*files)->size(); ++i) {
    const PartPlace at(filesPlace, i);
    const Json& value = (**files)[i];
    if (!value.is_string()) return Error(at.Shown() + " is not a string");
    Expected<std::string> file = Unescaped(value.get_ref<const std::string&>(), at);
    if (!file) return Error(file.error());
    header.files.push_back(std::move(*file));
  }
  const auto probes = top.Get("probeExposes", &Json::is_array, "an array");
  if (!probes) return Error(probes.error());
  const PartPlace probesPlace(rootPlace, "probeExposes");
  for (std::size_t i = 0; i < (*probes)->size() && i <= kMaxProbes; ++i) {
    const Json& value = (**probes)[i];
    if (!value.is_number()) return Error(PartPlace(probesPlace, i).Shown() + " is not a number");
    header.probeExposes.push_back(Members::NumberIn(value));
  }
  const Json optionsValue = json.value("options", Json());
  const PartPlace optionsPlace(rootPlace, "options");
  const Members options(optionsValue, optionsPlace);
  const auto each = options.Get("each", &Json::is_boolean, "true or false");
  if (!each) return Error(each.error());
  header.each = (*each)->get<bool>();
  if (!options.IsNull("program")) {
    const Expected<std::string> runProgram = options.String("program");
    if (!runProgram) return Error(runProgram.error() + " nor null");
    Expected<std::string> bytes = Unescaped(*runProgram, PartPlace(optionsPlace, "program"));
    if (!bytes) return Error(bytes.error());
    header.runProgram = std::move(*bytes);
  }
  if (options.IsNull("timeoutMs")) return header;
  number = options.Number("timeoutMs");
  if (!number) return Error(number.error() + " nor null");
  header.timeoutMs = *number;
  return header;
}

// Asks the kernel to back the room of `values` with large pages where it
// can, and to make its pages on `threads` threads side by side: a million
// cases are otherwise made one page fault after another.
template <typename T>
void AskForLargePages(std::vector<T>& values, std::size_t threads) {
  constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21U;
  char* const room = static_cast<char*>(static_cast<void*>(values.data()));
  const auto start = std::bit_cast<std::uintptr_t>(room);
  const std::uintptr_t end = start + values.capacity() * sizeof(T);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = end & ~(kLargePage - 1);
  if (last <= first) return;
  madvise(room + (first - start), last - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t pages = (last - first) / kLargePage;
  RunSideBySide(threads, threads, [&](std::size_t turn) {
    const std::uintptr_t from = pages * turn / threads;
    const std::uintptr_t to = pages * (turn + 1) / threads;
    if (to > from) madvise(room + (first - start) + from * kLargePage, (to - from) * kLargePage, MADV_POPULATE_WRITE);
  });
#endif
}

// The run of the parts: its `cases` and `runs`, or with --each the parts'
// files one after the other.
MergedRun Assemble(std::span<Part> parts, std::vector<TestCase> cases, std::vector<CaseRuns> runs, int minExposed) {
  MergedRun merged;
  merged.each = parts.front().header.each;
  double seconds = 0;
  for (Part& part : parts) {
    seconds += part.origin.seconds;
    for (FileResults& file : part.content.files) {
      if (file.error.empty()) {
        file.results = Collect(std::move(file.results.cases), std::move(file.results.runs), minExposed,
                               parts.front().origin.probeExposes);
        file.status = file.results.status;
      }
      merged.files.push_back(std::move(file));
    }
  }
  merged.results = Collect(std::move(cases), std::move(runs), minExposed, parts.front().origin.probeExposes);
  merged.results.elapsed = std::chrono::duration<double>(seconds);
  return merged;
}

// The fingerprint of what the parts hold, in order, as the run computed it
// of the case files.
std::string PartsFingerprint(std::span<const Part> parts) {
  if (!parts.front().header.each) {
    Digest digest;
    for (const Part& part : parts) digest.Append(part.content.digest);
    const FingerprintItem all{{}, ""};
    return FingerprintOf(parts.front().header.files, {&all, 1}, {&digest, 1});
  }
  std::vector<std::string> paths;
  std::vector<FingerprintItem> items;
  for (const Part& part : parts) {
    for (const FileResults& file : part.content.files) {
      paths.push_back(file.file);
      items.push_back(file.error.empty() ? FingerprintItem{file.results.cases, ""} : FingerprintItem{{}, file.error});
    }
  }
  return FingerprintOf(paths, items);
}

}  // namespace

}  // namespace locate_score
