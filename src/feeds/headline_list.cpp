#include "headline_list.h"

#include <algorithm>

namespace feeds {

void HeadlineList::merge(const TRssItems& batch) {
  const size_t firstFree = items_.size();
  items_.resize(items_.size() + batch.size());  // free slots: PubDate 0, ItemIndex at its largest
  size_t filled = 0;
  for (const TRssItem& entry : batch) {
    const size_t freeSlot = firstFree + filled;
    size_t j = freeSlot;
    for (size_t i = 0; i < freeSlot; ++i) {
      const TRssItem& slot = items_[i];
      if (positionMode_ ? entry.ItemIndex < slot.ItemIndex : entry.PubDate > slot.PubDate) {
        j = i;
        break;
      }
    }
    // From j on everything moves one place on; the last free slot drops out.
    for (size_t k = freeSlot; k > j; --k) items_[k] = std::move(items_[k - 1]);
    items_[j] = entry;
    ++filled;
  }
}

bool HeadlineList::GetNextItem(TRssItem& item) {
  if (items_.empty()) return false;
  auto next = std::find_if(items_.begin(), items_.end(), [](const TRssItem& h) { return !h.Shown; });
  if (next == items_.end()) {
    for (TRssItem& h : items_) h.Shown = false;
    next = items_.begin();
  }
  next->Shown = true;
  item = *next;
  return true;
}

}  // namespace feeds
