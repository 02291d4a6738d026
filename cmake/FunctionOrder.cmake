# The desktop's release build places the functions that the game's runs execute first in its
# binary, in the order cmake/function-order.txt gives (tools/function-order.sh remakes it). The
# kernel maps a program's code in runs of 64 kB around each page it first uses, so functions in
# use spread among code never run map nearly all of it: laid out together, a headless run maps
# about 0.8 MB of the game's 2 MB of code instead of 1.9 MB. Each function gets a section of its own,
# and lld, which can order them, links the game; without lld the game links as before. A
# function the list does not name (new code) is placed after those it does.
include(CheckLinkerFlag)
set(po_function_order "${CMAKE_SOURCE_DIR}/cmake/function-order.txt")
set(po_order_functions OFF)
if(PO_TARGET STREQUAL "desktop" AND CMAKE_BUILD_TYPE STREQUAL "Release")
  check_linker_flag(CXX "-fuse-ld=lld" po_have_lld)
  if(po_have_lld)
    set(po_order_functions ON)
    add_compile_options(-ffunction-sections)
  else()
    message(STATUS "lld not found: the game's functions keep the compiler's order")
  endif()
endif()

# Links `target` with its functions in that order (when the build orders them).
function(po_order_functions target)
  if(po_order_functions)
    target_link_options(${target} PRIVATE -fuse-ld=lld
      "LINKER:--symbol-ordering-file=${po_function_order}" LINKER:--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${po_function_order}")
  endif()
endfunction()
