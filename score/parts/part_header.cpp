// A part's header line: a JSON object read for the members merge needs only,
// each checked as it is read, the rest skipped unread.
#include "score/parts/part_header.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "score/parts/part_checks.h"
#include "score/reports/json_text.h"
#include "score/scoring/regions.h"

namespace locate_score {

namespace {

// The members of a part's header that merge reads; the rest is skipped unread.
constexpr std::string_view kHeaderPaths[] = {
    "partVersion", "program/name", "program/version", "part", "parts", "items", "fingerprint", "linesFingerprint", "files/*",
    "options/each", "options/program", "options/programDigest", "options/timeoutMs", "seconds", "probeExposes/*",
    "probeNotMade/*",
};
constexpr std::string_view kNotPart = " is not a part of a run: write parts with --shard K/N";

// Reads the members of JSON values, each missing member or wrong type said
// with where it is: "PATH:1: part is not a number".
class Members {
 public:
  Members(const Json& object, const PartPlace& at) : object_(object), at_(at) {}

  [[nodiscard]] PartPlace At(const char* key) const { return {at_, key}; }
  [[nodiscard]] Expected<const Json*> Get(const char* key, bool (Json::*is)() const noexcept, const char* what) const {
    if (!object_.is_object()) return Error(At(key).Shown() + " is missing");
    const auto found = object_.find(key);
    if (found == object_.end()) return Error(At(key).Shown() + " is missing");
    const Json& value = *found;
    if (!(value.*is)()) return Error(At(key).Shown() + " is not " + what);
    return &value;
  }
  [[nodiscard]] Expected<std::string> String(const char* key) const {
    const Json* value = nullptr;
    TRY_ASSIGN(value, Get(key, &Json::is_string, "a string"));
    return value->get<std::string>();
  }
  [[nodiscard]] bool IsNull(const char* key) const {
    return object_.is_object() && object_.contains(key) && object_[key].is_null();
  }
  [[nodiscard]] Expected<PartNumber> Number(const char* key) const {
    const Json* value = nullptr;
    TRY_ASSIGN(value, Get(key, &Json::is_number, "a number"));
    return NumberIn(*value);
  }
  // The member `key`, a whole number from `low` to `high`.
  [[nodiscard]] Expected<std::uint64_t> Whole(const char* key, std::uint64_t low, std::uint64_t high) const {
    PartNumber number;
    TRY_ASSIGN(number, Number(key));
    return WholeIn(number, low, high, At(key));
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

Expected<Json> HeaderJson(std::string_view line, int fd, const std::string& shown);
std::string NotPartWords(int fd, const std::string& shown, std::string_view firstLine);
Expected<void> CheckWriterOf(const Json& json, const Members& top, const std::string& shown);
Expected<void> ReadCounts(const Members& top, PartHeader& header);
Expected<void> ReadFiles(const Members& top, PartHeader& header);
Expected<void> ReadProbes(const Members& top, PartHeader& header);
// The masks of member `key`, one a probe.
Expected<std::vector<ExposureMask>> ProbeMasks(const Members& top, const char* key);
Expected<void> ReadOptions(const Members& options, PartHeader& header);

}  // namespace

Expected<PartHeader> ReadHeader(std::string_view line, int fd, const std::string& shown) {
  Json json;
  TRY_ASSIGN(json, HeaderJson(line, fd, shown));
  const std::string root = shown + ":1: ";
  const PartPlace rootPlace(root);
  const Members top(json, rootPlace);
  TRY(CheckWriterOf(json, top, shown));
  PartHeader header;
  TRY_ASSIGN(header.version, top.Whole("partVersion", kPartVersion, kPassedOverVersion));
  TRY(ReadCounts(top, header));
  TRY(ReadFiles(top, header));
  TRY(ReadProbes(top, header));
  const Json options = json.value("options", Json());
  TRY(ReadOptions(Members(options, PartPlace(rootPlace, "options")), header));
  return header;
}

namespace {

// The members of the header line that merge reads; or why the file is no part.
Expected<Json> HeaderJson(std::string_view line, int fd, const std::string& shown) {
  if (!line.starts_with("{\"")) return Error(NotPartWords(fd, shown, line));
  Expected<Json, JsonReadError> json = ReadSelectedJson(line, kHeaderPaths, kHeaderLimits);
  if (!json) {
    if (json.error().notJson) return Error(shown + std::string(kNotPart));
    return Error(shown + "'s header " + json.error().what);
  }
  if (!json->is_object() || !json->contains("partVersion")) return Error(NotPartWords(fd, shown, line));
  return *std::move(json);
}

// Why the file on `fd`, whose first line is `firstLine`, is not a part: a
// JSON report, a part of the JSON form of earlier versions, or anything else.
std::string NotPartWords(int fd, const std::string& shown, std::string_view firstLine) {
  if (firstLine != "{" || lseek(fd, 0, SEEK_SET) != 0) return shown + std::string(kNotPart);
  constexpr std::string_view kShard[] = {"shard/part"};
  const Expected<Json, JsonReadError> report = ReadSelectedJson(fd, kShard);
  if (!report || !report->is_object()) return shown + std::string(kNotPart);
  if (report->contains("shard")) {
    return shown + " is a part in the JSON form of an earlier locate-score: write the parts again with this one";
  }
  return shown + " is a JSON report, not a part of a run: write parts with --shard K/N";
}

// Nothing when the part was written by this build in this form, read before
// anything else so that a part of another build is said to be one.
Expected<void> CheckWriterOf(const Json& json, const Members& top, const std::string& shown) {
  const Json programValue = json.value("program", Json());
  const PartPlace programPlace(top.At("program"));
  const Members program(programValue, programPlace);
  const Expected<std::string> name = program.String("name");
  const Expected<std::string> version = program.String("version");
  PartNumber partVersion;
  TRY_ASSIGN(partVersion, top.Number("partVersion"));
  return CheckWriter(shown, name && version ? *name + " " + *version : "another program", partVersion);
}

// The part's place in the run, the run's items and the seconds it took.
Expected<void> ReadCounts(const Members& top, PartHeader& header) {
  std::uint64_t parts = 0;
  std::uint64_t part = 0;
  TRY_ASSIGN(parts, top.Whole("parts", 1, kMaxParts));
  TRY_ASSIGN(part, top.Whole("part", 1, parts));
  TRY_ASSIGN(header.items, top.Whole("items", 0, kMaxItems));
  header.parts = static_cast<unsigned>(parts);
  header.part = static_cast<unsigned>(part);
  PartNumber seconds;
  TRY_ASSIGN(seconds, top.Number("seconds"));
  TRY_ASSIGN(header.seconds, SecondsIn(seconds, top.At("seconds")));
  TRY_ASSIGN(header.fingerprint, top.String("fingerprint"));
  TRY_ASSIGN(header.linesFingerprint, top.String("linesFingerprint"));
  return {};
}

// The case files of the run, as given on its command line.
Expected<void> ReadFiles(const Members& top, PartHeader& header) {
  const Json* files = nullptr;
  TRY_ASSIGN(files, top.Get("files", &Json::is_array, "an array"));
  const PartPlace filesPlace(top.At("files"));
  for (std::size_t i = 0; i < files->size(); ++i) {
    const PartPlace at(filesPlace, i);
    const Json& value = (*files)[i];
    if (!value.is_string()) return Error(at.Shown() + " is not a string");
    std::string& file = header.files.emplace_back();
    TRY_ASSIGN(file, Unescaped(value.get_ref<const std::string&>(), at));
  }
  return {};
}

// What each probe exposed and left unknown for runs not made, masks of the
// faulty implementations, as many of one as of the other.
Expected<void> ReadProbes(const Members& top, PartHeader& header) {
  TRY_ASSIGN(header.probes.exposes, ProbeMasks(top, "probeExposes"));
  TRY_ASSIGN(header.probes.notMade, ProbeMasks(top, "probeNotMade"));
  if (header.probes.notMade.size() == header.probes.exposes.size()) return {};
  return Error(top.At("probeNotMade").Shown() + " holds " + std::to_string(header.probes.notMade.size()) +
               " probes, but probeExposes " + std::to_string(header.probes.exposes.size()));
}

Expected<std::vector<ExposureMask>> ProbeMasks(const Members& top, const char* key) {
  const Json* probes = nullptr;
  TRY_ASSIGN(probes, top.Get(key, &Json::is_array, "an array"));
  const PartPlace probesPlace(top.At(key));
  if (!probes->empty() && probes->size() != Probes().size()) {
    return Error(probesPlace.Shown() + " holds " + std::to_string(probes->size()) +
                 (probes->size() == 1 ? " probe" : " probes") + ", not the " +
                 std::to_string(Probes().size()) + " of a run");
  }
  std::vector<ExposureMask> masks;
  masks.reserve(probes->size());
  for (std::size_t i = 0; i < probes->size(); ++i) {
    const PartPlace at(probesPlace, i);
    const Json& value = (*probes)[i];
    if (!value.is_number()) return Error(at.Shown() + " is not a number");
    std::uint64_t mask = 0;
    TRY_ASSIGN(mask, WholeIn(Members::NumberIn(value), 0, kEveryFaulty, at));
    masks.push_back(static_cast<ExposureMask>(mask));
  }
  return masks;
}

// The options that shape the run's results: --each, and --program with its
// time limit, given together or not at all, and the digest of its file.
Expected<void> ReadOptions(const Members& options, PartHeader& header) {
  const Json* each = nullptr;
  TRY_ASSIGN(each, options.Get("each", &Json::is_boolean, "true or false"));
  header.each = each->get<bool>();
  if (!options.IsNull("program")) {
    const Expected<std::string> program = options.String("program");
    if (!program) return Error(program.error() + " nor null");
    std::string bytes;
    TRY_ASSIGN(bytes, Unescaped(*program, options.At("program")));
    header.program = std::move(bytes);
  }
  std::optional<PartNumber> number;
  if (!options.IsNull("timeoutMs")) {
    const Expected<PartNumber> given = options.Number("timeoutMs");
    if (!given) return Error(given.error() + " nor null");
    number = *given;
  }
  if (header.program.has_value() != number.has_value()) {
    return Error(options.At("timeoutMs").Shown() + " is " +
                 (header.program ? "missing from a --program run" : "given without a --program") +
                 ": write the parts again");
  }
  if (!number) return {};
  std::uint64_t timeout = 0;
  TRY_ASSIGN(timeout, WholeIn(*number, 1, static_cast<std::uint64_t>(kMaxTimeoutMs), options.At("timeoutMs")));
  header.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(timeout));
  TRY_ASSIGN(header.programDigest, options.String("programDigest"));
  return {};
}

}  // namespace

}  // namespace locate_score
