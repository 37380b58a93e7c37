// Bytes as hexadecimal digits: the escapes of case files and reports in upper
// case, the raw strings and fingerprints of part files in lower case.
#ifndef SCORE_UTIL_HEX_H
#define SCORE_UTIL_HEX_H

#include <optional>
#include <string>
#include <string_view>

namespace locate_score {

enum class HexLetters { Lower, Upper };

// Two digits a byte, the high one first: "0a" or "0A" for "\n".
[[nodiscard]] std::string Hex(std::string_view bytes, HexLetters letters);

// The escape of one byte, a backslash, an x and its two digits: "\x0A" or
// "\x0a" for "\n".
[[nodiscard]] std::string HexEscape(char byte, HexLetters letters);

// The value of a hexadecimal digit, 0 to 15, its letter in either case;
// nothing for any other character.
[[nodiscard]] std::optional<int> HexDigit(char c);

}  // namespace locate_score

#endif  // SCORE_UTIL_HEX_H
