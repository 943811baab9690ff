#pragma once
// Value-or-error returns for the storage layer: file and format errors are
// expected at run time, so they travel as values and never as exceptions.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace eng {

// `code` is an errno value for file errors (0 when there is none).
struct Error {
  int code = 0;
  std::string text;
};

// "what: <errno text>", e.g. "cannot open /a/b: No such file or directory".
Error SystemError(int err, std::string what);

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return *Checked(std::get_if<0>(&v_)); }
  const T& value() const& { return *Checked(std::get_if<0>(&v_)); }
  T&& value() && { return std::move(*Checked(std::get_if<0>(&v_))); }
  const E& error() const { return *Checked(std::get_if<1>(&v_)); }

 private:
  // Reading the wrong side is a programming error, not a run-time condition.
  template <class P>
  static P* Checked(P* p) {
    if (!p) std::abort();
    return p;
  }
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const E& error() const {
    if (!error_) std::abort();
    return *error_;
  }

 private:
  std::optional<E> error_;
};

using Status = Result<void>;

}  // namespace eng
