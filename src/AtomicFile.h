#pragma once

#include <string>
#include <string_view>

// Replaces a file's content all at once: the new content goes to a temporary file beside the
// target, reaches the disk, and is then renamed over the target. Whoever reads the target sees
// the old content or the new, never a mixture, even if the writer dies half-way.
class AtomicFile {
 public:
  // False when any step fails; the temporary file is then removed and the target untouched.
  static bool write(const std::string& path, std::string_view content);
};
