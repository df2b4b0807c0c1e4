#pragma once

// libcorvane.so is built with hidden visibility: only what is marked with this is exported.
#define CORVANE_EXPORT __attribute__((visibility("default")))
