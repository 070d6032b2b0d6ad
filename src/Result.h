#pragma once

#include <optional>
#include <string>
#include <utility>

// Why something could not be done, in a few words that follow a message such as
// "Cannot save to NAME: ".
struct Failure {
  std::string reason;
};

// A value, or the reason there is none. Whoever gets one must look at it: a failure that goes
// unread is a failure reported as success.
//
//   Result<std::unique_ptr<City>> loaded = SaveFile::load(name);
//   if (!loaded) { show(loaded.error()); }
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : reason_(std::move(failure.reason)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }

  // The reason; empty when ok().
  const std::string& error() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

// Something done, or the reason it could not be.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  // The reason; empty when ok().
  const std::string& error() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};
