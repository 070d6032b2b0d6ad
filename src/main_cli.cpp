#include <iostream>

#include "GameEngine.h"

int main() {
  // Standard input stays tied to standard output, so every prompt is shown before its read.
  std::ios::sync_with_stdio(false);
  GameEngine game;
  game.run();
  return 0;
}
