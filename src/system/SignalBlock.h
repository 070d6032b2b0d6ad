#pragma once

#include <signal.h>

#include <span>

// Holds off some signals on this thread for as long as it lives.
//
// One that arrives meanwhile waits, and is delivered when the block ends. State that a signal
// handler reads is changed under one, so that the handler never sees it half-way.
class SignalBlock {
 public:
  explicit SignalBlock(std::span<const int> signals);
  explicit SignalBlock(const sigset_t& signals);
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous;
};
