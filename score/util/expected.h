// How a function of locate-score that can fail returns: its value, or the
// reason it has none; words by default, an errno where the caller acts on
// which call failed.
#ifndef SCORE_UTIL_EXPECTED_H
#define SCORE_UTIL_EXPECTED_H

#include <concepts>
#include <string>
#include <utility>
#include <variant>

namespace locate_score {

// A reason on its way into an Expected: `return Error("no such part");`.
template <class E>
struct Unexpected {
  E reason;
};

[[nodiscard]] inline Unexpected<std::string> Error(std::string reason) { return {std::move(reason)}; }
[[nodiscard]] inline Unexpected<int> Error(int errorNumber) { return {errorNumber}; }

// A T, or the reason E there is none. Only a T itself converts to one, so a
// string literal returned where an Expected<std::string> is wanted does not
// pass for a value. Reading the side that is not there throws
// std::bad_variant_access.
template <class T, class E = std::string>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
    requires std::constructible_from<E, F>
  Expected(Unexpected<F> error) : held_(std::in_place_index<1>, std::move(error.reason)) {}

  [[nodiscard]] bool has_value() const { return held_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  [[nodiscard]] T& operator*() & { return std::get<0>(held_); }
  [[nodiscard]] const T& operator*() const& { return std::get<0>(held_); }
  [[nodiscard]] T&& operator*() && { return std::get<0>(std::move(held_)); }
  [[nodiscard]] T* operator->() { return &std::get<0>(held_); }
  [[nodiscard]] const T* operator->() const { return &std::get<0>(held_); }

  [[nodiscard]] const E& error() const& { return std::get<1>(held_); }
  [[nodiscard]] E&& error() && { return std::get<1>(std::move(held_)); }

 private:
  std::variant<T, E> held_;
};

// Nothing, or the reason: `return {};` for success.
template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  template <class F>
    requires std::constructible_from<E, F>
  Expected(Unexpected<F> error) : held_(std::in_place_index<1>, std::move(error.reason)) {}

  [[nodiscard]] bool has_value() const { return held_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  [[nodiscard]] const E& error() const& { return std::get<1>(held_); }
  [[nodiscard]] E&& error() && { return std::get<1>(std::move(held_)); }

 private:
  std::variant<std::monostate, E> held_;
};

// The reason of a failed Expected, moved on its way out of a function.
template <class T, class E>
[[nodiscard]] Unexpected<E> ErrorOf(Expected<T, E>&& failed) {
  return {std::move(failed).error()};
}

}  // namespace locate_score

// Passing an error on in one line: `TRY(expr);` returns the error of a failed
// Expected from the function it stands in, and `TRY_ASSIGN(var, expr);` does
// so or moves the value into `var`.
// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define TRY(expr)                                                      \
  do {                                                                 \
    auto tried_ = (expr);                                              \
    if (!tried_) return ::locate_score::ErrorOf(std::move(tried_));    \
  } while (false)

#define TRY_ASSIGN(var, expr)                                          \
  do {                                                                 \
    auto tried_ = (expr);                                              \
    if (!tried_) return ::locate_score::ErrorOf(std::move(tried_));    \
    (var) = *std::move(tried_);                                        \
  } while (false)
// NOLINTEND(cppcoreguidelines-macro-usage)

#endif  // SCORE_UTIL_EXPECTED_H
