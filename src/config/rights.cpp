/*
 * Rewrites the operator's five right bits from the level settings, so it has to run again after
 * one of those levels changes.
 */
#include "config/rights.h"

#include "config/settings.h"
#include "runtime/run_state.h"

namespace tk {

void compute_rights() {
    Settings& s = settings();
    const struct {
        std::uint16_t bit;
        std::uint8_t level;
    } rights[] = {{RIGHT_KILL, s.level_kill},
                  {RIGHT_ABANDON, s.level_abandon},
                  {RIGHT_ADOPT, s.level_adopt},
                  {RIGHT_RAWDIR, s.level_rawdir},
                  {RIGHT_AREA, s.level_area}};
    // set_flag also clears: an operator at 0xA0 loses a right that needs 0xB0.
    for (const auto& r : rights)
        s.set_flag(r.bit, s.operator_level >= r.level);
    if (s.has(RIGHT_AREA) && !s.has(OPT_AREA_GIVEN)) run_state().current_area = -1;
}

}  // namespace tk
