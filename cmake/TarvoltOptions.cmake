option(TARVOLT_BUILD_TESTS "Build the tests" ON)
option(TARVOLT_BUILD_BENCH "Build the benchmarks" ON)
option(TARVOLT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

if(TARVOLT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Outside services have no default endpoint: with none set, a client stays off.
set(TARVOLT_BUILD_NUMBER "1" CACHE STRING "Build number shown beside the version")

# Encrypted preferences: the key text, 16 bytes. The default serves development builds only;
# production builds must set their own.
set(TARVOLT_PREFS_KEY "tarvolt-dev-key!" CACHE STRING "Key text of the encrypted preferences (16 bytes)")
string(LENGTH "${TARVOLT_PREFS_KEY}" TARVOLT_PREFS_KEY_LENGTH)
if(NOT TARVOLT_PREFS_KEY_LENGTH EQUAL 16 OR TARVOLT_PREFS_KEY MATCHES "[\"\\\\]")
  message(FATAL_ERROR "TARVOLT_PREFS_KEY must be 16 bytes, without quotes or backslashes")
endif()
