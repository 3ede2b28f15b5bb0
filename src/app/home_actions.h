// Carrying out what the home screen's cards asked for in one frame, in a fixed order.
#pragma once

#include "home/home_context.h"
#include "home/home_requests.h"

namespace qf {

struct App;

// The home and progress screens' view of the application record for this frame.
HomeContext home_context(App& app);

void carry_out_home_requests(App& app, HomeRequests requests, double now);

}  // namespace qf
