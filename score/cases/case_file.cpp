// Reading case files: lines into cases, or into errors that name the line.
#include "score/cases/case_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <istream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "locator/locator.h"
#include "score/cases/case_digest.h"
#include "score/util/descriptor.h"
#include "score/util/expected.h"
#include "score/util/hex.h"
#include "score/util/large_pages.h"
#include "score/util/side_by_side.h"
#include "score/util/utf8.h"

namespace locate_score {

using locate_point::kPositions;
using locate_point::Position;
using locate_point::PositionWord;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view LineContent(std::string_view line);
std::string_view Trim(std::string_view text);
std::optional<std::string_view> LeadingName(std::string_view text);
std::string MadeName(std::size_t number);
std::shared_ptr<const CaseSource> SourceNamed(std::string_view file);
// The code of an answer in a case: 0 for none, else 1 and the position's place.
std::uint64_t ExpectedCode(std::string_view expected);

// A long file is parsed in pieces side by side, each at least this long, and
// in at most kMostPieces.
constexpr std::size_t kLeastPieceBytes = std::size_t{1} << 20;
constexpr std::size_t kMostPieces = 16;

// A case as its line gives it, before it is made a case of its own.
struct LineCase {
  std::string_view name;
  std::string_view input;
  std::string_view expected;
  bool named = false;    // given on the line rather than made of its number
  bool decoded = false;  // the input had escapes, and is decoded in the scratch
};

// Where a line's name and input are made when the line does not hold them
// as they are: one for many lines, so that reading them takes no memory.
struct LineScratch {
  std::string name;
  std::string input;
};

Expected<LineCase> ReadLineCase(std::string_view content, std::size_t number, LineScratch& scratch);
TestCase CaseOf(const LineCase& read, std::size_t number, const SharedCaseBytes& bytes);

// The names that lines give rather than have made of their numbers.
struct GivenNames {
  bool any = false;       // a line gives a name
  bool likeMade = false;  // a given name has the form of a made one, "line-N"
};

void Join(GivenNames& names, GivenNames more);
void AddRepeatedNames(CaseFile& all, GivenNames names);
std::size_t Utf8Length(std::string_view bytes);
std::string ByteEscape(char byte);

// A case file's text, cut before a line over kMaxLineBytes.
struct ReadText {
  std::shared_ptr<CaseSource> source;
  std::size_t longLine = 0;  // the number of the line over the cap, where the reading stopped; 0 for none
};

Expected<ReadText> ReadFile(const std::string& path, Opening opening);
Expected<ReadText> ReadStream(std::istream& in, std::size_t expectedBytes = 0);

// A file as read: its name in cases and errors, and its text or why not.
struct FileText {
  std::string name;
  Expected<ReadText> read;
};

FileText ReadOne(const std::string& path, std::istream& in, Opening opening);
GivenNames AddFile(CaseFile& all, FileText text);

// A text's cases and errors, and the names its lines give.
struct ParsedText {
  CaseFile file;
  GivenNames names;
};

ParsedText ParseText(const std::shared_ptr<const CaseSource>& source);

// Whole lines of a text, from a line's start to past a line end, the number
// of the first, and where its case lines fall among the text's.
struct Piece {
  std::string_view text;
  std::size_t firstLine = 1;
  std::size_t firstCase = 0;  // of the text's case lines, the place of its first
  std::size_t caseLines = 0;  // lines that are neither blank nor comments
};

// What a piece's lines give beside its cases.
struct PieceRead {
  std::vector<CaseError> errors;
  GivenNames names;
};

std::vector<Piece> PiecesOf(std::string_view text);
void FillCases(const Piece& piece, const std::shared_ptr<const CaseSource>& source, std::span<TestCase> cases,
               PieceRead& read);

// A piece of a file read for a window of the cases: what the count of its
// case lines gives, and what it holds once read.
struct WindowPiece {
  Piece piece;
  std::shared_ptr<const CaseSource> source;
  std::size_t firstCase = 0;  // of all the files' cases, the place of its first
  std::vector<TestCase> cases;        // those in the window
  std::vector<std::string_view> names;  // the names given, in the file's text
  Digest digest;
  bool unsure = false;  // an error, or a given name a made one may meet
};

void CutToWindow(WindowRead& read, const std::function<CaseWindow(std::size_t total)>& window);
void ReadWindowLines(WindowPiece& piece, CaseWindow window);

}  // namespace

CaseFile ParseCases(std::string_view text, const std::string& file) {
  return ParseText(std::make_shared<const CaseSource>(CaseSource{file, std::string(text)})).file;
}

CaseFile ReadCaseFiles(std::span<const std::string> paths, std::istream& in, Opening opening) {
  CaseFile all;
  GivenNames names;
  for (const std::string& path : paths) Join(names, AddFile(all, ReadOne(path, in, opening)));
  AddRepeatedNames(all, names);
  return all;
}

WindowRead ReadCaseWindow(std::span<const std::string> paths, std::istream& in,
                          const std::function<CaseWindow(std::size_t total)>& window, Opening opening) {
  std::vector<FileText> texts;
  texts.reserve(paths.size());
  for (const std::string& path : paths) texts.push_back(ReadOne(path, in, opening));
  const auto whole = [&] {
    WindowRead read;
    GivenNames names;
    for (FileText& text : texts) Join(names, AddFile(read.file, std::move(text)));
    AddRepeatedNames(read.file, names);
    if (read.file.errors.empty()) CutToWindow(read, window);
    return read;
  };
  const bool readWell = std::ranges::all_of(texts, [](const FileText& text) {
    return text.read && text.read->longLine == 0;
  });
  if (!readWell) return whole();

  // Each file in pieces, each piece's case lines counted: every line that is
  // neither blank nor a comment is a case, or an error.
  std::vector<WindowPiece> pieces;
  for (const FileText& text : texts) {
    std::string_view body = text.read->source->text;
    if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
    for (const Piece& piece : PiecesOf(body)) {
      WindowPiece& added = pieces.emplace_back();
      added.piece = piece;
      added.source = text.read->source;
    }
  }
  const std::size_t threads = std::min(SideBySideThreads(), pieces.size());
  std::size_t total = 0;
  for (WindowPiece& piece : pieces) {
    piece.firstCase = total;
    total += piece.piece.caseLines;
  }
  const CaseWindow wanted = window(total);
  RunSideBySide(pieces.size(), threads, [&](std::size_t k) { ReadWindowLines(pieces[k], wanted); });

  WindowRead read;
  read.total = total;
  read.file.cases.reserve(wanted.end > wanted.begin ? wanted.end - wanted.begin : 0);
  std::unordered_set<std::string_view> names;
  for (WindowPiece& piece : pieces) {
    // An error anywhere, or a name given twice, is told as a whole read tells it.
    if (piece.unsure) return whole();
    for (const std::string_view name : piece.names) {
      if (!names.insert(name).second) return whole();
    }
    read.digest.Append(piece.digest);
    std::move(piece.cases.begin(), piece.cases.end(), std::back_inserter(read.file.cases));
    piece.cases = {};
  }
  return read;
}

SharedCaseBytes SharedCaseBytes::Make(std::shared_ptr<const CaseSource> source) {
  auto* bytes = new CaseBytes;
  bytes->source = std::move(source);
  return SharedCaseBytes(bytes);
}

SharedCaseBytes::SharedCaseBytes(const SharedCaseBytes& other) noexcept : bytes_(other.bytes_) {
  if (bytes_ != nullptr) bytes_->uses.fetch_add(1, std::memory_order_relaxed);
}

SharedCaseBytes& SharedCaseBytes::operator=(const SharedCaseBytes& other) noexcept {
  if (this == &other) return *this;
  if (other.bytes_ != nullptr) other.bytes_->uses.fetch_add(1, std::memory_order_relaxed);
  Release();
  bytes_ = other.bytes_;
  return *this;
}

SharedCaseBytes& SharedCaseBytes::operator=(SharedCaseBytes&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
  }
  return *this;
}

void SharedCaseBytes::Release() noexcept {
  if (bytes_ != nullptr && bytes_->uses.fetch_sub(1, std::memory_order_acq_rel) == 1) delete bytes_;
  bytes_ = nullptr;
}

TestCase::TestCase(std::string_view name, std::string_view file, std::size_t line, std::string_view input,
                   std::string_view expected)
    : bytes_(SharedCaseBytes::Make(SourceNamed(file))),
      at_(kWhole | kDecoded | LineBits(line)),
      line_(static_cast<std::uint32_t>(line)),
      inputLength_(static_cast<std::uint32_t>(input.size())) {
  CaseBytes& bytes = *bytes_.Get();
  bytes.decoded = input;
  bytes.name = name;
  bytes.expected = expected;
}

TestCase::TestCase(SharedCaseBytes bytes, const CasePlace& place)
    : bytes_(std::move(bytes)),
      at_((place.inputAt & kPlaceMask) | (ExpectedCode(place.expected) << kPlaceBits) |
          (place.decoded ? kDecoded : 0) | LineBits(place.line)),
      line_(static_cast<std::uint32_t>(place.line)),
      inputLength_(static_cast<std::uint32_t>(place.inputLength)) {}

std::string TestCase::Name() const {
  if (Whole()) return bytes_.Get()->name;
  if (const std::optional<std::string_view> given = GivenName()) return std::string(*given);
  return bytes_.Get() == nullptr ? std::string() : MadeName(Line());
}

std::string_view TestCase::NameIn(std::string& made) const {
  if (const std::optional<std::string_view> given = GivenName()) return *given;
  made = bytes_.Get() == nullptr ? std::string() : MadeName(Line());
  return made;
}

std::optional<std::string_view> TestCase::GivenName() const {
  if (bytes_.Get() == nullptr) return std::nullopt;
  if (Whole()) return bytes_.Get()->name;
  // The name is on the input's line before it, as "NAME:" and blanks.
  const std::string_view region = Region();
  const std::size_t inputAt = at_ & kPlaceMask;
  const std::size_t lineEnd = inputAt == 0 ? std::string_view::npos : region.rfind('\n', inputAt - 1);
  const std::size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
  std::string_view before = region.substr(lineStart, inputAt - lineStart);
  if (lineStart == 0 && before.starts_with(kByteOrderMark)) before.remove_prefix(kByteOrderMark.size());
  return LeadingName(Trim(before));
}

const std::string& TestCase::File() const {
  static const std::string noFile;
  return bytes_.Get() == nullptr ? noFile : bytes_.Get()->source->file;
}

std::string_view TestCase::Input() const {
  if (bytes_.Get() == nullptr) return {};
  return Region().substr(at_ & kPlaceMask, inputLength_);
}

std::string_view TestCase::Expected() const {
  if (Whole()) return bytes_.Get()->expected;
  const std::uint64_t code = (at_ >> kPlaceBits) & 0xFU;
  return code == 0 ? std::string_view() : PositionWord(kPositions.at(code - 1));
}

std::string_view TestCase::Region() const {
  const CaseBytes& bytes = *bytes_.Get();
  return (at_ & kDecoded) != 0 ? std::string_view(bytes.decoded) : std::string_view(bytes.source->text);
}

std::string EscapeList() {
  std::string list;
  for (const LetterEscape escape : kLetterEscapes) list.append({'\\', escape.letter, ' '});
  return list + "\\xHH";
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(EscapeInput(text)).push_back('\'');
  return quoted;
}

std::string CaseLine(std::string_view name, std::string_view input, std::string_view expected) {
  std::string line(name);
  line.append(": ").append(EscapeInput(input)).append(" =>");
  if (!expected.empty()) line.append(" ").append(expected);
  return line;
}

std::string EscapeInput(std::string_view bytes) {
  // Most names and inputs are: they come back without a look at each byte.
  if (WrittenAsItIs(bytes)) return std::string(bytes);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t length = Utf8Length(bytes.substr(i));
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const bool atAnEnd = i == 0 || i + 1 == bytes.size();
    if (byte == ' ' && atAnEnd) {
      text += "\\s";
    } else if (length > 1) {
      text.append(bytes.substr(i, length));
      i += length - 1;
    } else if (length == 1) {
      text += byte == '\\' ? "\\\\" : std::string(1, bytes[i]);
    } else {
      text += ByteEscape(bytes[i]);
    }
  }
  return text;
}

bool WrittenAsItIs(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c >= ' ' && c < '\x7f' && c != '\\'; }) &&
         !bytes.starts_with(' ') && !bytes.ends_with(' ');
}

std::string NotRegularWords(mode_t mode) {
  const char* kind = "a special file";
  if (S_ISDIR(mode)) kind = "a folder";
  if (S_ISFIFO(mode)) kind = "a FIFO";
  if (S_ISCHR(mode)) kind = "a character device";
  if (S_ISBLK(mode)) kind = "a block device";
  if (S_ISSOCK(mode)) kind = "a socket";
  return std::string(kind) + ", not a regular file";
}

std::string Describe(const CaseError& error) {
  const std::string file = EscapeInput(error.file);
  if (error.line == 0) return file + ": " + error.what;
  return file + ":" + std::to_string(error.line) + ": " + error.what;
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
  if (length == 0 || length == text.size() || text[length] != ':') return std::nullopt;
  return text.substr(0, length);
}

// The "d e" of "d e: ..." at the start of `text`: name characters and blanks
// with a blank between them, up to a colon, or nothing.
std::optional<std::string_view> LeadingWords(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view words = Trim(text.substr(0, colon));
  const bool nameLike =
      std::ranges::all_of(words, [](char c) { return IsNameChar(c) || IsBlank(c); });
  if (!nameLike || !std::ranges::any_of(words, IsBlank)) return std::nullopt;
  return words;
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

// The length of the UTF-8 sequence of a printable character that starts
// `bytes`, or 0 for a character a terminal acts on or bytes that are not UTF-8.
std::size_t Utf8Length(std::string_view bytes) {
  const Utf8Character character = FirstUtf8Character(bytes);
  return IsTerminalControl(character.code) ? 0 : character.length;
}

// "\n" and the like for the bytes with a letter, "\xHH" for the others.
std::string ByteEscape(char byte) {
  const auto* const escape = std::ranges::find(kLetterEscapes, byte, &LetterEscape::byte);
  if (escape != kLetterEscapes.end()) return {'\\', escape->letter};
  return HexEscape(byte, HexLetters::Upper);
}

// The byte the escape of a letter stands for, or nothing.
std::optional<char> LetterEscaped(char letter) {
  const auto* const escape = std::ranges::find(kLetterEscapes, letter, &LetterEscape::letter);
  if (escape == kLetterEscapes.end()) return std::nullopt;
  return escape->byte;
}

// The bytes an input names once its escapes are decoded, `text` itself
// without an escape and else in `bytes`; or what is wrong with an escape.
Expected<std::string_view> DecodeEscapes(std::string_view text, std::string& bytes) {
  if (text.find('\\') == std::string_view::npos) return text;
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) return Error(R"('\' ends the input)");
    if (const std::optional<char> byte = LetterEscaped(text[i])) {
      bytes += *byte;
    } else if (text[i] == 'x') {
      const std::optional<int> high = i + 1 < text.size() ? HexDigit(text[i + 1]) : std::nullopt;
      const std::optional<int> low = i + 2 < text.size() ? HexDigit(text[i + 2]) : std::nullopt;
      if (!high || !low) return Error(R"('\x' needs two hex digits)");
      bytes += static_cast<char>(*high * 16 + *low);
      i += 2;
    } else {
      std::string error = R"(unknown escape '\)";
      error += text[i];
      return Error(error + "' (known: " + EscapeList() + ")");
    }
  }
  return std::string_view(bytes);
}

// The name a case without one is given, "line-N", in `text`, built without
// taking memory.
class MadeNameText {
 public:
  explicit MadeNameText(std::size_t number) {
    const std::string_view prefix = "line-";
    std::copy(prefix.begin(), prefix.end(), text_.begin());
    const char* end = std::to_chars(text_.data() + prefix.size(), text_.data() + text_.size(), number).ptr;
    size_ = static_cast<std::size_t>(end - text_.data());
  }
  [[nodiscard]] std::string_view View() const { return {text_.data(), size_}; }

 private:
  std::array<char, 5 + std::numeric_limits<std::size_t>::digits10 + 1> text_{};
  std::size_t size_ = 0;
};

std::string MadeName(std::size_t number) { return std::string(MadeNameText(number).View()); }

// A source of no text named `file`. Cases made whole one after another
// mostly name one file, as a part's do: its name is then kept once for them.
std::shared_ptr<const CaseSource> SourceNamed(std::string_view file) {
  thread_local std::shared_ptr<const CaseSource> last;
  if (last == nullptr || last->file != file) {
    last = std::make_shared<const CaseSource>(CaseSource{std::string(file), {}});
  }
  return last;
}

std::uint64_t ExpectedCode(std::string_view expected) {
  if (expected.empty()) return 0;
  const auto* const found = std::ranges::find(kPositions, expected, PositionWord);
  return static_cast<std::uint64_t>(found - kPositions.begin()) + 1;
}

// A line without its "\r" and the blanks at either end.
std::string_view LineContent(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return Trim(line);
}

// Calls `each(content, number)` for each line of `text`, the first of them
// line `firstLine`, that is neither blank nor a comment.
template <typename Each>
void ForEachCaseLine(std::string_view text, std::size_t firstLine, Each each) {
  std::size_t number = firstLine - 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    const std::string_view content = LineContent(line);
    if (content.empty() || content.front() == '#') continue;
    each(content, number);
  }
}

// The cases of `text` parsed in pieces side by side, each piece writing its
// cases into its own stretch of the one list.
ParsedText ParseText(const std::shared_ptr<const CaseSource>& source) {
  std::string_view text = source->text;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::vector<Piece> pieces = PiecesOf(text);
  ParsedText parsed;
  std::vector<TestCase>& cases = parsed.file.cases;
  // A long list's pages, large where the kernel has them, are made side by
  // side first, rather than a fault at a time on this thread.
  cases.reserve(pieces.back().firstCase + pieces.back().caseLines);
  MakeLargePagesSideBySide(RoomOf(cases), pieces.size());
  cases.resize(pieces.back().firstCase + pieces.back().caseLines);
  std::vector<PieceRead> reads(pieces.size());
  RunSideBySide(pieces.size(), pieces.size(), [&](std::size_t k) {
    FillCases(pieces[k], source, std::span(cases).subspan(pieces[k].firstCase, pieces[k].caseLines), reads[k]);
  });
  for (PieceRead& read : reads) {
    std::move(read.errors.begin(), read.errors.end(), std::back_inserter(parsed.file.errors));
    Join(parsed.names, read.names);
  }
  // A line in error leaves its place empty, a case of no line.
  if (!parsed.file.errors.empty()) std::erase_if(cases, [](const TestCase& c) { return c.Line() == 0; });
  return parsed;
}

// The cases of `piece`'s case lines written into `cases`, one a line, and
// the errors of those that are none, whose places are left empty.
void FillCases(const Piece& piece, const std::shared_ptr<const CaseSource>& source, std::span<TestCase> cases,
               PieceRead& read) {
  const SharedCaseBytes bytes = SharedCaseBytes::Make(source);
  LineScratch scratch;
  std::size_t at = 0;
  ForEachCaseLine(piece.text, piece.firstLine, [&](std::string_view content, std::size_t number) {
    TestCase& to = cases[at++];
    const Expected<LineCase> line = ReadLineCase(content, number, scratch);
    if (!line) {
      read.errors.push_back({source->file, number, line.error()});
      return;
    }
    if (line->named) Join(read.names, {.any = true, .likeMade = line->name.starts_with("line-")});
    to = CaseOf(*line, number, bytes);
  });
}

// The line ends and the case lines of `text`.
struct LineCount {
  std::size_t lineEnds = 0;
  std::size_t caseLines = 0;
};

LineCount CountLines(std::string_view text) {
  LineCount count;
  ForEachCaseLine(text, 1, [&](std::string_view, std::size_t) { ++count.caseLines; });
  count.lineEnds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return count;
}

// The cases of `piece` that `window` holds, and the digest and given names
// of them all; the piece is unsure from its first error on.
void ReadWindowLines(WindowPiece& piece, CaseWindow window) {
  const std::string& file = piece.source->file;
  const SharedCaseBytes bytes = SharedCaseBytes::Make(piece.source);
  const std::size_t first = std::max(piece.firstCase, window.begin);
  const std::size_t last = std::min(piece.firstCase + piece.piece.caseLines, window.end);
  piece.cases.reserve(last > first ? last - first : 0);
  std::size_t place = piece.firstCase;
  LineScratch scratch;
  CaseHasher hash;
  ForEachCaseLine(piece.piece.text, piece.piece.firstLine, [&](std::string_view content, std::size_t number) {
    const Expected<LineCase> read = ReadLineCase(content, number, scratch);
    if (!read || piece.unsure) {
      piece.unsure = true;
      return;
    }
    if (read->named) {
      piece.unsure = read->name.starts_with("line-");
      piece.names.push_back(read->name);
    }
    piece.digest.Add(hash(file, number, read->name, read->input, read->expected));
    if (place >= window.begin && place < window.end) piece.cases.push_back(CaseOf(*read, number, bytes));
    ++place;
  });
}

// `read`, holding all the cases, given their number and digest and cut to
// the window.
void CutToWindow(WindowRead& read, const std::function<CaseWindow(std::size_t total)>& window) {
  std::vector<TestCase>& cases = read.file.cases;
  read.total = cases.size();
  read.digest = DigestOf(cases);
  const CaseWindow wanted = window(read.total);
  const auto at = [&](std::size_t place) { return cases.begin() + static_cast<std::ptrdiff_t>(std::min(place, cases.size())); };
  cases.erase(at(wanted.end), cases.end());
  cases.erase(cases.begin(), at(wanted.begin));
}

// The case at line `number` that `read` gives, a view of its line in the
// source of `bytes`, or of its decoded input after its name in `bytes`.
TestCase CaseOf(const LineCase& read, std::size_t number, const SharedCaseBytes& bytes) {
  CasePlace place{.inputLength = read.input.size(), .decoded = read.decoded, .line = number, .expected = read.expected};
  if (read.decoded) {
    std::string& decoded = bytes.Get()->decoded;
    decoded += '\n';
    if (read.named) decoded.append(read.name).push_back(':');
    place.inputAt = decoded.size();
    decoded.append(read.input);
  } else {
    place.inputAt = static_cast<std::size_t>(read.input.data() - bytes.Get()->source->text.data());
  }
  return {bytes, place};
}

// The case on a line's `content`, its bytes where the line holds them as
// they are, else in `scratch`.
Expected<LineCase> ReadLineCase(std::string_view content, std::size_t number, LineScratch& scratch) {
  std::string_view rest = content;
  LineCase read;
  const std::size_t lastArrow = rest.rfind("=>");
  if (const std::optional<std::string_view> name = LeadingName(rest)) {
    read.name = *name;
    read.named = true;
    rest.remove_prefix(name->size() + 1);
  } else if (const std::optional<std::string_view> words = LeadingWords(rest.substr(0, lastArrow))) {
    std::string what = "'";
    return Error(what.append(EscapeInput(*words)).append(
        R"(' is not a name: a name has no blanks (write a ':' of the input as \x3A))"));
  } else {
    scratch.name = MadeNameText(number).View();
    read.name = scratch.name;
  }
  const std::size_t arrow = rest.rfind("=>");
  if (arrow == std::string_view::npos) return Error("no '=>' between the input and the expected answer");

  read.expected = Trim(rest.substr(arrow + 2));
  if (!read.expected.empty() && !IsPositionWord(read.expected)) {
    std::string what = "'";
    what.append(EscapeInput(read.expected)).append("' is not a position word (");
    return Error(what.append(PositionWordList()).append(") nor empty"));
  }
  const std::string_view input = Trim(rest.substr(0, arrow));
  read.decoded = input.find('\\') != std::string_view::npos;
  TRY_ASSIGN(read.input, DecodeEscapes(input, scratch.input));
  return read;
}

void Join(GivenNames& names, GivenNames more) {
  names.any = names.any || more.any;
  names.likeMade = names.likeMade || more.likeMade;
}

// A name that an earlier case has too is an error at the later case, unless
// both names are generated (line-N of two files), which their places tell
// apart. Made names, "line-N", can only meet other made ones, which is no
// error, unless a given name has that form too (`names`): only then are they
// looked up as well, and cases without a given name are not looked at.
void AddRepeatedNames(CaseFile& all, GivenNames names) {
  if (!names.any) return;
  const auto generated = [](const TestCase& c, std::string_view name) { return name == MadeNameText(c.Line()).View(); };
  std::deque<std::string> made;  // the made names looked up, which the keys are views of
  std::unordered_map<std::string_view, const TestCase*> first;
  for (const TestCase& c : all.cases) {
    const std::optional<std::string_view> given = c.GivenName();
    if (!names.likeMade && !given) continue;
    const std::string_view name = given ? *given : std::string_view(made.emplace_back(c.Name()));
    const auto [earlier, isFirst] = first.try_emplace(name, &c);
    const TestCase& other = *earlier->second;
    if (isFirst || (generated(c, name) && generated(other, name))) continue;
    all.errors.push_back({std::string(c.File()), c.Line(),
                          "'" + std::string(name) + "' already names the case at " + EscapeInput(other.File()) +
                              ":" + std::to_string(other.Line())});
  }
}

// `text` in pieces to parse side by side, their lines counted side by side:
// one for a short text, else at most a piece a thread of at least
// kLeastPieceBytes.
std::vector<Piece> PiecesOf(std::string_view text) {
  const auto count = std::min<std::size_t>({SideBySideThreads(), kMostPieces, text.size() / kLeastPieceBytes + 1});
  std::vector<Piece> pieces;
  std::size_t start = 0;
  for (std::size_t k = 1; k <= count && start < text.size(); ++k) {
    std::size_t end = k == count ? text.size() : std::max(start, text.size() * k / count);
    if (end < text.size()) {
      const std::size_t lineEnd = text.find('\n', end);
      end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    }
    pieces.push_back({.text = text.substr(start, end - start)});
    start = end;
  }
  if (pieces.empty()) return {{}};
  std::vector<LineCount> counts(pieces.size());
  RunSideBySide(pieces.size(), pieces.size(), [&](std::size_t k) { counts[k] = CountLines(pieces[k].text); });
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    pieces[k].firstLine = pieces[k - 1].firstLine + counts[k - 1].lineEnds;
    pieces[k].firstCase = pieces[k - 1].firstCase + counts[k - 1].caseLines;
  }
  for (std::size_t k = 0; k < pieces.size(); ++k) pieces[k].caseLines = counts[k].caseLines;
  return pieces;
}

// The text of `path`, "-" meaning `in`.
FileText ReadOne(const std::string& path, std::istream& in, Opening opening) {
  const bool standardInput = path == "-";
  FileText text{standardInput ? std::string(kStandardInputFile) : path,
                standardInput ? ReadStream(in) : ReadFile(path, opening)};
  if (text.read) text.read->source->file = text.name;
  return text;
}

// The cases and errors of `text` after those of `all`; the names its lines give.
GivenNames AddFile(CaseFile& all, FileText text) {
  const std::string& name = text.name;
  if (!text.read) {
    all.errors.push_back({name, 0, "cannot read: " + text.read.error()});
    return {};
  }
  ParsedText parsed = ParseText(text.read->source);
  CaseFile& one = parsed.file;
  if (text.read->longLine != 0) {
    one.errors.push_back({name, text.read->longLine,
                          "line longer than 1 MiB (" + std::to_string(kMaxLineBytes) +
                              " bytes): the rest of the file is not read"});
  }
  // The first file's cases are taken whole: two copies of a long file's
  // cases at once would be the run's peak of memory.
  if (all.cases.empty()) {
    all.cases = std::move(one.cases);
  } else {
    std::move(one.cases.begin(), one.cases.end(), std::back_inserter(all.cases));
  }
  std::move(one.errors.begin(), one.errors.end(), std::back_inserter(all.errors));
  return parsed.names;
}

// The text `readSome(to, most)` gives, which reads at most `most` bytes into
// `to` and says how many, 0 at the end, and throws std::system_error for a
// read that fails: all of it, or its lines before one over the cap.
template <typename ReadSome>
Expected<ReadText> ReadChunks(const ReadSome& readSome, std::size_t expectedBytes) {
  try {
    ReadText read{std::make_shared<CaseSource>()};
    std::string& text = read.source->text;
    std::size_t lineStart = 0;  // where the line being read starts in `text`
    std::size_t lineNumber = 1;  // of that line
    // The byte order mark before the first line is no part of it.
    const auto over = [&](std::size_t lineEnd) {
      const bool marked = lineStart == 0 && std::string_view(text).starts_with(kByteOrderMark);
      if (lineEnd - lineStart <= kMaxLineBytes + (marked ? kByteOrderMark.size() : 0)) return false;
      text.resize(lineStart);
      read.longLine = lineNumber;
      return true;
    };
    // Past the room of a regular file (a stream, or a file that grew), a
    // pipe's worth at a time rather than a byte at a time.
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    static_assert(kChunk <= kMaxLineBytes);
    // A regular file is read straight into room made for it at once, one
    // byte more than its size so that its end is met without a chunk's
    // room; not all of a huge one, which may hold a line over the cap.
    constexpr std::size_t kMostReserved = std::size_t{1} << 28;
    const std::size_t room = expectedBytes == 0 ? 0 : std::min(expectedBytes, kMostReserved) + 1;
    text.reserve(room == 0 ? kChunk : room);
    for (;;) {
      const std::size_t from = text.size();
      // No read is longer than the cap, so that every line but the one its
      // first line end closes lies within it.
      const std::size_t wanted = from < room ? std::min(room - from, kMaxLineBytes) : kChunk;
      text.resize(from + wanted);
      const std::size_t n = readSome(text.data() + from, wanted);
      text.resize(from + n);
      if (n == 0) break;
      if (const std::size_t end = text.find('\n', from); end != std::string::npos) {
        if (over(end)) return read;
        const auto ends = static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), '\n'));
        lineNumber = std::min<std::size_t>(lineNumber + ends, std::numeric_limits<int>::max());
        lineStart = text.rfind('\n') + 1;
      }
      if (over(text.size())) return read;
    }
    return read;
  } catch (const std::system_error& error) {
    return Error(error.code().message());
  }
}

Expected<ReadText> ReadFile(const std::string& path, Opening opening) {
  // Not blocking, so that a FIFO put in the place of a regular file since
  // the folder was listed is refused rather than waited on.
  const bool regularOnly = opening == Opening::RegularOnly;
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0)));
  // The words of strerror, from a call that several threads may make at once.
  const auto reason = [] { return std::generic_category().message(errno); };
  if (!fd.IsOpen()) return Error(reason());
  struct stat status {};
  const bool known = fstat(fd.Get(), &status) == 0;
  if (regularOnly) {
    if (!known) return Error(reason());
    if (!S_ISREG(status.st_mode)) return Error(NotRegularWords(status.st_mode));
    if (fcntl(fd.Get(), F_SETFL, 0) != 0) return Error(reason());
  }
  // A regular file's size tells the room its text needs.
  const bool sized = known && S_ISREG(status.st_mode) && status.st_size > 0;
  // Read straight into the text, without a stream's buffer between.
  const auto readSome = [descriptor = fd.Get()](char* to, std::size_t most) {
    ssize_t got = 0;
    do {
      got = read(descriptor, to, most);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
    return static_cast<std::size_t>(got);
  };
  return ReadChunks(readSome, sized ? static_cast<std::size_t>(status.st_size) : 0);
}

// All of `in`, or its lines before one over the cap; a stream buffer that
// throws on a failed read, as DescriptorInput does, gives that read's reason.
Expected<ReadText> ReadStream(std::istream& in, std::size_t expectedBytes) {
  std::streambuf& buffer = *in.rdbuf();
  const auto readSome = [&buffer](char* to, std::size_t most) {
    const std::streamsize got = buffer.sgetn(to, static_cast<std::streamsize>(most));
    return static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
  };
  Expected<ReadText> read = ReadChunks(readSome, expectedBytes);
  if (read && read->longLine == 0 && in.bad()) return Error("read failed");
  return read;
}

}  // namespace

}  // namespace locate_score
