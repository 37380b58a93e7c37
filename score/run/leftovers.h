// What the runs leave behind: processes that left the run's process group or
// session, adopted by this process once their parents are gone, and ended.
#ifndef SCORE_RUN_LEFTOVERS_H
#define SCORE_RUN_LEFTOVERS_H

#include "score/util/expected.h"

namespace locate_score {

// While it lives, this process is the subreaper of its descendants: an
// orphan among them becomes its child, not init's or an outer subreaper's.
// When it goes, what it adopted is ended and the setting is put back.
class Adopter {
 public:
  Adopter();
  ~Adopter();
  Adopter(const Adopter&) = delete;
  Adopter& operator=(const Adopter&) = delete;
  Adopter(Adopter&&) = delete;
  Adopter& operator=(Adopter&&) = delete;

  // Nothing once this process adopts orphans, else prctl's errno.
  [[nodiscard]] const Expected<void, int>& Ready() const { return ready_; }

 private:
  int wasSubreaper_ = 0;
  Expected<void, int> ready_;
};

// Kills and reaps every child of this process, and what they leave in turn;
// for a process whose children are all leftovers, its own runs reaped. One
// call asks whether there are any; only then is /proc searched. A live child
// that cannot be found there (no /proc) is left.
void EndLeftovers();

}  // namespace locate_score

#endif  // SCORE_RUN_LEFTOVERS_H
