/*
 * Runs queued commands in short batches and decides after each batch whether the settings are
 * written; the flags left by one batch carry a postponed writing over to a later one.
 */
#include "update_batch_applier.h"

namespace feeds {

UpdateBatchApplier::UpdateBatchApplier(std::function<int64_t()> nowMs, std::function<void()> flush, Limits limits)
    : nowMs_(std::move(nowMs)), flush_(std::move(flush)), limits_(limits) {}

bool UpdateBatchApplier::applyBatch(const std::function<bool()>& stopped) {
  if (waiting_.empty()) return false;
  ++batches_;
  const int64_t start = nowMs_();
  int taken = 0;
  while (!waiting_.empty()) {
    if (stopped && stopped()) {
      waiting_.clear();
      break;
    }
    const Command command = std::move(waiting_.front());
    waiting_.pop_front();
    command();
    unwritten_ = true;
    // Checked after the command, so a batch makes progress even when one command overruns the
    // budget.
    if (++taken >= limits_.maxCommands || nowMs_() - start >= limits_.budgetMs) break;
  }
  const bool more = !waiting_.empty();
  if (unwritten_ && (!more || !everFlushed_ || nowMs_() - lastFlushMs_ >= limits_.minFlushIntervalMs)) flushNow();
  return more;
}

void UpdateBatchApplier::finish() {
  waiting_.clear();
  if (unwritten_) flushNow();
}

void UpdateBatchApplier::flushNow() {
  if (flush_) flush_();
  unwritten_ = false;
  everFlushed_ = true;
  // Read after the writing, so the interval runs from its end.
  lastFlushMs_ = nowMs_();
  ++flushes_;
}

}  // namespace feeds
