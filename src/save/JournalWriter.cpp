/*
 * Appends encoded records to a journal file and stops for good at the first failure. The encoder's
 * running check and the file must advance together, so append, append_encoded and sync all report
 * through fail, which keeps the first reason.
 */
#include "JournalWriter.h"

#include <new>
#include <utility>

Result<JournalWriter> JournalWriter::create(const StateFolder& folder, const std::string& name) {
  Result<AppendFile> created = folder.create(name);
  if (!created) {
    return created.failure();
  }
  JournalFormat::Encoder encoder(JournalFormat::new_salt());
  if (Result<void> written = created.value().append(encoder.preamble()); !written) {
    // The file already exists here; closing and removing it frees the name.
    created.value().close();
    (void)folder.remove(name);
    return written.failure();
  }
  return JournalWriter(std::move(created).value(), std::move(encoder), name);
}

Result<void> JournalWriter::append(const JournalRecord::Any& record) {
  if (broken_) {
    return *broken_;
  }
  try {
    return append_encoded(JournalRecord::encode(record));
  } catch (const std::bad_alloc&) {
    return fail(Failure{"not enough memory"});
  }
}

Result<void> JournalWriter::append_encoded(std::string_view record) {
  if (broken_) {
    return *broken_;
  }
  try {
    frame_.clear();
    encoder_.frame(record, frame_);
  } catch (const std::bad_alloc&) {
    return fail(Failure{"not enough memory"});
  }
  // The encoder has already counted this record, so after a failed write no later frame would
  // check.
  if (Result<void> written = file_.append(frame_); !written) {
    return fail(written.failure());
  }
  return {};
}

Result<void> JournalWriter::sync() {
  // Tried even on a journal given up, for the records it already holds.
  if (Result<void> synced = file_.sync(); !synced) {
    return fail(synced.failure());
  }
  return broken_ ? Result<void>(*broken_) : Result<void>();
}

Failure JournalWriter::fail(const Failure& failure) {
  if (!broken_) {
    broken_ = failure;
  }
  return *broken_;
}
