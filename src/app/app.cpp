#include "app/app.h"

namespace qf {

App::App() = default;
App::~App() = default;

}  // namespace qf
