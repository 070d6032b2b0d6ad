#pragma once

#include <optional>
#include <string>
#include <utility>

// What an action that can fail gives back: its value, or why there is none.

// Why something could not be done, in a few words that follow a message such as
// "Cannot save to NAME: ", and, when the system refused it, the system's error number, so that
// code can tell one cause from another (a name taken, EEXIST) without reading the words.
struct Failure {
  std::string reason;
  // errno's value when the cause is the system's; 0 for a refusal of the game's own.
  int error_number = 0;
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
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }

  // The reason; empty when ok().
  const std::string& error() const { return failure_.reason; }
  // The whole failure, to be passed on as it is; empty when ok().
  const Failure& failure() const { return failure_; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

// Something done, or the reason it could not be.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), failure_(std::move(failure)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  // The reason; empty when ok().
  const std::string& error() const { return failure_.reason; }
  // The whole failure, to be passed on as it is; empty when ok().
  const Failure& failure() const { return failure_; }

 private:
  bool failed_ = false;
  Failure failure_;
};
