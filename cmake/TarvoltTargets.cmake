# Collects the .cpp files under the given folders.
function(tarvolt_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(tarvolt_warnings target)
  # g++ 12 reports false -Wrestrict hits inside libstdc++ string code at -O3.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
endfunction()

function(tarvolt_link_x11 target)
  find_package(X11 REQUIRED)
  target_link_libraries(${target} PUBLIC X11::X11 X11::Xtst X11::Xi)
endfunction()

# Programs of a sanitized build check for leaks at exit (see cmake/leak_check.cpp).
# Test programs start hundreds of times per run (once per test case). Linked position-dependent,
# they start without applying the millions of relocations the sanitizers' data would need.
function(tarvolt_test_program target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

function(tarvolt_leak_check target)
  if(TARVOLT_SANITIZE)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:tarvolt-leak-check>)
  endif()
endfunction()
