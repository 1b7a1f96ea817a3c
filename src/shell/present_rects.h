#pragma once

#include "window_presenter.h"

#include <QRegion>
#include <QSize>

#include <vector>

namespace shell {

// The rectangles of `region` that lie inside a frame of `size`, clipped to
// it, as the window presenter takes them; empty parts are left out.
std::vector<platform::PresentRect> presentRectsOf(const QRegion& region, QSize size);

}  // namespace shell
