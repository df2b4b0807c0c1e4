option(TARVOLT_BUILD_TESTS "Build the tests" ON)
option(TARVOLT_BUILD_BENCH "Build the benchmarks" ON)
option(TARVOLT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

if(TARVOLT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The checks' static data holds millions of addresses to relocate at every start of the
  # library; packed, they are applied in a fraction of the time.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TARVOLT_HAS_PACKED_RELOCS)
  if(TARVOLT_HAS_PACKED_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
  add_library(tarvolt-leak-check OBJECT ${CMAKE_SOURCE_DIR}/cmake/leak_check.cpp)
  target_compile_definitions(tarvolt-leak-check PRIVATE
    TARVOLT_LEAK_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/leak_suppressions.txt")
endif()

# Outside services have no default endpoint: with none set, a client stays off.
set(TARVOLT_BUILD_NUMBER "1" CACHE STRING "Build number shown beside the version")

# Telemetry services (crash reports, analytics, feedback): a client whose values are empty stays off.
set(TARVOLT_CRASH_REPORT_DSN "" CACHE STRING "Crash-report DSN: https://<public key>@<host>/<project id>")
set(TARVOLT_ANALYTICS_ENDPOINT "" CACHE STRING "Analytics measurement endpoint (HTTPS)")
set(TARVOLT_ANALYTICS_APP_ID "" CACHE STRING "Analytics app id")
set(TARVOLT_ANALYTICS_API_SECRET "" CACHE STRING "Analytics API secret")
set(TARVOLT_FEEDBACK_ENDPOINT "" CACHE STRING "Feedback submission endpoint (HTTPS)")
set(TARVOLT_FEEDBACK_PROJECT_ID "" CACHE STRING "Feedback project id")
set(TARVOLT_FEEDBACK_SECRET "" CACHE STRING "Feedback project secret")

# Encrypted preferences: the key text, 16 bytes. The default serves development builds only;
# production builds must set their own.
set(TARVOLT_PREFS_KEY "tarvolt-dev-key!" CACHE STRING "Key text of the encrypted preferences (16 bytes)")
string(LENGTH "${TARVOLT_PREFS_KEY}" TARVOLT_PREFS_KEY_LENGTH)
if(NOT TARVOLT_PREFS_KEY_LENGTH EQUAL 16 OR TARVOLT_PREFS_KEY MATCHES "[\"\\\\]")
  message(FATAL_ERROR "TARVOLT_PREFS_KEY must be 16 bytes, without quotes or backslashes")
endif()

# Backend and update feed: with no project URL and key the backend is off (the user stays
# signed out); with no feed the update check says updates are not configured.
set(TARVOLT_BACKEND_URL "" CACHE STRING "Backend project URL (HTTPS)")
set(TARVOLT_BACKEND_PUBLISHABLE_KEY "" CACHE STRING "Backend publishable key")
set(TARVOLT_BACKEND_REALTIME_URL "" CACHE STRING "Realtime websocket address; derived from the project URL when empty")
set(TARVOLT_UPDATE_FEED_URL "" CACHE STRING "Update feed address (HTTPS): JSON with the newest version and its download page")
# The product's web site, linked from the about dialog (with its "/privacy" page).
set(TARVOLT_WEBSITE_URL "https://tarvolt.app" CACHE STRING "Product web site (http or https)")
foreach(setting TARVOLT_BACKEND_URL TARVOLT_BACKEND_PUBLISHABLE_KEY TARVOLT_BACKEND_REALTIME_URL
    TARVOLT_UPDATE_FEED_URL TARVOLT_WEBSITE_URL)
  if(${setting} MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${setting} must not hold quotes or backslashes")
  endif()
endforeach()
