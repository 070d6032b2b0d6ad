#pragma once

#include <optional>
#include <string>
#include <vector>

class City;

// The last chance of a city with unsaved changes when the game ends against the player's will: a
// file of its own, never over one that exists, where the player will look for it.
//
// Such an end is a hang-up, a SIGTERM, or a terminal that went away.
//
// The file is named after the file the city was last loaded from or saved to, with ".save"
// added, in that file's folder: "a.sav" gives "a.sav.save". A city that never had a file, or
// whose name ends in a slash or names a folder as "." or "..", gives "city.save" (in that
// folder). A name that is taken is passed over for the same name numbered: ".save.1",
// ".save.2", up to ".save.100". When none of them can be written in that folder, "city.save"
// and its numbered names are tried in the current folder.
//
// The file is given the owner and access of the file it is named after, as the player's own save
// over that file would give them: a private city stays private. A city that never had a file
// gets those of any new file.
class EmergencySave {
 public:
  // The highest number a name is given before the folder is given up.
  static constexpr int MAX_NUMBER = 100;

  // What became of the city: the name it was saved to (empty when it was not), and why each
  // place that failed could not take it, "NAME: REASON", in the order tried; and a second name
  // of the file that could not be removed, "NAME: REASON", if there is one (see
  // SaveFile::save_new).
  struct Outcome {
    std::string saved_to;
    std::vector<std::string> failures;
    std::optional<std::string> second_name;
  };

  // The first name tried for a city last loaded from or saved to `file_name` (empty for none).
  static std::string first_name(const std::string& file_name);
  // The name tried after `number` names were taken: `first` itself for 0, then first.1 and on.
  static std::string numbered(const std::string& first, int number);

  // Writes the city through the save path, as the player's own save would.
  static Outcome write(const City& city, const std::string& file_name);
  // The lines that tell the player where the city is, or why it is nowhere, for standard error.
  static std::string report(const Outcome& outcome);
};
