#pragma once

namespace corvane {

// The library's entry: starts the application inside the running event loop
// and returns without waiting.
void main();

}  // namespace corvane

// The symbol the host's engine calls after loading the library.
extern "C" void corvane_main();
