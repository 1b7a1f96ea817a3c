#pragma once

namespace platform {

// While one lives, what the picture libraries underneath Qt (libpng, libtiff)
// write straight to the process's standard error goes to the trace instead,
// one trace line per line written, so that a damaged picture leaves no noise
// around the program's own one-line error. Nested and concurrent captures
// share one redirection; the last to end restores standard error and hands
// the text over. A sanitizer report written meanwhile still reaches the real
// standard error.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Off for the fuzz targets, whose own reports must never be captured.
  static void setEnabled(bool enabled);

 private:
  bool counted_ = false;  // this one joined the shared redirection
};

}  // namespace platform
