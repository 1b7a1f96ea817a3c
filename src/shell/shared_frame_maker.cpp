/*
 * Wraps the presenter's raw frame memory in QImages whose cleanup callback gives it back.
 */
#include "shared_frame_maker.h"

namespace shell {

namespace {

struct SharedFrame {
  std::shared_ptr<platform::WindowPresenter> presenter;
  uchar* bits;
};

void releaseSharedFrame(void* info) {
  auto* frame = static_cast<SharedFrame*>(info);
  frame->presenter->releaseFrame(frame->bits);
  // Comes last, as it may drop the final reference to the presenter used just above.
  delete frame;
}

}  // namespace

std::function<QImage(QSize)> sharedFrameMaker(std::shared_ptr<platform::WindowPresenter> presenter) {
  if (!presenter) return {};
  return [presenter = std::move(presenter)](QSize size) {
    uchar* bits = presenter->allocateFrame(size.width(), size.height());
    if (bits == nullptr) return QImage();
    // Rows are packed at four bytes a pixel: 1920 pixels give a stride of 7680.
    return QImage(bits, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32, releaseSharedFrame,
                  new SharedFrame{presenter, bits});
  };
}

}  // namespace shell
