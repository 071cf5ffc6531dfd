#include "screens/activation_chain.h"

namespace nuvo {
namespace {

// The newest chain alive on this thread; each links to the one made before
// it. Few at once (one a console), so a walk from the newest is enough.
ActivationChain*& Newest() {
  thread_local ActivationChain* newest = nullptr;
  return newest;
}

}  // namespace

ActivationChain::ActivationChain(const TextConsole& console, int limit)
    : console_(console), limit_(limit), older_(Newest()) {
  Newest() = this;
}

ActivationChain::~ActivationChain() {
  // Chains live on the stack, so this is nearly always the newest.
  for (ActivationChain** link = &Newest(); *link != nullptr; link = &(*link)->older_) {
    if (*link == this) {
      *link = older_;
      return;
    }
  }
}

ActivationChain* ActivationChain::Of(const TextConsole& console) {
  for (ActivationChain* chain = Newest(); chain != nullptr; chain = chain->older_) {
    if (&chain->console_ == &console) return chain;
  }
  return nullptr;
}

}  // namespace nuvo
