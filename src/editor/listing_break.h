// ^C handling while a long listing runs: from the start of the scope a ^C at the console
// sets the break flag instead of arriving as a key; at its end ^C is a key again. A ^C
// from a remote caller is taken by the listing's page pause.
#pragma once
#include <csignal>

namespace tk {

class ListingBreak {
  public:
    ListingBreak();
    ~ListingBreak();
    ListingBreak(const ListingBreak&) = delete;
    ListingBreak& operator=(const ListingBreak&) = delete;

    bool requested() const { return flag_ != 0; }

  private:
    volatile std::sig_atomic_t flag_ = 0;
};

}  // namespace tk
