#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

namespace feeds {

// One headline of the news band.
struct TRssItem {
  QString Title;        // the band's markup (safeMarkupFromFeedText)
  QString Description;  // the same
  QString Link;         // kept, not drawn
  int64_t PubDate = 0;  // milliseconds since 1970 (UTC); 0 when the feed gives none
  bool Shown = false;   // already shown in the current cycle
  int32_t FeedIndex = 0;
  int32_t ItemIndex = std::numeric_limits<int32_t>::max();
};

using TRssItems = std::vector<TRssItem>;

}  // namespace feeds
