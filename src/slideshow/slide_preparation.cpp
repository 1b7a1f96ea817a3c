/*
 * Runs at most one wanted composition on a worker and gives it out once, if the job still matches.
 * The destructor of a std::async future blocks until its task ends, so an unwanted one is parked
 * in dropped_ and erased only when ready. waitForWorkers is the one place that waits for the
 * parked ones.
 */
#include "slide_preparation.h"

#include <chrono>
#include <exception>

namespace slideshow {

bool SlideJob::sameSlide(const SlideJob& job) const {
  // The cache key stands in for comparing pixels; it changes when the image is modified.
  return index == job.index && screen == job.screen && screenSize == job.screenSize &&
         background.cacheKey() == job.background.cacheKey() && itemCount == job.itemCount;
}

SlidePreparation::~SlidePreparation() { waitForWorkers(); }

bool SlidePreparation::start(SlideJob job, Compose compose) {
  discard();
  try {
    // The lambda holds its own copy of the job, since `job` is moved into job_ afterwards.
    result_ = std::async(std::launch::async, [job, compose = std::move(compose)] { return compose(job); });
  } catch (const std::exception&) {
    return false;  // no thread to be had: the slide is composed when it is shown
  }
  job_ = std::move(job);
  return true;
}

std::optional<PreparedSlide> SlidePreparation::take(const SlideJob& wanted) {
  reap();
  if (!job_ || !result_.valid() || !job_->sameSlide(wanted)) {
    discard();
    return std::nullopt;
  }
  job_.reset();
  try {
    // Blocks until the worker is done if it is still composing, and rethrows what it threw.
    return result_.get();
  } catch (const std::exception&) {
    return std::nullopt;  // the worker failed (out of memory): compose it here
  }
}

void SlidePreparation::discard() {
  job_.reset();
  if (result_.valid()) dropped_.push_back(std::move(result_));
  reap();
}

void SlidePreparation::waitForWorkers() {
  discard();
  for (std::future<PreparedSlide>& dropped : dropped_) dropped.wait();
  dropped_.clear();
}

void SlidePreparation::reap() {
  std::erase_if(dropped_, [](const std::future<PreparedSlide>& dropped) {
    return dropped.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

}  // namespace slideshow
