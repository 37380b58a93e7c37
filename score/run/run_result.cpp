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
  if (mark < 'a' || mark >= static_cast<char>('a' + locate_point::kPositions.size())) return std::nullopt;
  return static_cast<Position>(mark - 'a');
}

CaseRuns::CaseRuns(const CaseRuns& other)
    : runs_(other.runs_),
      others_(other.others_ ? std::make_unique<std::vector<Other>>(*other.others_) : nullptr) {}

CaseRuns& CaseRuns::operator=(const CaseRuns& other) {
  if (this != &other) *this = CaseRuns(other);
  return *this;
}

RunResult CaseRuns::operator[](std::size_t impl) const {
  const Kept& kept = runs_.at(impl);
  RunResult run{{}, kept.End(), kept.code, 0};
  if (kept.Answer() < locate_point::kPositions.size()) {
    run.output = PositionWord(static_cast<Position>(kept.Answer()));
  } else if (const Other* other = kept.Answer() == kOther ? OtherOf(impl) : nullptr) {
    run.output = other->output;
    run.droppedBytes = other->droppedBytes;
  }
  return run;
}

char CaseRuns::Mark(std::size_t impl) const {
  const Kept& kept = runs_.at(impl);
  if (kept.End() != RunEnd::Exited || kept.code != 0 || kept.Answer() == kOther) return kSpelledOut;
  if (kept.Answer() == kNoOutput) return kNoOutputMark;
  return static_cast<char>('a' + kept.Answer());
}

void CaseRuns::Set(std::size_t impl, RunResult run) {
  if (others_) std::erase_if(*others_, [impl](const Other& other) { return other.impl == impl; });
  const std::uint8_t answer = run.output.empty() && run.droppedBytes == 0 ? kNoOutput
                              : run.droppedBytes == 0                     ? WordCode(run.output, kOther)
                                                                          : kOther;
  runs_.at(impl) = Kept::Of(answer, run.end, run.code);
  if (answer != kOther) return;
  if (!others_) others_ = std::make_unique<std::vector<Other>>();
  others_->push_back({impl, std::move(run.output), run.droppedBytes});
}

void CaseRuns::SetPosition(std::size_t impl, std::optional<Position> position) {
  runs_.at(impl) =
      Kept::Of(position ? static_cast<std::uint8_t>(*position) : kNoOutput, RunEnd::Exited, 0);
}

void CaseRuns::Fill(const RunResult& run) {
  for (std::size_t impl = 0; impl < ImplCount; ++impl) Set(impl, run);
}

std::uint16_t CaseRuns::AnsweredMask(std::string_view answer) const {
  const std::uint8_t code = answer.empty() ? kNoOutput : WordCode(answer, kOther);
  std::uint16_t mask = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    const Kept& kept = runs_[impl];
    const bool answered =
        code != kOther && kept.Answer() == code && kept.code == 0 && kept.End() == RunEnd::Exited;
    mask = static_cast<std::uint16_t>(mask | (answered ? 1U << impl : 0U));
  }
  return mask;
}

std::uint16_t CaseRuns::EndedMask(RunEnd end) const {
  std::uint16_t mask = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    mask = static_cast<std::uint16_t>(mask | (runs_[impl].End() == end ? 1U << impl : 0U));
  }
  return mask;
}

std::uint16_t CaseRuns::MarkedMask() const {
  // Exited is 0: the state of a run that exited with a mark is its answer.
  static_assert(Kept::Of(kNoOutput, RunEnd::Exited, 0).state == kNoOutput);
  std::uint16_t mask = 0;
  for (std::size_t impl = 0; impl < ImplCount; ++impl) {
    const Kept& kept = runs_[impl];
    mask = static_cast<std::uint16_t>(mask | ((kept.state <= kNoOutput && kept.code == 0 ? 1U : 0U) << impl));
  }
  return mask;
}

const CaseRuns::Other* CaseRuns::OtherOf(std::size_t impl) const {
  if (!others_) return nullptr;
  const auto found = std::find_if(others_->begin(), others_->end(),
                                  [impl](const Other& other) { return other.impl == impl; });
  return found == others_->end() ? nullptr : &*found;
}

}  // namespace locate_score
