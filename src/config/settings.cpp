/*
 * Builds the run's single Settings object on the first call.
 */
#include "config/settings.h"

namespace tk {

Settings& settings() {
    static Settings s;
    return s;
}

}  // namespace tk
