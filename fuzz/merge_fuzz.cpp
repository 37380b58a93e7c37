// Fuzz target for merge: the bytes are a forged part, merged beside a real
// part of the same run. Whatever the bytes, merge must answer with the run or
// with a reason, never crash, and a run it answers with must hold the cases
// of all parts once: 2 of the real part and as many as its run gives the rest.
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
#include "score/reports/part.h"
#include "score/run/in_process_pool.h"
#include "score/scoring/results.h"

namespace {

// Writes `bytes` to a file of its own in a folder made once; returns its path.
std::string WriteInput(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/merge-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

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
  WritePart(out, results, {.part = 1, .parts = 2, .items = all.cases.size(), .fingerprint = fingerprint, .files = files});
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string real = WriteInput(Folder(), "real.json", RealPart());
  const std::string forged = WriteInput(Folder(), "forged.json", std::string(data, data + size));
  const std::string paths[] = {real, forged};
  const locate_score::Expected<locate_score::MergedRun> merged = locate_score::MergeParts(paths, 13);
  if (merged && !merged->each && merged->results.cases.size() != 3) {
    std::fprintf(stderr, "merge took a run of %zu cases from parts of 1 and 2\n", merged->results.cases.size());
    std::abort();
  }
  if (!merged && merged.error().empty()) std::abort();
  return 0;
}
