#pragma once

// The program's exit statuses, one set for the console game, the full screen and the command
// line, so that the terminal layer can give one without knowing the way in that started it.
namespace ExitStatus {
// A game that ran to its end, or a question answered. (Not OK: curses has that name.)
inline constexpr int DONE = 0;
// The game ended on an error: what it wrote did not reach the player, or its terminal went away.
inline constexpr int FAILED = 1;
// The program was asked for something it cannot do: a command line refused, or a full screen
// without a terminal or without the mode.
inline constexpr int REFUSED = 2;
}  // namespace ExitStatus
