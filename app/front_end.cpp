// Argument forms, number parsing and the one exception guard of locate-point.
#include "app/front_end.h"

#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "locator/locator.h"

namespace locate_point {

namespace {

std::int32_t ParseImpl(const char* number);
std::string ClassName(const std::type_info& type);

}  // namespace

int RunLocatePoint(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  bool trace = false;
  try {
    std::int32_t impl = 0;
    const bool selects = args.size() >= 2 && args.size() <= 3 &&
                         std::string_view(args[1]) == "test-case" &&
                         (args.size() == 2 || std::string_view(args[2]) == "--is-trace");
    if (selects) {
      impl = ParseImpl(args[0]);
      trace = args.size() == 3;  // only once the number has parsed
      if (impl < 0 || impl >= ImplCount) throw std::runtime_error("Invalid impl");
    }
    LocatePoint(impl, in, out);
    return 0;
  } catch (const std::exception& e) {
    if (trace) {
      err << "exception: '" << e.what() << "' of type " << ClassName(typeid(e)) << '\n'
          << std::flush;
    }
    out << "ERROR\n";
    return 1;
  } catch (...) {
    out << "ERROR\n";
    return 1;
  }
}

namespace {

// Base-10 string-to-int conversion: leading white space and a sign are taken,
// parsing stops at the first non-digit; no digits or a value beyond 32 bits
// raises std::invalid_argument or std::out_of_range.
std::int32_t ParseImpl(const char* number) { return std::stoi(number); }

// "class " and the readable name of a class, e.g. "class std::runtime_error".
std::string ClassName(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return std::string("class ") + (status == 0 && readable ? readable.get() : type.name());
}

}  // namespace

}  // namespace locate_point
