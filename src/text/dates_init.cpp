#include <ctime>

#include "text/dates.h"

namespace tk {

void init_dates() {
    set_today(std::time(nullptr));
    set_country(host::country_info());
}

}  // namespace tk
