// Reading case files: lines into cases, or into errors that name the line.
#include "score/case_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "locator/locator.h"

namespace locate_score {

namespace {

// Takes each path's text whole, cuts it into lines and sorts every line into a case, an error or
// nothing. ReadCaseFiles gathers the texts, ParseCases walks and numbers the lines, and ParseLine
// splits one line into name, input and expected word, decoding escapes only after the split.
// Faults are collected beside the cases and do not stop the reading, so one call can report
// several. The table below serves both to accept an expected word and to list the choices when one
// is refused.
constexpr std::array kPositions = {
    Position::Outside,    Position::Inside,      Position::TopLeft, Position::TopRight,
    Position::BottomLeft, Position::BottomRight, Position::Left,    Position::Right,
    Position::Top,        Position::Bottom,      Position::Error,
};

// What one line holds: nothing to run, a case, or what is wrong with it.
using LineResult = std::variant<std::monostate, TestCase, std::string>;

LineResult ParseLine(std::string_view line, const std::string& file, int number);
std::string ReadAll(std::istream& in);

}  // namespace

CaseFile ParseCases(std::string_view text, const std::string& file) {
  CaseFile result;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may lack a line end. Without this test, npos + 1 would wrap to 0 and the same
    // text would be parsed forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines count too, so the number matches the line's place in the file.
    ++number;
    LineResult parsed = ParseLine(line, file, number);
    if (auto* testCase = std::get_if<TestCase>(&parsed)) {
      result.cases.push_back(std::move(*testCase));
    } else if (auto* what = std::get_if<std::string>(&parsed)) {
      result.errors.push_back({file, number, std::move(*what)});
    }
  }
  return result;
}

CaseFile ReadCaseFiles(std::span<const std::string> paths, std::istream& in) {
  CaseFile all;
  for (const std::string& path : paths) {
    std::string text;
    std::string name = path;
    if (path == "-") {
      name = "<stdin>";
      text = ReadAll(in);
    } else {
      std::ifstream file(path, std::ios::binary);
      if (!file) {
        all.errors.push_back({path, 0, std::string("cannot open: ") + std::strerror(errno)});
        continue;
      }
      text = ReadAll(file);
      if (file.bad()) {
        all.errors.push_back({path, 0, "cannot read"});
        continue;
      }
    }
    CaseFile one = ParseCases(text, name);
    // The first file's cases are taken whole: two copies of a long file's
    // cases at once would be the run's peak of memory.
    if (all.cases.empty()) {
      all.cases = std::move(one.cases);
    } else {
      // Appending keeps the cases in the order of the paths.
      std::move(one.cases.begin(), one.cases.end(), std::back_inserter(all.cases));
    }
    std::move(one.errors.begin(), one.errors.end(), std::back_inserter(all.errors));
  }
  return all;
}

std::string Describe(const CaseError& error) {
  // Lines are numbered from 1, so 0 is free to mean that no line is to blame.
  if (error.line == 0) return error.file + ": " + error.what;
  return error.file + ":" + std::to_string(error.line) + ": " + error.what;
}

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The NAME of "NAME:" at the start of `text`, or nothing.
std::optional<std::string_view> LeadingName(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && IsNameChar(text[length])) ++length;
  // The length test must come before text[length] is read. "a: 0 0" gives "a", while "0 0 10"
  // stops at the blank and has no name.
  if (length == 0 || length == text.size() || text[length] != ':') return std::nullopt;
  return text.substr(0, length);
}

bool IsPositionWord(std::string_view word) {
  return std::ranges::any_of(kPositions,
                             [word](Position position) { return PositionWord(position) == word; });
}

std::string PositionWordList() {
  std::string list;
  for (const Position position : kPositions) {
    if (!list.empty()) list += ", ";
    list += PositionWord(position);
  }
  return list;
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The bytes an input names once its escapes are decoded, or what is wrong
// with an escape.
struct Decoded {
  std::string bytes;
  std::string error;  // empty when every escape is known
};

Decoded DecodeEscapes(std::string_view text) {
  Decoded decoded;
  std::string& bytes = decoded.bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    // Steps onto the letter after the backslash; the loop's own step then moves past it.
    if (++i == text.size()) return {{}, R"('\' ends the input)"};
    switch (text[i]) {
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case 'r': bytes += '\r'; break;
      case 'v': bytes += '\v'; break;
      case 'f': bytes += '\f'; break;
      case 's': bytes += ' '; break;
      case '\\': bytes += '\\'; break;
      case 'x': {
        // Here i is at the 'x', so the digits are at i + 1 and i + 2, each checked against the end
        // first.
        const std::optional<int> high = i + 1 < text.size() ? HexDigit(text[i + 1]) : std::nullopt;
        const std::optional<int> low = i + 2 < text.size() ? HexDigit(text[i + 2]) : std::nullopt;
        if (!high || !low) return {{}, R"('\x' needs two hex digits)"};
        // "\x41" gives 4 * 16 + 1 = 65, the byte 'A'; "\xff" gives 255.
        bytes += static_cast<char>(*high * 16 + *low);
        i += 2;
        break;
      }
      default: {
        std::string error = R"(unknown escape '\)";
        error += text[i];
        return {{}, error + R"(' (known: \n \t \r \v \f \s \\ \xHH))"};
      }
    }
  }
  return decoded;
}

LineResult ParseLine(std::string_view line, const std::string& file, int number) {
  // Drops the carriage return of a CRLF line end, which Trim would leave in place.
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string_view rest = Trim(line);
  if (rest.empty() || rest.front() == '#') return std::monostate{};

  // The name from the line number stands unless the line brings its own.
  TestCase testCase{"line-" + std::to_string(number), file, number, {}, {}};
  if (const std::optional<std::string_view> name = LeadingName(rest)) {
    testCase.name = *name;
    rest.remove_prefix(name->size() + 1);
  }
  // The last arrow splits the line, so an input may itself contain "=>".
  const std::size_t arrow = rest.rfind("=>");
  if (arrow == std::string_view::npos) return "no '=>' between the input and the expected answer";

  const std::string_view expected = Trim(rest.substr(arrow + 2));
  // An empty answer is valid: it expects the program to write nothing.
  if (!expected.empty() && !IsPositionWord(expected)) {
    std::string what = "'";
    what.append(expected).append("' is not a position word (");
    return what.append(PositionWordList()).append(") nor empty");
  }
  testCase.expected = expected;

  // Trimming comes before decoding, so blanks written as \s or \t at either end of the input
  // survive.
  Decoded input = DecodeEscapes(Trim(rest.substr(0, arrow)));
  if (!input.error.empty()) return input.error;
  testCase.input = std::move(input.bytes);
  return testCase;
}

// Stream buffer iterators skip no white space, so line ends and blanks arrive as they stand.
std::string ReadAll(std::istream& in) { return {std::istreambuf_iterator<char>(in), {}}; }

}  // namespace

}  // namespace locate_score
