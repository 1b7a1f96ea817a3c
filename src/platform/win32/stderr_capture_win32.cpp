#include "stderr_capture.h"

namespace platform {

// The saver is a GUI program here: its standard error goes nowhere, so
// nothing needs capturing.
StderrCapture::StderrCapture() = default;
StderrCapture::~StderrCapture() = default;
void StderrCapture::setEnabled(bool) {}

}  // namespace platform
