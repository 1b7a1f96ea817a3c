#pragma once

#include <QSize>
#include <QWidget>

namespace shell {

inline constexpr QSize kPreviewSize{152, 112};

// Makes `widget` a child of the host's window `parentHandle` (a native window
// id), sized `size` at (0, 0) of it, and shows it. Input stays with the host.
// False, with nothing changed, when the handle is 0 or names no window.
bool embedPreview(QWidget& widget, quint64 parentHandle, QSize size = kPreviewSize);

}  // namespace shell
