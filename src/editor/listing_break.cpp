/*
 * Lends the object's own flag to the console's break handling for its lifetime.
 */
#include "editor/listing_break.h"

#include "host/screen/console.h"

namespace tk {

ListingBreak::ListingBreak() {
    host::console_break_begin(&flag_);
}

ListingBreak::~ListingBreak() {
    flag_ = 0;
    host::console_break_end();
}

}  // namespace tk
