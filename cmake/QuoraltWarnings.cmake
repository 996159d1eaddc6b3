# Every target of ours gets the same warnings; they are fixed, not silenced.
# CI builds with QUORALT_WERROR, so a new warning fails the run.
function(quoralt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow -Wnon-virtual-dtor)
  if(QUORALT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(quoralt_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# quoralt_add_gtest(NAME sources... LIBS libs... [GUI])
# A GUI test needs a display and is labelled "gui"; the test command runs everything under Xvfb.
# It gets the shared GUI test main (tests/support) unless it defines its own.
function(quoralt_add_gtest name)
  # GRABS_POINTER: the tests open menus or pop-ups, which grab the display's pointer.
  # Two such programs on one display take the grab from each other and a menu does
  # not open, so they run one at a time.
  cmake_parse_arguments(ARG "GUI;GRABS_POINTER" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  quoralt_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE quoralt_guitestmain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE QUORALT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(labels unit)
  if(ARG_GUI)
    set(labels gui)
  endif()
  set(properties LABELS "${labels}" TIMEOUT 600)
  if(ARG_GRABS_POINTER)
    list(APPEND properties RESOURCE_LOCK display-pointer)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
