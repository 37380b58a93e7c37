// Case files: one test case a line, `[NAME:] INPUT => EXPECTED`, read into
// plain cases or into the list of what is wrong with them.
#ifndef SCORE_CASES_CASE_FILE_H
#define SCORE_CASES_CASE_FILE_H

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score/cases/case_digest.h"

namespace locate_score {

// The file of a case read from standard input ("-").
inline constexpr std::string_view kStandardInputFile = "<stdin>";

// A case file's name and text, which the cases read from it are views of.
struct CaseSource {
  std::string file;  // as given on the command line; kStandardInputFile for "-"
  std::string text;
};

// What cases read together share: their file's source, and the inputs of
// theirs whose escapes are decoded, each after a line end and its "NAME:";
// a case made whole keeps its name and answer here too.
struct CaseBytes {
  std::shared_ptr<const CaseSource> source;
  std::string decoded;
  std::string name;      // of a case made whole
  std::string expected;  // of a case made whole
  mutable std::atomic<std::size_t> uses{1};
};

// A share of a CaseBytes, counted in it, the size of a pointer; the last
// share gone, the bytes go too.
class SharedCaseBytes {
 public:
  SharedCaseBytes() = default;
  // New bytes of `source`, this the one share of them.
  [[nodiscard]] static SharedCaseBytes Make(std::shared_ptr<const CaseSource> source);
  ~SharedCaseBytes() { Release(); }
  SharedCaseBytes(const SharedCaseBytes& other) noexcept;
  SharedCaseBytes& operator=(const SharedCaseBytes& other) noexcept;
  SharedCaseBytes(SharedCaseBytes&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}
  SharedCaseBytes& operator=(SharedCaseBytes&& other) noexcept;

  // The bytes, or null for none; only their maker writes them, before any
  // other share is made.
  [[nodiscard]] CaseBytes* Get() const { return bytes_; }

 private:
  explicit SharedCaseBytes(CaseBytes* bytes) : bytes_(bytes) {}
  void Release() noexcept;

  CaseBytes* bytes_ = nullptr;
};

// Where a case read from a line lies in its bytes.
struct CasePlace {
  std::size_t inputAt = 0;  // in the source's text, or in `decoded`
  std::size_t inputLength = 0;
  bool decoded = false;     // the input is in `decoded`
  std::size_t line = 0;     // 1-based
  std::string_view expected;  // one of the eleven position words, or empty
};

// One test case: the bytes for standard input and the answer it expects, as
// views of the bytes it shares with the other cases of its file.
class TestCase {
 public:
  // The case of no file, no line and no bytes.
  TestCase() = default;
  // A case holding its own copies of the bytes given.
  TestCase(std::string_view name, std::string_view file, std::size_t line, std::string_view input,
           std::string_view expected);
  // The case `place` finds in `bytes`, its input on a line after its name.
  TestCase(SharedCaseBytes bytes, const CasePlace& place);

  // The NAME before the colon, or "line-N" without one.
  [[nodiscard]] std::string Name() const;
  // The name as Name() gives it, without a copy of a given one: a made name
  // is written into `made` and viewed there.
  [[nodiscard]] std::string_view NameIn(std::string& made) const;
  // The NAME before the colon, or nothing for a case whose name is made.
  [[nodiscard]] std::optional<std::string_view> GivenName() const;
  // As given on the command line; kStandardInputFile for "-".
  [[nodiscard]] const std::string& File() const;
  // 1-based.
  [[nodiscard]] std::size_t Line() const { return (at_ >> kLineBitsAt << 32U) | line_; }
  // Standard input exactly, escapes decoded.
  [[nodiscard]] std::string_view Input() const;
  // One of the eleven position words, or empty for no output.
  [[nodiscard]] std::string_view Expected() const;

 private:
  [[nodiscard]] std::string_view Region() const;
  [[nodiscard]] bool Whole() const { return (at_ & kWhole) != 0; }

  // at_: the input's place in the low kPlaceBits, then the answer's code,
  // then whether the input is decoded and whether the case was made whole,
  // then the line's bits past line_'s.
  static constexpr unsigned kPlaceBits = 48;
  static constexpr std::uint64_t kPlaceMask = (std::uint64_t{1} << kPlaceBits) - 1;
  static constexpr std::uint64_t kDecoded = std::uint64_t{1} << (kPlaceBits + 4);
  static constexpr std::uint64_t kWhole = std::uint64_t{1} << (kPlaceBits + 5);
  static constexpr unsigned kLineBitsAt = kPlaceBits + 6;
  static constexpr std::uint64_t LineBits(std::size_t line) { return std::uint64_t{line} >> 32U << kLineBitsAt; }

  SharedCaseBytes bytes_;
  std::uint64_t at_ = 0;
  std::uint32_t line_ = 0;
  std::uint32_t inputLength_ = 0;
};

// A line that cannot be read as a case.
struct CaseError {
  std::string file;
  std::size_t line = 0;
  std::string what;  // the bytes it quotes from the line escaped as EscapeInput writes them
};

// The cases of one or more files, in file and line order, and every error met;
// the cases are only to be run when `errors` is empty.
struct CaseFile {
  std::vector<TestCase> cases;
  std::vector<CaseError> errors;
};

// Reads the text of one case file called `file`. A UTF-8 byte order mark at
// its start, blank lines and lines whose first non-blank character is '#' are
// skipped; a trailing "\r" is dropped.
[[nodiscard]] CaseFile ParseCases(std::string_view text, const std::string& file);

// The longest line a case file may have: a case is a few numbers, and a file
// without line ends (/dev/zero, a binary) must not fill the memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// Which files a read takes: whatever opens (a path the user named, a FIFO
// included), or regular files only, never opening another kind blocking (the
// files found in a folder).
enum class Opening { Any, RegularOnly };

// Reads each of `paths` in turn, "-" meaning `in`; a file that cannot be opened
// or read, a folder included, is the error "cannot read: REASON" at line 0. A
// line longer than kMaxLineBytes is an error at that line, where the file's
// reading stops. A name that two cases have is an error at the later one,
// unless both are generated (line-N of two files).
[[nodiscard]] CaseFile ReadCaseFiles(std::span<const std::string> paths, std::istream& in,
                                     Opening opening = Opening::Any);

// Which of all the cases of a run's files a part of it holds, the first and
// past the last by their place among all.
struct CaseWindow {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// What a part of a run reads of its files: the cases of its window, and the
// number and digest of all; with an error anywhere, what ReadCaseFiles gives.
struct WindowRead {
  CaseFile file;
  std::size_t total = 0;
  Digest digest;  // of all the cases, in order
};

// Reads `paths` as ReadCaseFiles does, making cases only of those in the
// window `window` gives for the number of all; every line is still read and
// checked, and the errors are those of a whole read.
[[nodiscard]] WindowRead ReadCaseWindow(std::span<const std::string> paths, std::istream& in,
                                        const std::function<CaseWindow(std::size_t total)>& window,
                                        Opening opening = Opening::Any);

// "a FIFO, not a regular file" and the like, for a file of `mode` (as stat
// gives it) that is not a regular file.
[[nodiscard]] std::string NotRegularWords(mode_t mode);

// The escapes of an input that are a letter after a backslash, and the byte
// each stands for, in the order the help and the messages list them; "\x"
// and two hex digits stand for any byte.
struct LetterEscape {
  char letter;
  char byte;
};
inline constexpr std::array<LetterEscape, 7> kLetterEscapes = {{
    {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'v', '\v'}, {'f', '\f'}, {'s', ' '}, {'\\', '\\'},
}};

// Every escape of an input, as the help lists them: "\n \t \r \v \f \s \\ \xHH".
[[nodiscard]] std::string EscapeList();

// The bytes of an input as a case file writes them, so that the line
// "NAME: " + EscapeInput(bytes) + " => WORD" reads back as `bytes`: a
// backslash, control bytes, the characters a terminal acts on
// (IsTerminalControl) and bytes that are not UTF-8 as escapes, a blank at
// either end as \s; any other UTF-8 character as it is.
[[nodiscard]] std::string EscapeInput(std::string_view bytes);

// The line "NAME: INPUT => WORD" that reads back as a case named `name` with
// standard input `input` expecting `expected` (no word for no output).
[[nodiscard]] std::string CaseLine(std::string_view name, std::string_view input, std::string_view expected);

// `text` escaped and in single quotes, as a message quotes what came from
// outside: no control byte of it reaches a terminal.
[[nodiscard]] std::string Quoted(std::string_view text);

// Whether EscapeInput gives `bytes` back as they are: printable ASCII without
// a backslash and without a blank at either end.
[[nodiscard]] bool WrittenAsItIs(std::string_view bytes);

// "file:line: what", or "file: what" for line 0, the file escaped as
// EscapeInput writes it, so that a message names it safely on a terminal.
[[nodiscard]] std::string Describe(const CaseError& error);

}  // namespace locate_score

#endif  // SCORE_CASES_CASE_FILE_H
