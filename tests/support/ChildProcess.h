#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Everything that can be read from the descriptor until its end (or a failed read).
std::string read_all(int fd);

// Runs `work` in a forked child and gives the text it returned. Gives nullopt when the child
// gave none: `work` returned nullopt, crashed, or was still running when its alarm went off
// after `alarm_seconds`. A test can so try what might hang or harm the test program itself.
std::optional<std::string> run_in_child(const std::function<std::optional<std::string>()>& work,
                                        unsigned alarm_seconds = 10);

// The same, with every file the child writes limited to `bytes` bytes, as on a full disk: a write
// past the limit fails instead of ending the child.
std::optional<std::string> run_with_file_size_limit(
    std::size_t bytes, const std::function<std::optional<std::string>()>& work);
