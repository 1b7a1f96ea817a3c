#pragma once

#include "rss_item.h"

namespace feeds {

// The merged headlines of all news feeds, on the user-interface thread.
class HeadlineList {
 public:
  // Date mode (positionMode false): newest first across the feeds, undated
  // headlines after the dated ones in arrival order. Position mode: every
  // feed's first item, then every feed's second item, … in feed order.
  explicit HeadlineList(bool positionMode = false) : positionMode_(positionMode) {}

  // Merges one feed's batch: free slots are appended, then each entry is put
  // before the first headline it should precede, or into the first free slot.
  void merge(const TRssItems& batch);

  // The first headline not yet shown in this cycle, marked shown; when all
  // were shown the cycle starts again. False when there is none.
  bool GetNextItem(TRssItem& item);

  const TRssItems& Items() const { return items_; }
  bool positionMode() const { return positionMode_; }
  void clear() { items_.clear(); }

 private:
  bool positionMode_;
  TRssItems items_;
};

}  // namespace feeds
