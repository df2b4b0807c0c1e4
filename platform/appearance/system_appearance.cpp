#include "platform/appearance/system_appearance.h"

// The signal of the interface needs its meta-object compiled once, here.
