// The B command: the file of the current entry gets the current date and time.
#pragma once

namespace tk {

void set_date_now();  // B

}  // namespace tk
