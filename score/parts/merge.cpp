// Merge: every part's header read and the parts checked against each other
// first, then their lines read side by side into one run.
#include "score/parts/merge.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "score/cases/case_file.h"
#include "score/parts/fingerprint.h"
#include "score/parts/part_checks.h"
#include "score/parts/part_reader.h"
#include "score/scoring/scoring.h"
#include "score/util/large_pages.h"
#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

// A place in the run that no part given so far takes.
constexpr std::size_t kFree = static_cast<std::size_t>(-1);

// The room of the whole run's cases, made before the parts are read so that
// each part reads its cases straight into its own slots.
struct RunRoom {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  bool placed = false;  // whether the run's cases have room here
};

Expected<void> CheckGivenOnce(std::span<const std::string> paths);
Expected<std::vector<Part>> ReadHeads(std::span<const std::string> paths);
Expected<void> TakeHead(Part part, std::vector<Part>& parts, std::vector<std::size_t>& places);
Expected<void> CheckParts(std::vector<Part>& parts);
RunRoom MakeRoom(std::span<const Part> parts, std::size_t threads);
Expected<void> ReadBodies(std::span<Part> parts, RunRoom& room, std::size_t threads);
std::string PartsFingerprint(std::span<const Part> parts);
MergedRun Assemble(std::span<Part> parts, RunRoom room, int minExposed, ResultsShown shown);

}  // namespace

Expected<MergedRun> MergeParts(std::span<const std::string> paths, int minExposed, ResultsShown shown) {
  const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(paths.size(), SideBySideThreads()));
  TRY(CheckGivenOnce(paths));
  std::vector<Part> parts;
  TRY_ASSIGN(parts, ReadHeads(paths));
  TRY(CheckParts(parts));
  RunRoom room = MakeRoom(parts, threads);
  TRY(ReadBodies(parts, room, threads));
  for (const Part& part : parts) TRY(CheckSize(part));
  if (!parts.front().header.each && !room.placed) return Error("the parts changed while merge read them");
  TRY(CheckFingerprint(parts.front(), PartsFingerprint(parts)));
  for (const Part& part : parts) TRY(CheckLines(part));
  return Assemble(parts, std::move(room), minExposed, shown);
}

namespace {

// Nothing when no file is given twice, by its path or as another name of
// it; else which. A path that cannot be read is left to the reading.
Expected<void> CheckGivenOnce(std::span<const std::string> paths) {
  std::map<std::string_view, std::size_t> byPath;
  std::map<std::pair<dev_t, ino_t>, std::size_t> byFile;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string shown = EscapeInput(paths[i]);
    if (const auto [at, added] = byPath.emplace(paths[i], i); !added) return Error(shown + " is given twice");
    struct stat status {};
    if (stat(paths[i].c_str(), &status) != 0) continue;
    if (const auto [at, added] = byFile.emplace(std::pair{status.st_dev, status.st_ino}, i); !added) {
      return Error(EscapeInput(paths[at->second]) + " and " + shown + " are one file, given twice");
    }
  }
  return {};
}

// The header of each part at `paths`, read one at a time and checked
// against the first as it comes, so that one header at most is held whole
// whatever the number of paths.
Expected<std::vector<Part>> ReadHeads(std::span<const std::string> paths) {
  std::vector<Part> parts;
  std::vector<std::size_t> places;  // by part number less 1, the index of its part, or kFree
  for (const std::string& path : paths) {
    Part part;
    TRY_ASSIGN(part, ReadPartHead(path));
    TRY(TakeHead(std::move(part), parts, places));
  }
  return parts;
}

// Adds `part` to `parts` once it is of the first's run and its place there
// is free; only the first keeps the run's files, and each its own probes.
Expected<void> TakeHead(Part part, std::vector<Part>& parts, std::vector<std::size_t>& places) {
  if (parts.empty()) places.assign(part.header.parts, kFree);
  TRY(CheckSameRun(part, parts.empty() ? part : parts.front()));
  std::size_t& place = places[part.header.part - 1];
  if (place != kFree) return Error(GivenTwice(parts[place], part));
  place = parts.size();
  if (!parts.empty()) part.header.files = {};
  parts.push_back(std::move(part));
  return {};
}

// The parts all of one run, sorted by their place in it, each there once,
// the first of them keeping the run's files.
Expected<void> CheckParts(std::vector<Part>& parts) {
  std::vector<std::string> files = std::move(parts.front().header.files);
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Part& a, const Part& b) { return a.header.part < b.header.part; });
  parts.front().header.files = std::move(files);
  return CheckCoverage(parts);
}

// Room for the run's cases; none with --each, whose parts keep their files,
// nor for parts too small to hold the cases they say, which then get no
// slots and fail their check of size.
RunRoom MakeRoom(std::span<const Part> parts, std::size_t threads) {
  const PartHeader& first = parts.front().header;
  std::uint64_t bytes = 0;
  for (const Part& part : parts) bytes += part.size;
  RunRoom room;
  room.placed = !first.each && first.items <= bytes / kShortestCaseLine;
  if (!room.placed) return room;
  room.cases.reserve(first.items);
  room.runs.reserve(first.items);
  // A million cases are otherwise made one page fault after another.
  MakeLargePagesSideBySide(RoomOf(room.cases), threads);
  MakeLargePagesSideBySide(RoomOf(room.runs), threads);
  room.cases.resize(first.items);
  room.runs.resize(first.items);
  return room;
}

// The lines of every part, read side by side, each part's cases into its
// slots of `room`.
Expected<void> ReadBodies(std::span<Part> parts, RunRoom& room, std::size_t threads) {
  std::vector<std::optional<Expected<void>>> read(parts.size());
  RunSideBySide(parts.size(), threads, [&](std::size_t i) {
    const PartHeader& header = parts[i].header;
    CaseSlots slots;
    if (room.placed) {
      const ItemRange range = PartItems(header.items, header.part, header.parts);
      slots = {std::span(room.cases).subspan(range.begin, range.end - range.begin),
               std::span(room.runs).subspan(range.begin, range.end - range.begin)};
    }
    read[i].emplace(ReadPartBody(parts[i], slots));
  });
  for (std::optional<Expected<void>>& done : read) TRY(std::move(*done));
  return {};
}

// The fingerprint of what the parts hold, in order, as the run computed it
// of the case files.
std::string PartsFingerprint(std::span<const Part> parts) {
  if (!parts.front().header.each) {
    Digest digest;
    for (const Part& part : parts) digest.Append(part.content.digest);
    return Fingerprint(parts.front().header.files, digest);
  }
  std::vector<std::string> paths;
  std::vector<FingerprintItem> items;
  for (const Part& part : parts) {
    for (const FileResults& file : part.content.files) {
      paths.push_back(file.file);
      items.push_back(file.error.empty() ? FingerprintItem{file.results.cases, ""} : FingerprintItem{{}, file.error});
    }
  }
  return Fingerprint(paths, items);
}

// The run of the parts: the cases of `room`, or with --each the parts' files
// one after the other.
MergedRun Assemble(std::span<Part> parts, RunRoom room, int minExposed, ResultsShown shown) {
  const PartHeader& first = parts.front().header;
  std::vector<ProbeFindings> found;
  for (const Part& part : parts) found.push_back(part.header.probes);
  const ProbeFindings probes = MergeFindings(found);
  MergedRun merged;
  merged.each = first.each;
  double seconds = 0;
  for (Part& part : parts) {
    seconds += part.header.seconds;
    for (FileResults& file : part.content.files) {
      if (file.error.empty()) {
        file.results =
            Collect(std::move(file.results.cases), std::move(file.results.runs), minExposed, probes);
        file.status = file.results.status;
      }
      merged.files.push_back(std::move(file));
    }
  }
  merged.results = Collect(std::move(room.cases), std::move(room.runs), minExposed, probes, shown);
  merged.results.elapsed = std::chrono::duration<double>(seconds);
  return merged;
}

}  // namespace

}  // namespace locate_score
