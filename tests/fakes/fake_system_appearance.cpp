#include "tests/fakes/fake_system_appearance.h"

// Compiles the fake's meta-object.
