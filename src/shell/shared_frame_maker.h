#pragma once

#include "window_presenter.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

namespace shell {

// Makes RGB32 images over frames of `presenter` (memory the window server
// reads), each given back to it when its last copy goes; a null image when
// no frame can be made. Callable on any thread; it keeps the presenter alive.
std::function<QImage(QSize)> sharedFrameMaker(std::shared_ptr<platform::WindowPresenter> presenter);

}  // namespace shell
