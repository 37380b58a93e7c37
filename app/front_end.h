// The command line of locate-point: chooses the implementation and the trace
// switch, runs the locator once, and turns every failure into "ERROR\n".
#ifndef APP_FRONT_END_H
#define APP_FRONT_END_H

#include <iosfwd>
#include <span>

namespace locate_point {

// Runs locate-point with `args` (the arguments after the program's name) over
// the three streams and returns the exit status: 0 once the locator has run,
// whatever it wrote; 1 after "ERROR\n" for an unparsable or out-of-range
// number, with the trace line on `err` when the third argument is
// "--is-trace" and the number parsed.
int RunLocatePoint(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace locate_point

#endif  // APP_FRONT_END_H
