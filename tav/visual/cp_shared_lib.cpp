/*
 * Reports the active visual style name, which is fixed here.
 */
#include "tav/visual/cp_shared_lib.h"

namespace tav {

std::string ActiveStyleName() { return "Windows"; }

} // namespace tav
