// Whether the program of --program can run at all, found out before any case
// runs: a name without a slash looked up in PATH as a shell would, then one
// probe run.
#ifndef SCORE_RUN_PROGRAM_CHECK_H
#define SCORE_RUN_PROGRAM_CHECK_H

#include <string>
#include <string_view>

#include "score/run/child.h"
#include "score/util/expected.h"

namespace locate_score {

// The file a program name stands for, or why there is none: `name` itself
// when it holds a slash; else the first regular, executable file of that name
// in the folders of `searchPath` (PATH; an empty folder is the current one, no
// PATH at all "/bin:/usr/bin"). A name met only as a file that may not be run
// gives the reason for that; a name met only in the working folder, a hint to
// write ./NAME.
[[nodiscard]] Expected<std::string> FindProgram(const std::string& name, const char* searchPath);

// Nothing when `command` starts as implementation 0 on `input`, however that
// run ends; else why it does not, in words: a folder, a file that is neither a
// program nor a script starting with #!, a script whose interpreter is
// missing, or the start's error. A start that fails for a passing want (see
// WorthRetrying) is tried again, and still failing is no reason: the runs
// will try again. A stop signal meanwhile ends this process as the signal
// says.
[[nodiscard]] Expected<void> CheckRunnable(const ChildCommand& command, std::string_view input);

// A digest of the bytes of the program file at `path`, in hexadecimal, that
// tells one build of a program from another; empty for a file that may be
// run but not read.
[[nodiscard]] std::string ProgramDigest(const std::string& path);

}  // namespace locate_score

#endif  // SCORE_RUN_PROGRAM_CHECK_H
