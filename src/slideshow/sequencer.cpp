#include "sequencer.h"

#include <algorithm>
#include <utility>

namespace slideshow {

Sequencer::Sequencer(platform::Random& random, int itemCount, int displayOrder, bool introItem)
    : random_(random), itemCount_(std::max(itemCount, 0)), introItem_(introItem) {
  if (displayOrder >= 0 && displayOrder <= 2) {
    order_ = static_cast<DisplayOrder>(displayOrder);
  } else {
    // Any other value would keep the counter where it is; with an intro item
    // the choice would then never leave item 0. Sequential keeps the show moving.
    orderReplaced_ = true;
  }
}

int Sequencer::chooseFirst() {
  next_ = -1;
  if (introItem_ && itemCount_ > 0) {
    next_ = 0;
  } else {
    ChooseNextCounter();
  }
  return next_;
}

void Sequencer::ChooseNextCounter() {
  const int n = itemCount_;
  current_ = next_;
  if (n > 0) {
    do {
      // An intro with Random order and two items: the only item besides the
      // intro is the one just shown, and Random never repeats the shown item,
      // so no choice exists. The non-intro item is shown again.
      if (introItem_ && order_ == DisplayOrder::Random && n == 2 && current_ == 1) {
        next_ = 1;
        permutation_.clear();
        break;
      }
      if (order_ == DisplayOrder::Sequential) {
        stepSequential();
      } else {
        stepPermutation();
      }
    } while (n > 1 && introItem_ && next_ <= 0);
  }
  if (n < 2 || (introItem_ && n <= 2 && current_ != 0)) effectSetEmptied_ = true;
  back_ = false;
}

void Sequencer::stepSequential() {
  const int n = itemCount_;
  if (!back_) {
    next_ = (next_ + 1) % n;
  } else {
    next_ = (next_ - 1) % n;  // the remainder keeps the dividend's sign
    if (next_ < 0) next_ = n - 1;
  }
  if (next_ < 0) next_ = 0;  // a counter far below −1 (never set so by this class)
}

void Sequencer::stepPermutation() {
  if (static_cast<int>(permutation_.size()) != itemCount_) buildPermutation();
  next_ = permutation_.back();
  if (order_ == DisplayOrder::Random) {
    // Dropping the entry makes the next choice build and shuffle anew.
    permutation_.pop_back();
  } else {
    // The same order comes round again: last, first, second, ...
    std::rotate(permutation_.begin(), permutation_.begin() + 1, permutation_.end());
  }
}

// 0 … n − 1 in a random order whose last entry is not the item loaded last.
void Sequencer::buildPermutation() {
  const int n = itemCount_;
  permutation_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) permutation_[static_cast<size_t>(i)] = i;
  int swaps = 0;
  while (true) {
    const auto a = static_cast<size_t>(random_.below(n));
    const auto b = static_cast<size_t>(random_.below(n));
    std::swap(permutation_[a], permutation_[b]);
    ++swaps;
    if (n < 2 || (swaps > 3 * n && permutation_.back() != current_)) break;
  }
}

void Sequencer::stepBack() {
  next_ = current_;
  back_ = true;
  ChooseNextCounter();
}

void Sequencer::setItemCount(int itemCount) { itemCount_ = std::max(itemCount, 0); }

}  // namespace slideshow
