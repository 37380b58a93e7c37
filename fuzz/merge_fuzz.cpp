// Fuzz target for merge: the bytes are a forged part, merged beside a real
// part of the same run. Whatever the bytes, merge must answer with the run or
// with a reason, never crash, and a run it answers with must hold the cases
// of all parts once: 2 of the real part and as many as its run gives the rest.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "score/cases/case_file.h"
#include "score/parts/fingerprint.h"
#include "score/parts/merge.h"
#include "score/parts/part_writer.h"
#include "score/run/in_process_pool.h"
#include "score/scoring/results.h"

namespace {

// A file in memory holding `bytes`, named by a path merge can open: nothing
// is left on disc, whatever way the run ends.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  MemoryFile(MemoryFile&&) = delete;
  MemoryFile& operator=(MemoryFile&&) = delete;
  ~MemoryFile() { close(fd_); }

  // Replaces what the file holds with `bytes`; returns its path.
  [[nodiscard]] std::string Hold(std::string_view bytes) const {
    if (ftruncate(fd_, 0) != 0) std::abort();
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t wrote = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (wrote <= 0) std::abort();
      done += static_cast<std::size_t>(wrote);
    }
    return "/proc/self/fd/" + std::to_string(fd_);
  }

 private:
  int fd_;
};

// The case file both parts were cut from, as fuzz/corpus/merge's parts of
// `locate-score --shard K/2 f.cases` were.
constexpr const char* kCaseFile = "f.cases";
constexpr std::string_view kCases =
    "a: 0 0 10 5 0 0 => TOP-LEFT\nb: 0 0 10 5 3 2 => INSIDE\nc: 0 0 10 5 \\xff => ERROR\n";

// Part 1 of 2 of that run, as --shard 1/2 writes it.
std::string RealPart() {
  using namespace locate_score;
  CaseFile all = ParseCases(kCases, kCaseFile);
  const std::vector<std::string> files = {kCaseFile};
  const std::string fingerprint = Fingerprint(files, {&all, 1});
  std::vector<TestCase> first(all.cases.begin(), all.cases.begin() + 1);
  std::vector<CaseRuns> runs = RunInProcess(first, {}, 1);
  const Results results = Collect(std::move(first), std::move(runs));
  std::ostringstream out;
  WritePart(out, results, {.part = 1, .parts = 2, .items = all.cases.size(), .fingerprint = fingerprint,
                      .linesFingerprint = {}, .files = files});
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile realFile("real.part");
  static const MemoryFile forgedFile("forged.part");
  static const std::string real = realFile.Hold(RealPart());
  const std::string forged = forgedFile.Hold(std::string(data, data + size));
  const std::string paths[] = {real, forged};
  const locate_score::Expected<locate_score::MergedRun> merged = locate_score::MergeParts(paths, 13);
  if (merged && !merged->each && merged->results.cases.size() != 3) {
    std::fprintf(stderr, "merge took a run of %zu cases from parts of 1 and 2\n", merged->results.cases.size());
    std::abort();
  }
  if (!merged && merged.error().empty()) std::abort();
  return 0;
}
