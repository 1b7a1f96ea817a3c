#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace feeds {

// Applies the update feed's commands on the user-interface thread a batch at
// a time: a batch takes commands in order until its count or its time is
// spent, then the settings are written once, and the owner gives the event
// loop back before the next batch. A writing that would come sooner than
// `minFlushIntervalMs` after the last one waits for a later batch (the last
// batch always writes), so a slow settings file is not rewritten
// back to back.
class UpdateBatchApplier {
 public:
  struct Limits {
    int maxCommands = 64;
    int64_t budgetMs = 6;
    int64_t minFlushIntervalMs = 0;
  };
  using Command = std::function<void()>;

  UpdateBatchApplier(std::function<int64_t()> nowMs, std::function<void()> flush, Limits limits);
  UpdateBatchApplier(std::function<int64_t()> nowMs, std::function<void()> flush)
      : UpdateBatchApplier(std::move(nowMs), std::move(flush), Limits{}) {}

  void enqueue(Command command) { waiting_.push_back(std::move(command)); }
  size_t waiting() const { return waiting_.size(); }

  // One batch; true while commands still wait. `stopped` is asked before
  // each command: once it says yes, the rest is dropped.
  bool applyBatch(const std::function<bool()>& stopped = {});
  // The show closes: what waits is dropped and what was applied is written.
  void finish();

  int batches() const { return batches_; }
  int flushes() const { return flushes_; }

 private:
  void flushNow();

  std::function<int64_t()> nowMs_;
  std::function<void()> flush_;
  Limits limits_;
  std::deque<Command> waiting_;
  bool unwritten_ = false;  // applied since the last writing
  bool everFlushed_ = false;
  int64_t lastFlushMs_ = 0;
  int batches_ = 0;
  int flushes_ = 0;
};

}  // namespace feeds
