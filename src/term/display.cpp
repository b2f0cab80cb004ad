#include "term/display.h"

namespace tk {

DisplayDriver& display() {
    static DisplayDriver d;
    return d;
}

ScreenState& screen() {
    static ScreenState s;
    return s;
}

}  // namespace tk
