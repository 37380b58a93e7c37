// The exit status of files scored one by one.
#include "score/scoring/each.h"

#include <algorithm>
#include <iterator>

namespace locate_score {

namespace {

// Exit statuses from the best to the worst: as in one run, an incomplete
// score (4) outweighs a weak (2) or wrong (3) one, and a file that could not
// be scored (1) outweighs all.
constexpr int kStatusOrder[] = {0, 2, 3, 4, 1};

int Rank(int status) {
  return static_cast<int>(std::find(std::begin(kStatusOrder), std::end(kStatusOrder), status) -
                          std::begin(kStatusOrder));
}

}  // namespace

int WorstStatus(std::span<const FileResults> files) {
  int worst = 0;
  for (const FileResults& file : files) {
    if (Rank(file.status) > Rank(worst)) worst = file.status;
  }
  return worst;
}

}  // namespace locate_score
