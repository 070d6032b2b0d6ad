#pragma once

// The game's standard input, output and error as they were when it started.
//
// A stream that was closed at the start gets its number taken by /dev/null, opened the wrong
// way round (input for writing, output for reading): every read or write on it still fails as on
// a closed stream, but no file the game opens later can take that number and be mistaken for
// the stream, nor receive a message meant for it.
class StandardStreams {
 public:
  // Fills each of descriptors 0 to 2 that is closed; false when one could not be filled.
  static bool fill_closed();
  // Whether descriptor `fd` (0 to 2) is one of the game's own streams: true unless it was closed
  // when the game started and fill_closed put /dev/null there.
  static bool is_own(int fd);
};
