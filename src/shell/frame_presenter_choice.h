#pragma once

#include <QString>

#include <functional>

namespace shell {

// Which way the transition's frames go to the windows: straight from shared
// memory the X server reads, or painted into Qt's backing store.
struct FramePresenterChoice {
  bool sharedMemory = false;
  // Why not, when the shared memory was wanted but is not there.
  QString reason;

  // "Frame presenter: shared memory", or the backing store with the reason.
  QString traceLine() const;
};

// `presentVariable` is SAVER_PRESENT ("qt" forces the backing store),
// `platformName` Qt's window-system plugin. `trySharedMemory` makes the
// shared-memory presenter and gives an empty string, or the reason it
// failed; it is called only when that path is wanted and possible.
FramePresenterChoice chooseFramePresenter(const QString& presentVariable, const QString& platformName,
                                          const std::function<QString()>& trySharedMemory);

}  // namespace shell
