# tk_library(name [SOURCES ...] [EXCLUDE ...] DEPS ...): one static library per subsystem
# folder. Without SOURCES every .cpp file of the folder and its subfolders is taken (less
# EXCLUDE, paths relative to the folder).
function(tk_library name)
  cmake_parse_arguments(A "" "" "SOURCES;EXCLUDE;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(x ${A_EXCLUDE})
      list(REMOVE_ITEM A_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${x})
    endforeach()
  endif()
  if(NOT A_SOURCES)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(A_SOURCES ${empty})
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# tk_test(name SOURCES ... DEPS ... [TIMEOUT seconds] [LABELS label]): a GoogleTest executable
# registered with CTest. Tests run with the build folder's scratch area as their working
# directory. Without SOURCES every *_test.cpp of the folder is taken. TIMEOUT raises the limit
# of each test of the executable above ctest's --timeout; LABELS gives its tests a ctest label.
function(tk_test name)
  cmake_parse_arguments(A "" "TIMEOUT;LABELS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TK_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                             TK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props ENVIRONMENT "TK_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(A_TIMEOUT)
    list(APPEND props TIMEOUT ${A_TIMEOUT})
  endif()
  if(A_LABELS)
    list(APPEND props LABELS ${A_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  # The whole program again in two shuffled orders: the reset between tests must cover every
  # piece of process-wide state, or some order shows it.
  if(NOT TK_SANITIZE AND NOT A_LABELS)
    add_test(NAME ${name}.InTwoShuffledOrders
             COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/two-orders.sh $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.InTwoShuffledOrders PROPERTIES
                         ENVIRONMENT "TK_BINARY_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 900 LABELS orders)
  endif()
endfunction()

# tk_fuzzer(name SOURCES ... DEPS ...): a libFuzzer harness (TK_FUZZ builds only).
function(tk_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()

# tk_bench(name SOURCES ... DEPS ...): a Google Benchmark executable.
function(tk_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
