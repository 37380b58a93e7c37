// The floor for scoring a case file in-process: the least work that writes
// locate-score's text report, byte for byte, for the cases bench/cases prints.
// It reads only the plain form "LEFT TOP WIDTH HEIGHT X Y => WORD", a line a
// case, the input blanks, signs and digits (fewer than six numbers, or one
// out of range, read as locate-point reads them) and the word one of the
// eleven or none. It refuses, with exit status 2, names, comments, blank
// lines, escapes, tabs and carriage returns, and a file name that the report
// or a shell would not take as it is; its exit status is otherwise 0, whatever
// the score.
// Usage: score-floor CASES
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "locator/locator.h"

namespace {

using locate_point::ImplCount;
using locate_point::LocateInput;
using locate_point::Position;

constexpr std::size_t kChunkBytes = std::size_t{1} << 18;  // of the file, read and written as one block
constexpr std::uint16_t kWrong = 1U;                        // bit 0 of a case's marks; bit N, exposes N
constexpr std::size_t kNoAnswer = locate_point::kPositions.size();  // an answer's index for no output
constexpr std::size_t kMarksBytes = 3 * (ImplCount - 1) + 1;         // of a row, with its line end

// A case the reference does not answer as expected.
struct WrongCase {
  std::size_t index = 0;  // in its chunk
  std::string_view input;
  std::string_view expected;
  std::string_view said;  // the reference's word
};

// A piece of the file cut at a line end, and what its cases came to.
struct Chunk {
  std::string_view text;
  std::vector<std::uint16_t> marks;  // a case
  std::vector<WrongCase> wrong;
  std::uint16_t exposed = 0;
  std::size_t firstLine = 1;
  bool refused = false;  // at its line firstLine + marks.size()
};

// The columns of the matrix, every row as wide as every other.
struct Layout {
  std::string_view file;
  std::size_t nameWidth = 0;
  std::size_t placeWidth = 0;
  [[nodiscard]] std::size_t RowBytes() const { return nameWidth + 2 + placeWidth + kMarksBytes; }
};

std::optional<std::string_view> MapFile(const char* path);
bool PlainName(std::string_view file);
std::vector<Chunk> CutChunks(std::string_view text);
std::size_t Cores();
template <typename Task>
void OnThreads(std::size_t count, std::size_t threads, const Task& task);
void ScoreChunk(Chunk& chunk);
std::size_t NumberLines(std::vector<Chunk>& chunks);
std::string Head(const std::vector<Chunk>& chunks, std::uint16_t exposed, std::size_t cases, const Layout& layout);
std::string Tail(std::uint16_t exposed, std::size_t cases, std::string_view file);
void WriteRows(const std::vector<Chunk>& chunks, const Layout& layout, std::size_t threads);
bool WriteOut(std::string_view text);
std::size_t Digits(std::size_t number);

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: score-floor CASES\n", stderr);
    return 2;
  }
  const std::string_view file = argv[1];
  const std::optional<std::string_view> text = MapFile(argv[1]);
  if (!text || !PlainName(file)) {
    std::fputs("score-floor: cannot read the file, or its name needs escaping\n", stderr);
    return 2;
  }
  std::vector<Chunk> chunks = CutChunks(*text);
  const std::size_t threads = Cores();
  OnThreads(chunks.size(), threads, [&](std::size_t k) { ScoreChunk(chunks[k]); });
  const std::size_t cases = NumberLines(chunks);
  for (const Chunk& chunk : chunks) {
    if (!chunk.refused) continue;
    std::fprintf(stderr, "score-floor: line %zu is not a plain case\n", chunk.firstLine + chunk.marks.size());
    return 2;
  }
  const Layout layout{file, std::max<std::size_t>(4, 5 + Digits(cases)),
                      std::max<std::size_t>(5, file.size() + 1 + Digits(cases))};
  std::uint16_t exposed = 0;
  for (const Chunk& chunk : chunks) exposed = static_cast<std::uint16_t>(exposed | chunk.exposed);
  if (!WriteOut(Head(chunks, exposed, cases, layout))) return 1;
  WriteRows(chunks, layout, threads);
  return WriteOut(Tail(exposed, cases, file)) ? 0 : 1;
}

namespace {

// The file's bytes, mapped; empty for an empty file.
std::optional<std::string_view> MapFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const auto size = static_cast<std::size_t>(status.st_size);
  void* bytes = regular && size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
  close(fd);
  if (!regular || bytes == MAP_FAILED) return std::nullopt;
  if (size == 0) return std::string_view();
  return std::string_view(static_cast<const char*>(bytes), size);
}

// Whether the report shows `file` as it is, and a shell reads it so too.
bool PlainName(std::string_view file) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:=@_").find(c) != std::string_view::npos;
  };
  return !file.empty() && std::ranges::all_of(file, plain);
}

// The file in pieces of about kChunkBytes, each ending at a line end.
std::vector<Chunk> CutChunks(std::string_view text) {
  std::vector<Chunk> chunks;
  while (!text.empty()) {
    const std::size_t end = text.size() <= kChunkBytes ? std::string_view::npos : text.find('\n', kChunkBytes);
    const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
    chunks.emplace_back().text = text.substr(0, size);
    text.remove_prefix(size);
  }
  return chunks;
}

// The cores this process may run on, as nproc counts them.
std::size_t Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

// Calls `task(k)` for each k of [0, count) on `threads` threads, each taking
// the next k left.
template <typename Task>
void OnThreads(std::size_t count, std::size_t threads, const Task& task) {
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> pool;
  for (std::size_t t = 0; t < std::min(threads, count); ++t) {
    pool.emplace_back([&] {
      for (std::size_t k = next++; k < count; k = next++) task(k);
    });
  }
}

// Every character of a plain input, whose numbers a stream need not read.
bool PlainInputByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' '; }

// The six numbers of `input` as locate-point reads them: at once where each
// is a sign and digits within 32 bits, else through a stream.
LocateInput ReadInput(std::string_view input) {
  std::array<std::int32_t, 6> values{};
  const char* at = input.data();
  const char* end = at + input.size();
  for (std::int32_t& value : values) {
    while (at < end && *at == ' ') ++at;
    // A stream reads "+-1" as no number; from_chars would read -1.
    if (at + 1 < end && *at == '+' && at[1] != '-') ++at;
    const auto [past, error] = std::from_chars(at, end, value);
    if (error != std::errc() || (past < end && *past != ' ')) {
      std::istringstream in{std::string(input)};
      return locate_point::ReadLocateInput(in);
    }
    at = past;
  }
  return {values[0], values[1], values[2], values[3], values[4], values[5], false};
}

// The index in kPositions of `word`, kNoAnswer for none, or nothing for
// another word.
std::optional<std::size_t> WordIndex(std::string_view word) {
  if (word.empty()) return kNoAnswer;
  for (std::size_t k = 0; k < kNoAnswer; ++k) {
    if (locate_point::PositionWord(locate_point::kPositions[k]) == word) return k;
  }
  return std::nullopt;
}

std::size_t AnswerIndex(std::optional<Position> answer) {
  return answer ? static_cast<std::size_t>(*answer) : kNoAnswer;
}

std::optional<Position> Answer(std::size_t index) {
  if (index == kNoAnswer) return std::nullopt;
  return locate_point::kPositions[index];
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// The marks of the case on `line`, or nothing for a line not in the plain
// form; a wrong case is added to `chunk`.
std::optional<std::uint16_t> ScoreLine(std::string_view line, Chunk& chunk) {
  const std::size_t arrow = line.find("=>");
  if (arrow == std::string_view::npos) return std::nullopt;
  const std::string_view input = Trim(line.substr(0, arrow));
  const std::string_view expected = Trim(line.substr(arrow + 2));
  const std::optional<std::size_t> want = WordIndex(expected);
  if (!want || !std::ranges::all_of(input, PlainInputByte)) return std::nullopt;
  const LocateInput read = ReadInput(input);
  const std::size_t reference = AnswerIndex(locate_point::Locate(0, read));
  if (reference != *want) {
    const std::optional<Position> said = Answer(reference);
    chunk.wrong.push_back({chunk.marks.size(), input, expected, said ? locate_point::PositionWord(*said) : "nothing"});
    return kWrong;
  }
  std::uint16_t marks = 0;
  for (std::int32_t impl = 1; impl < ImplCount; ++impl) {
    if (AnswerIndex(locate_point::Locate(impl, read)) != reference) marks = static_cast<std::uint16_t>(marks | (1U << impl));
  }
  chunk.exposed = static_cast<std::uint16_t>(chunk.exposed | marks);
  return marks;
}

// The marks of each line of the chunk, up to a line not in the plain form.
void ScoreChunk(Chunk& chunk) {
  std::string_view text = chunk.text;
  chunk.marks.reserve(text.size() / 16);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::optional<std::uint16_t> marks = ScoreLine(text.substr(0, end), chunk);
    if (!marks) {
      chunk.refused = true;
      return;
    }
    chunk.marks.push_back(*marks);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// Gives each chunk the number of its first line; the number of all cases.
std::size_t NumberLines(std::vector<Chunk>& chunks) {
  std::size_t cases = 0;
  for (Chunk& chunk : chunks) {
    chunk.firstLine = cases + 1;
    cases += chunk.marks.size();
  }
  return cases;
}

// The report down to the matrix's first row.
std::string Head(const std::vector<Chunk>& chunks, std::uint16_t exposed, std::size_t cases, const Layout& layout) {
  std::size_t wrong = 0;
  for (const Chunk& chunk : chunks) wrong += chunk.wrong.size();
  std::string head = "exposed " + std::to_string(std::popcount(exposed)) + " of 13 faulty implementations \u00b7 " +
                     std::to_string(cases) + (cases == 1 ? " case, " : " cases, ") + std::to_string(wrong) +
                     " wrong\n";
  if (wrong > 0) head += "\nwrong cases (the reference does not give the expected answer):\n";
  for (const Chunk& chunk : chunks) {
    for (const WrongCase& c : chunk.wrong) {
      const std::string line = std::to_string(chunk.firstLine + c.index);
      head.append("  line-").append(line).append(" at ").append(layout.file).append(":").append(line);
      head.append(c.input.empty() ? ": no input" : ": input ").append(c.input).append(", expected ");
      head.append(c.expected.empty() ? "nothing" : c.expected).append(", the reference said ");
      head.append(c.said).append("\n");
    }
  }
  if (std::popcount(exposed) < ImplCount - 1) {
    head += "\nnot exposed by any case:";
    for (int impl = 1; impl < ImplCount; ++impl) {
      if ((exposed & (1U << impl)) == 0) head += " " + std::to_string(impl);
    }
    head += "\n";
  }
  if (cases == 0) return head;
  head += "\nx wrong answer  C crash  T time-out  E exit status not 0  O output over the cap  N not started"
          "  - wrong case\n\ncase";
  head.append(layout.nameWidth - 4, ' ').append("  place").append(layout.placeWidth - 5, ' ');
  for (int impl = 1; impl < ImplCount; ++impl) head += (impl < 10 ? "  " : " ") + std::to_string(impl);
  return head + "\n";
}

// The line after the matrix while an implementation survives.
std::string Tail(std::uint16_t exposed, std::size_t cases, std::string_view file) {
  if (std::popcount(exposed) == ImplCount - 1) return {};
  const std::string files = cases == 0 ? "FILE" : std::string(file);
  return "\nnext: -v shows what would expose the survivors; locate-score suggest " + files + " >> " + files +
         " adds cases that do\n";
}

// The rows of `chunk` into `out`, RowBytes() a row.
void FormatRows(const Chunk& chunk, const Layout& layout, char* out) {
  std::string row(layout.RowBytes(), ' ');
  row.replace(0, 5, "line-");
  row.replace(layout.nameWidth + 2, layout.file.size(), layout.file);
  row.back() = '\n';
  char* const name = row.data() + 5;
  char* const nameEnd = row.data() + layout.nameWidth;
  char* const place = row.data() + layout.nameWidth + 2 + layout.file.size();
  char* const marks = row.data() + layout.nameWidth + 2 + layout.placeWidth;
  for (std::size_t i = 0; i < chunk.marks.size(); ++i) {
    std::array<char, 24> digits{};
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(digits.begin(), digits.end(), chunk.firstLine + i).ptr - digits.data());
    std::fill(name, nameEnd, ' ');
    std::copy_n(digits.data(), length, name);
    std::fill(place, marks, ' ');
    *place = ':';
    std::copy_n(digits.data(), length, place + 1);
    const std::uint16_t m = chunk.marks[i];
    for (std::size_t impl = 1; impl < ImplCount; ++impl) {
      marks[3 * impl - 1] = (m & kWrong) != 0 ? '-' : (m & (1U << impl)) != 0 ? 'x' : '.';
    }
    out = std::copy(row.begin(), row.end(), out);
  }
}

// A block's rows and which block they are, kNone while they are being made.
struct Slot {
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::string text;
  std::atomic<std::size_t> holds{kNone};
};

// Makes the rows of the chunks on `threads` threads, a chunk at a time, while
// this thread writes them in order; two blocks a thread are held at most.
void WriteRows(const std::vector<Chunk>& chunks, const Layout& layout, std::size_t threads) {
  std::vector<Slot> slots(2 * threads);
  std::atomic<std::size_t> written{0};
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> pool;
  for (std::size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t k = next++; k < chunks.size(); k = next++) {
        for (std::size_t done = written.load(); k >= done + slots.size(); done = written.load()) written.wait(done);
        Slot& slot = slots[k % slots.size()];
        slot.text.resize(chunks[k].marks.size() * layout.RowBytes());
        FormatRows(chunks[k], layout, slot.text.data());
        slot.holds.store(k);
        slot.holds.notify_one();
      }
    });
  }
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    Slot& slot = slots[k % slots.size()];
    for (std::size_t held = slot.holds.load(); held != k; held = slot.holds.load()) slot.holds.wait(held);
    WriteOut(slot.text);
    written.store(k + 1);
    written.notify_all();
  }
}

// Writes all of `text` to standard output.
bool WriteOut(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The digits of `number` in decimal.
std::size_t Digits(std::size_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace
