/*
 * Streams a name through its view, so inline, owned and borrowed names print alike.
 */
#include "core/node_name.h"

#include <ostream>

namespace qf {

std::ostream& operator<<(std::ostream& os, const NodeName& name) { return os << name.view(); }

}  // namespace qf
