# Writes OUT, the source of ViewerBundle(): the bytes of the report viewer's
# script BUNDLE, or none when BUNDLE is absent (npm ci not run in score/viewer/).
# OUT is rewritten only when the bundle changed, so a build without a change
# compiles nothing again.
if(EXISTS "${BUNDLE}")
  file(SHA256 "${BUNDLE}" hash)
else()
  set(hash "none")
endif()
set(stamp "// viewer bundle: ${hash}")
if(EXISTS "${OUT}")
  file(STRINGS "${OUT}" first LIMIT_COUNT 1)
  if(first STREQUAL stamp)
    return()
  endif()
endif()

if(hash STREQUAL "none")
  set(bytes "")
  set(body "std::span<const unsigned char> ViewerBundle() { return {}; }")
else()
  file(READ "${BUNDLE}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(bytes "namespace {\nconstexpr unsigned char kBundle[] = {\n${bytes}\n};\n}  // namespace\n\n")
  set(body "std::span<const unsigned char> ViewerBundle() { return kBundle; }")
endif()
file(WRITE "${OUT}.new" "${stamp}
// The report viewer's script for --format html, from ${BUNDLE}.
#include \"score/reports/viewer_bundle.h\"

namespace locate_score {

${bytes}${body}

}  // namespace locate_score
")
file(RENAME "${OUT}.new" "${OUT}")
