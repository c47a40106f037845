# One library target per source folder. Sources are collected from the folder (recursively),
# so adding a file needs no edit here; re-run cmake after adding one (CONFIGURE_DEPENDS does it
# on the next build).
function(project_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# One GoogleTest program per library: every *_test.cpp below the calling folder.
# Each test case runs in its own process (discovered at test time), so the isolated
# HOME/XDG/state folders of tests/support are fresh for every case.
# THREAD_TESTS lists GoogleTest patterns of the cases that run threads: they carry the CTest
# label `thread` (`ctest -L thread` under ThreadSanitizer), and the program joins the
# `thread_tests` target that builds every program holding such cases. LOCKED_TESTS lists the
# patterns of cases that hold the CTest resource lock named by LOCK.
function(project_test_suite name)
  cmake_parse_arguments(ARG "" "TIMEOUT;LOCK" "LIBS;THREAD_TESTS;LOCKED_TESTS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Cases that share something beyond their own folder (the processes of one program name)
  # hold the lock, so that ctest -j never runs two of them at once.
  set(locked "")
  if(ARG_LOCKED_TESTS)
    string(JOIN ":" locked ${ARG_LOCKED_TESTS})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_FILTER "${locked}"
                         PROPERTIES TIMEOUT ${ARG_TIMEOUT} RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(NOT ARG_THREAD_TESTS)
    if(locked)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           TEST_FILTER "-${locked}" PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    else()
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    return()
  endif()
  # Two discoveries that split the cases, so each is registered once.
  string(JOIN ":" threads ${ARG_THREAD_TESTS})
  set(others "${threads}")
  set(threadsOnly "${threads}")
  if(locked)
    set(others "${threads}:${locked}")
    set(threadsOnly "${threads}-${locked}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_FILTER "-${others}" PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_FILTER "${threadsOnly}" PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS thread)
  add_dependencies(thread_tests ${name})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt (tools/, bench/).
function(project_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
