// Merge: every part's header read and the parts checked against each other
// first, then their lines read side by side into one run.
#include "score/parts/merge.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "score/parts/fingerprint.h"
#include "score/parts/part_checks.h"
#include "score/parts/part_reader.h"
#include "score/scoring/scoring.h"
#include "score/util/large_pages.h"
#include "score/util/side_by_side.h"

namespace locate_score {

namespace {

// The room of the whole run's cases, made before the parts are read so that
// each part reads its cases straight into its own slots.
struct RunRoom {
  std::vector<TestCase> cases;
  std::vector<CaseRuns> runs;
  bool placed = false;  // whether the run's cases have room here
};

Expected<std::vector<Part>> ReadHeads(std::span<const std::string> paths, std::size_t threads);
Expected<void> CheckParts(std::vector<Part>& parts);
RunRoom MakeRoom(std::span<const Part> parts, std::size_t threads);
Expected<void> ReadBodies(std::span<Part> parts, RunRoom& room, std::size_t threads);
std::string PartsFingerprint(std::span<const Part> parts);
MergedRun Assemble(std::span<Part> parts, RunRoom room, int minExposed);

}  // namespace

Expected<MergedRun> MergeParts(std::span<const std::string> paths, int minExposed) {
  const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(paths.size(), Cores()));
  std::vector<Part> parts;
  TRY_ASSIGN(parts, ReadHeads(paths, threads));
  TRY(CheckParts(parts));
  RunRoom room = MakeRoom(parts, threads);
  TRY(ReadBodies(parts, room, threads));
  for (const Part& part : parts) TRY(CheckSize(part));
  if (!parts.front().header.each && !room.placed) return Error("the parts changed while merge read them");
  TRY(CheckFingerprint(parts.front(), PartsFingerprint(parts)));
  for (const Part& part : parts) TRY(CheckLines(part));
  return Assemble(parts, std::move(room), minExposed);
}

namespace {

// The header of each part at `paths`, read side by side.
Expected<std::vector<Part>> ReadHeads(std::span<const std::string> paths, std::size_t threads) {
  std::vector<std::optional<Expected<Part>>> heads(paths.size());
  RunSideBySide(paths.size(), threads, [&](std::size_t i) { heads[i].emplace(ReadPartHead(paths[i])); });
  std::vector<Part> parts;
  parts.reserve(paths.size());
  for (std::optional<Expected<Part>>& head : heads) {
    TRY_ASSIGN(parts.emplace_back(), std::move(*head));
  }
  return parts;
}

// The parts all of one run, sorted by their place in it, each there once.
Expected<void> CheckParts(std::vector<Part>& parts) {
  for (const Part& part : parts) TRY(CheckSameRun(part, parts.front()));
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Part& a, const Part& b) { return a.header.part < b.header.part; });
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
MergedRun Assemble(std::span<Part> parts, RunRoom room, int minExposed) {
  const PartHeader& first = parts.front().header;
  MergedRun merged;
  merged.each = first.each;
  double seconds = 0;
  for (Part& part : parts) {
    seconds += part.header.seconds;
    for (FileResults& file : part.content.files) {
      if (file.error.empty()) {
        file.results =
            Collect(std::move(file.results.cases), std::move(file.results.runs), minExposed, first.probeExposes);
        file.status = file.results.status;
      }
      merged.files.push_back(std::move(file));
    }
  }
  merged.results = Collect(std::move(room.cases), std::move(room.runs), minExposed, first.probeExposes);
  merged.results.elapsed = std::chrono::duration<double>(seconds);
  return merged;
}

}  // namespace

}  // namespace locate_score
