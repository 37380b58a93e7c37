// Fuzz target for the case-file reader: the bytes are a case file, read
// whole and read for a part's window of its cases. Whatever the bytes, the
// reader must answer with cases or errors, never crash, and the window's
// read must be the whole read cut to the window, with the same count, digest
// and errors.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "score/cases/case_digest.h"
#include "score/cases/case_file.h"

namespace {

using locate_score::CaseFile;
using locate_score::CaseWindow;

bool Same(const locate_score::TestCase& a, const locate_score::TestCase& b) {
  return a.Name() == b.Name() && a.File() == b.File() && a.Line() == b.Line() && a.Input() == b.Input() &&
         a.Expected() == b.Expected();
}

bool SameErrors(const CaseFile& a, const CaseFile& b) {
  return std::equal(a.errors.begin(), a.errors.end(), b.errors.begin(), b.errors.end(),
                    [](const auto& x, const auto& y) { return Describe(x) == Describe(y); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first two bytes place the window among the cases, the rest is the file.
  if (size < 2) return 0;
  const std::string text(data + 2, data + size);
  const std::vector<std::string> paths = {"-"};

  std::istringstream wholeIn(text);
  const CaseFile whole = locate_score::ReadCaseFiles(paths, wholeIn);
  const std::size_t total = whole.cases.size();
  const std::size_t begin = total == 0 ? 0 : data[0] % (total + 1);
  const CaseWindow window{begin, begin + data[1] % (total + 2)};

  std::istringstream in(text);
  std::size_t told = 0;
  const locate_score::WindowRead read = locate_score::ReadCaseWindow(paths, in, [&](std::size_t all) {
    told = all;
    return window;
  });
  if (!SameErrors(whole, read.file)) std::abort();
  if (!whole.errors.empty()) return 0;

  locate_score::Digest digest;
  for (const auto& c : whole.cases) digest.Add(locate_score::CaseHash(c.File(), c.Line(), c.Name(), c.Input(), c.Expected()));
  if (told != total || read.total != total || read.digest.sum != digest.sum || read.digest.factor != digest.factor) {
    std::abort();
  }
  const auto at = [&](std::size_t place) {
    return whole.cases.begin() + static_cast<std::ptrdiff_t>(std::min(place, total));
  };
  if (!std::equal(at(window.begin), at(window.end), read.file.cases.begin(), read.file.cases.end(), Same)) {
    std::abort();
  }
  return 0;
}
