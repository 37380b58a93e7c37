// The report viewer's script that --format html embeds, built into
// locate-score when `npm ci` has run in score/viewer/.
#ifndef SCORE_REPORTS_VIEWER_BUNDLE_H
#define SCORE_REPORTS_VIEWER_BUNDLE_H

#include <span>

namespace locate_score {

// The script's bytes; none in a build without the viewer.
[[nodiscard]] std::span<const unsigned char> ViewerBundle();

}  // namespace locate_score

#endif  // SCORE_REPORTS_VIEWER_BUNDLE_H
