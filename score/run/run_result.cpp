// Keeping the runs of a case in a few bytes each.
#include "score/run/run_result.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace locate_score {

namespace {

// Each position stands at its own value in the locator's list, so that its
// place there is the byte a run keeps for it.
constexpr bool InEnumerationOrder() {
  for (std::size_t i = 0; i < locate_point::kPositions.size(); ++i) {
    if (static_cast<std::size_t>(locate_point::kPositions[i]) != i) return false;
  }
  // The list must also reach Error, or a position past its end would share its byte with
  // kNoOutput.
  return static_cast<std::size_t>(Position::Error) + 1 == locate_point::kPositions.size();
}
static_assert(InEnumerationOrder());

// The Position whose word `output` is, as its byte, or `none`.
std::uint8_t WordCode(std::string_view output, std::uint8_t none) {
  for (const Position position : locate_point::kPositions) {
    if (PositionWord(position) == output) return static_cast<std::uint8_t>(position);
  }
  return none;
}

}  // namespace

std::optional<Position> MarkedPosition(char mark) {
  // In ASCII '-' and '*' lie below 'a', so the first test turns both away.
  if (mark < 'a' || mark >= static_cast<char>('a' + locate_point::kPositions.size())) return std::nullopt;
  return static_cast<Position>(mark - 'a');
}

// The runs kept whole are owned through a unique_ptr, so a copy needs a vector of its own.
CaseRuns::CaseRuns(const CaseRuns& other)
    : answers_(other.answers_),
      others_(other.others_ ? std::make_unique<std::vector<Other>>(*other.others_) : nullptr) {}

CaseRuns& CaseRuns::operator=(const CaseRuns& other) {
  // The temporary is moved in, so a copy that throws leaves this object as it was.
  if (this != &other) *this = CaseRuns(other);
  return *this;
}

RunResult CaseRuns::operator[](std::size_t impl) const {
  const std::uint8_t answer = answers_.at(impl);
  if (answer < locate_point::kPositions.size()) return {std::string(PositionWord(static_cast<Position>(answer))), RunEnd::Exited, 0, 0};
  const Other* other = answer == kOther ? OtherOf(impl) : nullptr;
  // A default RunResult is just what kNoOutput stands for: exited, status 0, nothing written.
  if (other == nullptr) return {};
  return {other->output, other->end, other->code, other->droppedBytes};
}

char CaseRuns::Mark(std::size_t impl) const {
  const std::uint8_t answer = answers_.at(impl);
  if (answer == kOther) return kSpelledOut;
  if (answer == kNoOutput) return kNoOutputMark;
  return static_cast<char>('a' + answer);
}

void CaseRuns::Set(std::size_t impl, RunResult run) {
  // A run kept earlier for `impl` has to go first, or OtherOf would go on finding it instead of
  // the new one.
  DropOther(impl);
  // With bytes dropped, `output` is only the start of what was written, so even a position word
  // there is not the whole answer.
  const bool clean = run.end == RunEnd::Exited && static_cast<std::uint8_t>(run.code) == 0 && run.droppedBytes == 0;
  const std::uint8_t answer = !clean ? kOther : run.output.empty() ? kNoOutput : WordCode(run.output, kOther);
  answers_.at(impl) = answer;
  if (answer != kOther) return;
  if (!others_) others_ = std::make_unique<std::vector<Other>>();
  others_->push_back({impl, std::move(run.output), run.droppedBytes, run.end, static_cast<std::uint8_t>(run.code)});
}

void CaseRuns::SetPosition(std::size_t impl, std::optional<Position> position) {
  DropOther(impl);
  // The position's value serves as its byte, which the static_assert above guarantees.
  answers_.at(impl) = position ? static_cast<std::uint8_t>(*position) : kNoOutput;
}

void CaseRuns::Fill(const RunResult& run) {
  for (std::size_t impl = 0; impl < ImplCount; ++impl) Set(impl, run);
}

std::uint16_t CaseRuns::AnsweredMask(std::string_view answer) const {
  const std::uint8_t code = answer.empty() ? kNoOutput : WordCode(answer, kOther);
  std::uint16_t mask = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    // kOther says only that a run is kept aside, not what it wrote, so an answer that is no
    // position word matches no run. If implementations 0 and 3 gave the answer, the mask is 1 + 8
    // = 9.
    const bool answered = code != kOther && answers_[impl] == code;
    mask = static_cast<std::uint16_t>(mask | (answered ? 1U << impl : 0U));
  }
  return mask;
}

std::uint16_t CaseRuns::EndedMask(RunEnd end) const {
  std::uint16_t mask = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    // Runs held as a byte count as Exited, and so do those kept whole with a nonzero status, which
    // MarkedMask leaves out.
    mask = static_cast<std::uint16_t>(mask | (EndOf(impl) == end ? 1U << impl : 0U));
  }
  return mask;
}

std::uint16_t CaseRuns::MarkedMask() const {
  std::uint16_t mask = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    mask = static_cast<std::uint16_t>(mask | ((answers_[impl] != kOther ? 1U : 0U) << impl));
  }
  return mask;
}

RunEnd CaseRuns::EndOf(std::size_t impl) const {
  // Looking at the entry in place avoids the copy of the output that operator[] makes.
  const Other* other = answers_.at(impl) == kOther ? OtherOf(impl) : nullptr;
  return other == nullptr ? RunEnd::Exited : other->end;
}

int CaseRuns::CodeOf(std::size_t impl) const {
  const Other* other = answers_.at(impl) == kOther ? OtherOf(impl) : nullptr;
  return other == nullptr ? 0 : other->code;
}

const CaseRuns::Other* CaseRuns::OtherOf(std::size_t impl) const {
  if (!others_) return nullptr;
  // Set drops before it adds, so there is at most one entry for each implementation and their
  // order does not matter. The pointer holds only until the runs are next changed.
  const auto found = std::find_if(others_->begin(), others_->end(),
                                  [impl](const Other& other) { return other.impl == impl; });
  return found == others_->end() ? nullptr : &*found;
}

void CaseRuns::DropOther(std::size_t impl) {
  if (others_) std::erase_if(*others_, [impl](const Other& other) { return other.impl == impl; });
}

}  // namespace locate_score
