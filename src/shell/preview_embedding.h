#pragma once

#include "native_window_watch.h"

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

namespace shell {

inline constexpr QSize kPreviewSize{152, 112};

// Makes `widget` a child of the host's window `parentHandle` (a native window
// id), sized `size` at (0, 0) of it, and shows it. Input stays with the host.
// False, with nothing changed, when the handle is 0 or names no window.
bool embedPreview(QWidget& widget, quint64 parentHandle, QSize size = kPreviewSize);

// Calls `ended` on `widget`'s thread, queued, once the embedded widget's
// native window is destroyed: the host destroys its window (and ours inside
// it) when it has gone or crashed without a SIGTERM.
std::unique_ptr<platform::NativeWindowWatch> watchHostWindow(QWidget& widget, std::function<void()> ended);

}  // namespace shell
