// Linked into every program of a sanitized build. The leak check runs once, at
// exit, and leaves out only what the suppressions file names: code that is not ours.
// Visible, as programs are built with hidden symbols: the sanitizer runtime looks it up.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0:suppressions=" TARVOLT_LEAK_SUPPRESSIONS;
}
