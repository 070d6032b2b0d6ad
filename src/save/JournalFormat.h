#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a journal's records lie in its file, so that a file cut at any byte, or holding anything
// at all after its last record, is read to its last whole record and no further:
//
//   the preamble: MAGIC (8 bytes), then a number of the file's own (8 bytes), chosen when it
//   was made;
//   then each record: its length (4 bytes), its bytes, and a check (8 bytes) of the length and
//   the bytes that goes on from the check before it (from the preamble's, for the first).
//
// Numbers are written least significant byte first. A record whose check fails, or that the
// file cuts short, ends the journal there; since each check goes on from the one before, a
// record copied in from another journal, or left over from an older one, fails it too.
class JournalFormat {
 public:
  static constexpr std::string_view MAGIC = "CITY-J1\n";
  static constexpr std::size_t PREAMBLE_SIZE = MAGIC.size() + 8;
  // The bytes of a record around its own: its length before, its check after.
  static constexpr std::size_t FRAME_SIZE = 4 + 8;
  // The longest record a journal holds: far more than the text of the largest city.
  static constexpr std::size_t MAX_RECORD_SIZE = std::size_t{1} << 30;

  // Writes a journal's bytes: the preamble, then a record at a time.
  class Encoder {
   public:
    // The number of the file's own; a new one for each file.
    explicit Encoder(std::uint64_t salt);
    const std::string& preamble() const { return preamble_; }
    // The record's bytes as they follow the ones before. Appends them to `out`.
    void frame(std::string_view record, std::string& out);

   private:
    std::string preamble_;
    std::uint64_t check_;
  };

  // Reads a journal's records, each once it is known to be whole.
  class Decoder {
   public:
    enum class End {
      NONE,       // not yet at the end
      WHOLE,      // every byte read, in whole records
      CUT,        // the last record is cut short
      DAMAGED,    // a record's check fails: bytes after the last whole record
      NO_JOURNAL  // the file does not begin as a journal does
    };
    explicit Decoder(std::string_view bytes);
    // The next record's bytes, or nothing at the end (end() tells which).
    std::optional<std::string_view> next();
    End end() const { return end_; }
    // Where the last whole record ends: a journal cut there holds all of them.
    std::size_t whole_size() const { return whole_; }

   private:
    std::string_view bytes_;
    std::size_t whole_ = 0;
    std::uint64_t check_ = 0;
    End end_ = End::NONE;
  };

  // A new number for a file's own, unlike those of the files made before it.
  static std::uint64_t new_salt();
};
