#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "AppendFile.h"
#include "JournalFormat.h"
#include "JournalRecord.h"
#include "Result.h"
#include "StateFolder.h"

// A journal being written: a file of the state folder that only grows, a record at a time. Each
// record is handed to the kernel as it comes, so that a game killed at any moment loses no
// record it wrote; sync() makes them durable.
//
// A record that cannot be written leaves the journal as it was before it, and the journal is
// then given up: every later record fails with the first reason, since a journal that misses an
// action can no longer replay the ones after it.
class JournalWriter {
 public:
  // Makes the journal `name` in the folder, its preamble written; fails where the name is taken.
  static Result<JournalWriter> create(const StateFolder& folder, const std::string& name);

  JournalWriter(JournalWriter&&) = default;
  JournalWriter& operator=(JournalWriter&&) = default;

  Result<void> append(const JournalRecord::Any& record);
  // A record already encoded (JournalRecord::encode).
  Result<void> append_encoded(std::string_view record);
  Result<void> sync();
  bool has_unsynced() const { return file_.has_unsynced(); }
  bool is_broken() const { return broken_.has_value(); }
  // Gives the journal up for that reason: what it holds stays, and nothing more is written.
  void give_up(const Failure& failure) { (void)fail(failure); }

  const std::string& name() const { return name_; }
  // After the folder gave the file another name.
  void renamed(std::string name) { name_ = std::move(name); }

 private:
  JournalWriter(AppendFile file, JournalFormat::Encoder encoder, std::string name)
      : file_(std::move(file)), encoder_(std::move(encoder)), name_(std::move(name)) {}
  Failure fail(const Failure& failure);

  AppendFile file_;
  JournalFormat::Encoder encoder_;
  std::string name_;
  // The bytes of the record being written, kept to spare an allocation for each.
  std::string frame_;
  std::optional<Failure> broken_;
};
