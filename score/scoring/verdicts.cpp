// The verdicts in words, for messages and test failures.
#include "score/scoring/verdicts.h"

#include <ostream>

namespace locate_score {

// Writes verdicts and exit statuses as lower-case words. A value outside the enumeration falls
// through its switch, and a verdict is then written as its number after a short label.
std::ostream& operator<<(std::ostream& out, CaseVerdict verdict) {
  switch (verdict) {
    case CaseVerdict::Valid: return out << "valid";
    case CaseVerdict::Wrong: return out << "wrong";
    case CaseVerdict::Unscored: return out << "unscored";
  }
  return out << "case verdict " << static_cast<int>(verdict);
}

std::ostream& operator<<(std::ostream& out, ImplVerdict verdict) {
  switch (verdict) {
    case ImplVerdict::Exposed: return out << "exposed";
    case ImplVerdict::Undecided: return out << "undecided";
    case ImplVerdict::Survives: return out << "survives";
    case ImplVerdict::Tolerated: return out << "tolerated";
  }
  return out << "implementation verdict " << static_cast<int>(verdict);
}

// The cases break instead of returning, so that all of them reach the line that adds the exit code
// in brackets.
std::ostream& operator<<(std::ostream& out, ExitStatus status) {
  switch (status) {
    case ExitStatus::Success: out << "success"; break;
    case ExitStatus::Error: out << "error"; break;
    case ExitStatus::TooFewExposed: out << "too few exposed"; break;
    case ExitStatus::WrongCase: out << "wrong case"; break;
    case ExitStatus::Incomplete: out << "incomplete"; break;
    case ExitStatus::NotScored: out << "not scored"; break;
  }
  // A status with no name above gets only this part, so its code still shows.
  return out << " (" << ExitCode(status) << ')';
}

}  // namespace locate_score
