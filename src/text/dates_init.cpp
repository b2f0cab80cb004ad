/*
 * Fills the shared date settings from the host's clock and country information.
 */
#include "text/dates.h"

#include "host/clock.h"

namespace tk {

void init_dates() {
    set_today(host::now());
    set_country(host::country_info());
}

}  // namespace tk
