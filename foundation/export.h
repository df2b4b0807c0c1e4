#pragma once

// The engine library is built with hidden visibility: what the host, libcorvane and
// the tests use from it is marked with this.
#define TARVOLT_ENGINE_EXPORT __attribute__((visibility("default")))
