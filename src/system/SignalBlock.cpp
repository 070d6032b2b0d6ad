/*
 * Adds signals to the calling thread's mask and later restores the whole earlier mask, so nested
 * blocks must end in reverse order.
 */
#include "SignalBlock.h"

#include <pthread.h>

SignalBlock::SignalBlock(std::span<const int> signals) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal_number : signals) {
    sigaddset(&blocked, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
}

SignalBlock::SignalBlock(const sigset_t& signals) {
  pthread_sigmask(SIG_BLOCK, &signals, &previous);
}

SignalBlock::~SignalBlock() {
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
