/*
 * Answers the overlays' reads from the package's named resources and passes notifications on to
 * the overlay lists. The resources are held by reference and the lists by plain pointer, so both
 * must stay alive while in use; without lists a notification does nothing.
 */
#include "saver_data_provider.h"

#include "overlay_lists.h"

namespace overlays {

TSaverDataProvider::TSaverDataProvider(const package::NamedResources& resources, Log log, OverlayLists* lists)
    : resources_(resources), log_(std::move(log)), lists_(lists) {}

bool TSaverDataProvider::ReadStream(QByteArray& stream, const QByteArray& name) {
  return resources_.ReadStream(stream, name);
}

bool TSaverDataProvider::ReadString(QByteArray& text, const QByteArray& name) {
  return resources_.ReadString(text, name);
}

bool TSaverDataProvider::ReadInteger(int32_t& value, const QByteArray& name) {
  return resources_.ReadInteger(value, name, log_);
}

bool TSaverDataProvider::HasData(const QByteArray& name) { return resources_.HasData(name); }

void TSaverDataProvider::NotifyOverlays(bool flag) {
  if (lists_) lists_->NotifyOverlays(flag);
}

}  // namespace overlays
