/*
 * Runs events through one queue: offer appends even while the picture shows, so new events never
 * overtake held ones, and release hands out one per call.
 */
#include "terminal/input/input_gate.h"

namespace nuvo {
namespace {

bool QuitsAtNotice(const InputEvent& e) {
  return e.kind == InputKind::kBreak || (e.kind == InputKind::kKey && e.key == Key::Char(code::kCtrlC));
}

}  // namespace

std::optional<InputEvent> InputGate::offer(const InputEvent& e, bool noticeShown) {
  if (!noticeShown) {
    queue_.push_back(e);
    return std::nullopt;
  }
  if (QuitsAtNotice(e)) return InputEvent::Quit();
  // Events queued before the notice count too; at 256 the new key is dropped and the older ones
  // stay.
  if (e.kind == InputKind::kKey && queue_.size() < kTypeAheadLimit) queue_.push_back(e);
  return std::nullopt;
}

std::optional<InputEvent> InputGate::release(bool noticeShown) {
  if (noticeShown || queue_.empty()) return std::nullopt;
  const InputEvent e = queue_.front();
  queue_.pop_front();
  return e;
}

}  // namespace nuvo
