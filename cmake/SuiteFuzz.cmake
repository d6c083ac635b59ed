# Fuzz targets: every tests/**/fuzz_<name>.cpp is a libFuzzer executable (entry LLVMFuzzerTestOneInput)
# with its seed corpus in corpus_<name>/ beside it. Built only with -DSUITE_FUZZ=ON and clang, in a
# build folder of its own (scripts/fuzz uses build-fuzz); the whole build is then instrumented for
# coverage and compiled with AddressSanitizer and UndefinedBehaviorSanitizer.
#
# suite_fuzz_dir(<libs...>) is called by suite_test_dir with the folder's LIBS. Targets are collected
# in the custom target suite_fuzz_targets (build only that: only the libraries the fuzz targets need
# are compiled), and listed in <build>/fuzz/targets.txt as "<executable> <seed corpus folder>".
option(SUITE_FUZZ "Build the libFuzzer targets (fuzz_*.cpp) with clang" OFF)

if(SUITE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SUITE_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(suite_fuzz_targets)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "")
endif()

function(suite_fuzz_dir)
  if(NOT SUITE_FUZZ)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
  foreach(src ${fuzzers})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" short ${name})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" prefix "${rel}")
    set(target "${prefix}_${name}")
    set(missing "")
    foreach(lib ${ARGN})
      if(NOT TARGET ${lib})
        list(APPEND missing ${lib})
      endif()
    endforeach()
    if(missing)
      message(WARNING "fuzz target ${target} skipped: libraries ${missing} are not built in this configuration")
      continue()
    endif()
    add_executable(${target} EXCLUDE_FROM_ALL ${src})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_link_libraries(${target} PRIVATE ${ARGN})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${target} PRIVATE SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(suite_fuzz_targets ${target})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz/targets.txt
         "${CMAKE_BINARY_DIR}/fuzz/${target} ${CMAKE_CURRENT_SOURCE_DIR}/corpus_${short}\n")
  endforeach()
endfunction()
