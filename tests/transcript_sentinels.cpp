// Prints the answers that transcripts give for a choice that does not exist, one NAME=VALUE a
// line, for run_transcript.sh to put in place of {NAME}: each one past the end of its table, so
// that it stays refused however many kinds or menu options the game gains.
#include <iostream>

#include "Building.h"
#include "GameEngine.h"

int main() {
  std::cout << "NO_SUCH_KIND=" << Building::TYPE_COUNT + 1 << '\n'
            << "NO_SUCH_OPTION=" << GameEngine::main_menu_size() + 1 << '\n';
  return std::cout.good() ? 0 : 1;
}
