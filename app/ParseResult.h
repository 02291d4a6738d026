#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace po {

// Why text from outside the program (a command line, an input script) was refused: one line,
// ready to print, that says where and what was wrong.
struct ParseError {
  std::string message;
};

// A parsed value or the one error that stopped the parse. Built implicitly from either, so a
// parser can `return value;` or `return ParseError{...};`.
template <typename T>
class ParseResult {
 public:
  ParseResult(T value) : value_(std::move(value)) {}
  ParseResult(ParseError error) : error_(std::move(error.message)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    assert(ok());
    return *value_;
  }
  T& value() & {
    assert(ok());
    return *value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(*value_);
  }
  const std::string& error() const {
    assert(!ok());
    return error_;
  }

 private:
  // Exactly one of these holds something.
  std::optional<T> value_;
  std::string error_;
};

}  // namespace po
