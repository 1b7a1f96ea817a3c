#pragma once

#include "named_resources.h"
#include "overlay_data_provider.h"

#include <functional>

namespace overlays {

class OverlayLists;

// The provider of the saver window: the package's named data, read from
// the package file; NotifyOverlays walks the window's overlay lists.
class TSaverDataProvider : public TOverlayDataProvider {
 public:
  using Log = std::function<void(const QString&)>;

  TSaverDataProvider(const package::NamedResources& resources, Log log, OverlayLists* lists = nullptr);

  bool ReadStream(QByteArray& stream, const QByteArray& name) override;
  bool ReadString(QByteArray& text, const QByteArray& name) override;
  bool ReadInteger(int32_t& value, const QByteArray& name) override;
  bool HasData(const QByteArray& name) override;
  void NotifyOverlays(bool flag) override;

  void setLists(OverlayLists* lists) { lists_ = lists; }

 private:
  const package::NamedResources& resources_;
  Log log_;
  OverlayLists* lists_;
};

}  // namespace overlays
