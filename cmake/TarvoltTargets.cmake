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
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

function(tarvolt_link_x11 target)
  find_package(X11 REQUIRED)
  target_link_libraries(${target} PUBLIC X11::X11 X11::Xtst X11::Xi)
endfunction()
