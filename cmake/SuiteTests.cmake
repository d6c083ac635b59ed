# Test conventions:
#   test_*.cpp     one GoogleTest executable each; plain tests, also run under the sanitizers.
#   guitest_*.cpp  one executable each (QtTest or GoogleTest); label "gui", run under Xvfb with a
#                  timeout, only built when the GUI is built.
#   fuzz_*.cpp     libFuzzer targets, built only with -DSUITE_FUZZ=ON (cmake/SuiteFuzz.cmake, scripts/fuzz).
# suite_test_dir(LIBS <libs...> [GUI_LIBS <libs...>]) registers every such file of the calling folder.
include(${CMAKE_CURRENT_LIST_DIR}/SuiteFuzz.cmake)
# One test executable from one source: target named after the tests folder and the file, built into
# build/tests, with the source and program folders known to the test.
function(suite_test_executable src out_target)
  get_filename_component(name ${src} NAME_WE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(target "${prefix}_${name}")
  add_executable(${target} ${src})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${target} PRIVATE SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             SUITE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set(${out_target} ${target} PARENT_SCOPE)
endfunction()

function(suite_test_dir)
  cmake_parse_arguments(ST "" "" "LIBS;GUI_LIBS" ${ARGN})
  suite_fuzz_dir(${ST_LIBS})
  file(GLOB plain CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${plain})
    suite_test_executable(${src} target)
    target_link_libraries(${target} PRIVATE ${ST_LIBS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # A hang fails fast: no plain test needs more than a minute, even under the sanitizers.
    set_tests_properties(${target} PROPERTIES TIMEOUT 90 LABELS "plain")
  endforeach()
  if(SUITE_WITH_GUI)
    file(GLOB gui CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/guitest_*.cpp)
    foreach(src ${gui})
      suite_test_executable(${src} target)
      target_link_libraries(${target} PRIVATE ${ST_LIBS} ${ST_GUI_LIBS} Qt6::Test GTest::gtest)
      # Every GUI test gets a display of its own and a hard timeout, so that a stray modal dialog
      # fails the test instead of hanging the run.
      add_test(NAME ${target}
               COMMAND xvfb-run -a -s "-screen 0 1600x1200x24" $<TARGET_FILE:${target}>
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${target} PROPERTIES TIMEOUT 180 LABELS "gui"
                           ENVIRONMENT "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;QT_QPA_PLATFORM=xcb")
    endforeach()
  endif()
endfunction()
