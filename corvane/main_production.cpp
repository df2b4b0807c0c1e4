#include "corvane/main_production.h"

#include "foundation/log/log.h"

namespace corvane {

void main() { foundation::Log("Corvane").info("Application library started"); }

}  // namespace corvane

extern "C" void corvane_main() { corvane::main(); }
