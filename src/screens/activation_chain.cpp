#include "screens/activation_chain.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace nuvo {
namespace {

// Every chain alive, oldest first. Few at once (one a console), so a list
// searched from its newest end is enough.
struct Chains {
  std::mutex lock;
  std::vector<ActivationChain*> alive;
};

Chains& AllChains() {
  static Chains chains;
  return chains;
}

}  // namespace

ActivationChain::ActivationChain(const TextConsole& console, int limit) : console_(console), limit_(limit) {
  Chains& chains = AllChains();
  const std::scoped_lock held(chains.lock);
  chains.alive.push_back(this);
}

ActivationChain::~ActivationChain() {
  Chains& chains = AllChains();
  const std::scoped_lock held(chains.lock);
  const auto it = std::find(chains.alive.rbegin(), chains.alive.rend(), this);
  if (it != chains.alive.rend()) chains.alive.erase(std::next(it).base());
}

ActivationChain* ActivationChain::Of(const TextConsole& console) {
  Chains& chains = AllChains();
  const std::scoped_lock held(chains.lock);
  const auto it = std::find_if(chains.alive.rbegin(), chains.alive.rend(),
                               [&](const ActivationChain* chain) { return &chain->console_ == &console; });
  return it == chains.alive.rend() ? nullptr : *it;
}

}  // namespace nuvo
