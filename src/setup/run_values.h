// The values the set-up windows keep for the whole run (the school window's
// screen size and card type, the rules window's D and E rules, the part-name
// search's next code), put back as at program start.
#pragma once

namespace setup {

void resetRunValues();

}  // namespace setup
