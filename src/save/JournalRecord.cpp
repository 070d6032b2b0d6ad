/*
 * Converts the record variants to bytes and back. encode picks an encode_one overload, which fills
 * a Writer field by field; decode checks the type byte, then lets decode_fields pull the same
 * fields in the same order from a Reader. Nothing in the bytes names a field, so the order and
 * width of each must agree on both sides. The Reader remembers a missing field, which lets decode
 * judge the whole record once at its end.
 */
#include "JournalRecord.h"

#include <type_traits>

namespace JournalRecord {

namespace {

// Appends fields to a record's bytes.
class Writer {
 public:
  // The type goes first, since decode looks at that byte before it gives the rest to a Reader.
  explicit Writer(Type type) { bytes.push_back(static_cast<char>(type)); }

  template <typename Number>
  void number(Number value) {
    static_assert(std::is_integral_v<Number>);
    using Unsigned = std::make_unsigned_t<Number>;
    // Shifting the unsigned form brings in zero bits whatever the sign: -2 as a 32-bit number is
    // written FE FF FF FF, and the cast back in Reader::number gives -2 again.
    auto bits = static_cast<Unsigned>(value);
    for (std::size_t i = 0; i < sizeof(Number); ++i) {
      bytes.push_back(static_cast<char>(bits & 0xFFu));
      bits = static_cast<Unsigned>(bits >> 8);
    }
  }
  void text(std::string_view value) {
    // The length's four bytes are part of the format, so it is cast to a fixed type instead of
    // being written as wide as size_t.
    number(static_cast<std::uint32_t>(value.size()));
    bytes.append(value);
  }
  void stamp(const FileStamp& value) {
    number(value.device);
    number(value.inode);
    number(value.size);
    number(value.modified_seconds);
    number(value.modified_nanoseconds);
  }
  void file(const FileState& value) {
    text(value.name);
    text(value.real_path);
    stamp(value.stamp);
    number(value.checksum);
  }
  // Takes 16 bytes: turn 4, budget 4, population 8.
  void after(const After& value) {
    number(value.turn);
    number(value.budget);
    number(value.population);
  }

  std::string bytes;
};

// Takes fields from a record's bytes; once anything is missing, every field reads as nothing
// and the record as a whole is refused.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes(bytes) {}

  template <typename Number>
  Number number() {
    static_assert(std::is_integral_v<Number>);
    using Unsigned = std::make_unsigned_t<Number>;
    // The 0 given for a missing number is no sign of failure by itself; short_ is what tells it
    // from a stored 0.
    if (!take(sizeof(Number))) {
      return 0;
    }
    Unsigned bits = 0;
    for (std::size_t i = sizeof(Number); i-- > 0;) {
      bits = static_cast<Unsigned>(bits << 8 | static_cast<unsigned char>(taken[i]));
    }
    return static_cast<Number>(bits);
  }
  std::string text() {
    // Read in a statement of its own because take() replaces `taken`. A length beyond the bytes
    // left marks the record short before any string is made.
    const auto size = number<std::uint32_t>();
    return take(size) ? std::string(taken) : std::string();
  }
  FileStamp stamp() {
    FileStamp value;
    value.device = number<std::uint64_t>();
    value.inode = number<std::uint64_t>();
    value.size = number<std::int64_t>();
    value.modified_seconds = number<std::int64_t>();
    value.modified_nanoseconds = number<std::int64_t>();
    return value;
  }
  FileState file() {
    FileState value;
    value.name = text();
    value.real_path = text();
    value.stamp = stamp();
    value.checksum = number<std::uint64_t>();
    return value;
  }
  After after() {
    After value;
    value.turn = number<std::int32_t>();
    value.budget = number<std::int32_t>();
    value.population = number<std::int64_t>();
    return value;
  }
  // Whether every field was there, and nothing after them.
  bool whole() const { return !short_ && bytes.empty(); }
  bool is_short() const { return short_; }
  std::size_t left() const { return bytes.size(); }

 private:
  // Once one take fails, all later ones fail too, even those that would fit, so fields after a gap
  // are never read from the wrong place. `taken` is a view into the payload and holds only until
  // the next take.
  bool take(std::size_t size) {
    if (short_ || size > bytes.size()) {
      short_ = true;
      taken = {};
      return false;
    }
    taken = bytes.substr(0, size);
    bytes.remove_prefix(size);
    return true;
  }

  std::string_view bytes;
  std::string_view taken;
  bool short_ = false;
};

// The bytes a turn of the chart takes.
constexpr std::size_t CHART_ENTRY_BYTES = 4 + 8 + 8 + 8;

// Each encode_one is the mirror of one case in decode_fields; a field added, moved or widened here
// has to change there too.
std::string encode_one(const Game& record) {
  Writer out(Type::GAME);
  out.number(static_cast<std::int32_t>(record.process.pid));
  out.number(record.process.start_ticks);
  out.text(record.process.boot_id);
  out.number(record.started);
  // A member is not moved out by a plain return, so without std::move the bytes would be copied.
  return std::move(out.bytes);
}
std::string encode_one(const Founded& record) {
  Writer out(Type::FOUNDED);
  out.number(record.grid_size);
  out.after(record.after);
  return std::move(out.bytes);
}
std::string encode_one(const Loaded& record) {
  Writer out(Type::LOADED);
  out.text(record.text);
  out.file(record.file);
  out.number(static_cast<std::uint8_t>(record.at_save ? 1 : 0));
  // The count comes before the turns so that the reader can check it against the bytes left.
  out.number(static_cast<std::uint32_t>(record.chart.size()));
  for (const TurnFigures& turn : record.chart) {
    out.number(static_cast<std::int32_t>(turn.turn));
    // These three go out at the width of their own fields, which has to stay eight bytes to match
    // decode_fields. The budget in After takes only four.
    out.number(turn.population);
    out.number(turn.budget);
    out.number(turn.revenue);
  }
  out.after(record.after);
  return std::move(out.bytes);
}
std::string encode_one(const Built& record) {
  Writer out(Type::BUILT);
  out.number(record.code);
  out.number(static_cast<std::int32_t>(record.at.x));
  out.number(static_cast<std::int32_t>(record.at.y));
  out.after(record.after);
  return std::move(out.bytes);
}
std::string encode_one(const Demolished& record) {
  Writer out(Type::DEMOLISHED);
  out.number(static_cast<std::int32_t>(record.at.x));
  out.number(static_cast<std::int32_t>(record.at.y));
  out.after(record.after);
  return std::move(out.bytes);
}
// Turns, undos and redos carry nothing but the figures after them, so only the type byte tells
// their records apart.
std::string encode_after(Type type, const After& after) {
  Writer out(type);
  out.after(after);
  return std::move(out.bytes);
}
std::string encode_one(const Turned& record) {
  return encode_after(Type::TURNED, record.after);
}
std::string encode_one(const Undone& record) {
  return encode_after(Type::UNDONE, record.after);
}
std::string encode_one(const Redone& record) {
  return encode_after(Type::REDONE, record.after);
}
std::string encode_one(const Saved& record) {
  Writer out(Type::SAVED);
  out.file(record.file);
  return std::move(out.bytes);
}
std::string encode_one(const Rescued& record) {
  Writer out(Type::RESCUED);
  out.file(record.file);
  return std::move(out.bytes);
}

// A record cut short still comes back filled with zeros and empty texts; the caller must ask
// in.whole() before using it. Nothing is returned only for values that no Writer here produces, or
// for a chart that cannot fit.
std::optional<Any> decode_fields(Type type, Reader& in) {
  switch (type) {
    case Type::GAME: {
      Game record;
      record.process.pid = static_cast<pid_t>(in.number<std::int32_t>());
      record.process.start_ticks = in.number<std::uint64_t>();
      record.process.boot_id = in.text();
      record.started = in.number<std::int64_t>();
      return record;
    }
    case Type::FOUNDED: {
      Founded record;
      record.grid_size = in.number<std::int32_t>();
      record.after = in.after();
      return record;
    }
    case Type::LOADED: {
      Loaded record;
      record.text = in.text();
      record.file = in.file();
      const auto at_save = in.number<std::uint8_t>();
      // Only 0 and 1 are ever written, so any other byte means the payload is not one of these
      // records.
      if (at_save > 1) {
        return std::nullopt;
      }
      record.at_save = at_save == 1;
      const auto count = in.number<std::uint32_t>();
      // No more turns than the bytes left can hold: a count is never trusted for memory.
      if (count > in.left() / CHART_ENTRY_BYTES) {
        return std::nullopt;
      }
      // With 100 bytes left, 100 / 28 is 3, so a count of 4 has been refused by now. If the record
      // already ran short, the count reads as 0 and the loop does nothing.
      record.chart.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        TurnFigures turn{};
        turn.turn = in.number<std::int32_t>();
        turn.population = in.number<std::int64_t>();
        turn.budget = in.number<std::int64_t>();
        turn.revenue = in.number<std::int64_t>();
        record.chart.push_back(turn);
      }
      record.after = in.after();
      return record;
    }
    case Type::BUILT: {
      Built record;
      record.code = in.number<std::uint8_t>();
      record.at.x = in.number<std::int32_t>();
      record.at.y = in.number<std::int32_t>();
      record.after = in.after();
      return record;
    }
    case Type::DEMOLISHED: {
      Demolished record;
      record.at.x = in.number<std::int32_t>();
      record.at.y = in.number<std::int32_t>();
      record.after = in.after();
      return record;
    }
    case Type::TURNED:
      return Turned{in.after()};
    case Type::UNDONE:
      return Undone{in.after()};
    case Type::REDONE:
      return Redone{in.after()};
    case Type::SAVED:
      return Saved{in.file()};
    case Type::RESCUED:
      return Rescued{in.file()};
  }
  // decode lets only known types through, so this is reached just for a type added to its range
  // without a case above.
  return std::nullopt;
}

// The sizes are compared first, which keeps the index below within both charts.
bool same_chart(const std::vector<TurnFigures>& a, const std::vector<TurnFigures>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].turn != b[i].turn || a[i].population != b[i].population ||
        a[i].budget != b[i].budget || a[i].revenue != b[i].revenue) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool Loaded::operator==(const Loaded& other) const {
  return text == other.text && file == other.file && at_save == other.at_save &&
         same_chart(chart, other.chart) && after == other.after;
}

bool Built::operator==(const Built& other) const {
  return code == other.code && at.x == other.at.x && at.y == other.at.y && after == other.after;
}

bool Demolished::operator==(const Demolished& other) const {
  return at.x == other.at.x && at.y == other.at.y && after == other.after;
}

// The overload is chosen at compile time for each alternative, so a kind added to Any without its
// encode_one does not build.
std::string encode(const Any& record) {
  return std::visit([](const auto& one) { return encode_one(one); }, record);
}

std::optional<Any> decode(std::string_view payload) {
  if (payload.empty()) {
    return std::nullopt;
  }
  // char may be signed, and a byte of 0x80 or more would then compare as negative.
  const auto type = static_cast<unsigned char>(payload.front());
  // The range leans on GAME being the first type and RESCUED the last, 1 to 10; a type added after
  // RESCUED must become the upper bound.
  if (type < static_cast<unsigned char>(Type::GAME) ||
      type > static_cast<unsigned char>(Type::RESCUED)) {
    return std::nullopt;
  }
  Reader in(payload.substr(1));
  std::optional<Any> record = decode_fields(static_cast<Type>(type), in);
  // Both tests are needed: decode_fields refuses bad values, while whole() refuses missing fields
  // and bytes left over.
  if (!record || !in.whole()) {
    return std::nullopt;
  }
  return record;
}

// Founded and Loaded also carry figures but begin a city instead of acting on it, so having an
// `after` does not make a record an action. JournalReplay counts its actions by this.
bool is_action(const Any& record) {
  return std::holds_alternative<Built>(record) || std::holds_alternative<Demolished>(record) ||
         std::holds_alternative<Turned>(record) || std::holds_alternative<Undone>(record) ||
         std::holds_alternative<Redone>(record);
}

std::optional<After> after_of(const Any& record) {
  return std::visit(
      [](const auto& one) -> std::optional<After> {
        // Tested at compile time for each alternative: Game, Saved and Rescued have no `after` and
        // give nothing, and a new kind with such a field is picked up by itself.
        if constexpr (requires { one.after; }) {
          return one.after;
        } else {
          return std::nullopt;
        }
      },
      record);
}

}  // namespace JournalRecord
