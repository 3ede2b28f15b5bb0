// The order in which the duplicate finder sorts paths: component by component (a run of
// separators counts as one, the root is the first component), each name by its bytes, a
// name that is the start of another first. Unlike a plain string comparison, "/a/b" comes
// before "/a.b" and "/d/a/x" before "/d/a b/x".
#pragma once

#include <string_view>

namespace qf {

// Negative, zero or positive as `a` sorts before, with or after `b`. Allocates nothing.
int path_order_compare(std::string_view a, std::string_view b);

inline bool path_order_less(std::string_view a, std::string_view b) { return path_order_compare(a, b) < 0; }

}  // namespace qf
