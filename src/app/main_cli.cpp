#include <unistd.h>

#include <cstring>
#include <iostream>

#include "CommandLine.h"
#include "ConsoleBuffer.h"
#include "SignalChain.h"
#include "StandardStreams.h"

int main(int argc, char* argv[]) {
  // Before anything is opened, so that nothing takes the number of a closed stream.
  if (!StandardStreams::fill_closed()) {
    return CommandLine::EXIT_FAILURE_TO_WRITE;
  }
  // Before anything that a signal would have to undo. It also turns a reader that has gone away
  // or a file size limit into a failed write, which the game reports below.
  SignalChain::install();
  ConsoleBuffer input(STDIN_FILENO, ConsoleBuffer::READ);
  ConsoleBuffer output(STDOUT_FILENO, ConsoleBuffer::WRITE);
  std::istream in(&input);
  std::ostream out(&output);
  // What the game has written is out before it waits for an answer.
  in.tie(&out);

  const int status = CommandLine(argc, argv).run({in, out}, std::cerr);
  // A game or an answer that did not reach the player is a failure, whatever else went well.
  out.flush();
  if (out.fail()) {
    std::cerr << "city: cannot write to standard output: " << std::strerror(output.error())
              << std::endl;
    return CommandLine::EXIT_FAILURE_TO_WRITE;
  }
  return status;
}
