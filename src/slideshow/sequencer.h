#pragma once

#include "random.h"

#include <vector>

namespace slideshow {

// The orders of the show (user setting "DisplayOrder").
enum class DisplayOrder { Sequential = 0, Random = 1, Shuffle = 2 };

// Decides which item comes next: the item counter of the show with its three
// orders, the intro item and stepping back. It knows only item indices; the
// slide timer asks it for the next index and loads that item.
class Sequencer {
 public:
  // `displayOrder` is the raw setting; a value outside 0–2 plays in
  // Sequential order (orderReplaced() tells so), since the counter would
  // otherwise never move.
  Sequencer(platform::Random& random, int itemCount, int displayOrder, bool introItem);

  // The first choice of the show: the intro item when there is one, else the
  // first item of the order. Returns next().
  int chooseFirst();

  // Advances next() by the order; current() becomes the old next().
  void ChooseNextCounter();

  // Back: the next choice steps backwards from the item loaded last
  // (Sequential only; Random and Shuffle choose as usual).
  void stepBack();

  // The number of items changed (a media update): Random and Shuffle build a
  // new order at their next choice.
  void setItemCount(int itemCount);

  int next() const { return next_; }
  int current() const { return current_; }
  bool backFlag() const { return back_; }
  int itemCount() const { return itemCount_; }
  bool introItem() const { return introItem_; }
  DisplayOrder order() const { return order_; }
  bool orderReplaced() const { return orderReplaced_; }
  const std::vector<int>& permutation() const { return permutation_; }

  // True once a choice found that item changes need no transition (one item,
  // or an intro with one other item): the user's effect set stays empty for
  // the rest of the run. An item's own effects still apply to that item.
  bool effectSetEmptied() const { return effectSetEmptied_; }

 private:
  void stepSequential();
  void stepPermutation();
  void buildPermutation();

  platform::Random& random_;
  int itemCount_;
  DisplayOrder order_ = DisplayOrder::Sequential;
  bool orderReplaced_ = false;
  bool introItem_;
  int next_ = -1;
  int current_ = -1;
  bool back_ = false;
  bool effectSetEmptied_ = false;
  std::vector<int> permutation_;
};

}  // namespace slideshow
