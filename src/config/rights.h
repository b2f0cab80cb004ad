// The operator's rights: the five right bits of the settings from the configured levels.
#pragma once

namespace tk {

// Sets the five right bits of option_flags from the configured levels and the operator's
// level; with RIGHT_AREA and no area fixed on the command line the current area becomes -1.
void compute_rights();

}  // namespace tk
