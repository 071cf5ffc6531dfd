// The chain of screen activations on one console: how deep it runs now and
// how deep it may grow before the program stops with "Out of stack space".
// The screen framework keeps it beside the console, never in it, so the
// console model knows nothing of the screens that run on it.
#pragma once

namespace nuvo {

class TextConsole;

// How deep the chain of activations may grow before the program stops with
// "Out of stack space", on a stack with room for it (the usual 8 MiB or no
// limit). A chain's own limit may be lower (ActivationChain::limit).
constexpr int kMaxActivations = 4096;

// A console's chain, for as long as the object lives. The program on top
// makes one before the first activation when its stack holds fewer than
// kMaxActivations; an activation on a console that has none makes one of
// the usual limit for as long as it runs. Each console has its own, so two
// programs in one process never share a count. A chain belongs to the thread
// that made it, as its console does: the chains are looked up among those
// of the calling thread, so programs on other threads need no lock.
class ActivationChain {
 public:
  explicit ActivationChain(const TextConsole& console, int limit = kMaxActivations);
  ~ActivationChain();
  ActivationChain(const ActivationChain&) = delete;
  ActivationChain& operator=(const ActivationChain&) = delete;
  ActivationChain(ActivationChain&&) = delete;
  ActivationChain& operator=(ActivationChain&&) = delete;

  // The chain of `console` right now (the newest, when more than one was
  // made for it), or nothing.
  static ActivationChain* Of(const TextConsole& console);

  int depth() const { return depth_; }
  int limit() const { return limit_; }
  bool full() const { return depth_ >= limit_; }

  // One activation on the chain, from its construction to its end.
  class Link {
   public:
    explicit Link(ActivationChain& chain) : chain_(chain) { ++chain_.depth_; }
    ~Link() { --chain_.depth_; }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    Link(Link&&) = delete;
    Link& operator=(Link&&) = delete;

   private:
    ActivationChain& chain_;
  };

 private:
  const TextConsole& console_;
  int limit_;
  int depth_ = 0;
  ActivationChain* older_;  // the thread's chain made before this one, or nothing
};

}  // namespace nuvo
