#include "corvane/main_production.h"

#include "corvane/app/startup/startup.h"
#include "corvane/app/view/app.h"
#include "foundation/async/detach.h"
#include "foundation/log/log.h"

namespace corvane {

void main() {
  foundation::Log("Corvane").info("Application library started");
  foundation::detach(bootstrap([]() -> QWidget* { return new App(); }), "Start-up", "Startup");
}

}  // namespace corvane

extern "C" void corvane_main() { corvane::main(); }
