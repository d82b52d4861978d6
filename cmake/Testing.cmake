# tamborix_test(NAME src... [SERIAL] [NO_RESOURCES] [LABELS l...] [LIBS lib...]):
# one GoogleTest program, its tests registered with CTest; SERIAL ones never run
# beside others; NO_RESOURCES leaves the editor's pictures out of a Windows program.
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest libraries exist for the cross compiler: build Debian's sources.
  include(GoogleTestFromSource)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

function(tamborix_test name)
  cmake_parse_arguments(T "SERIAL;NO_RESOURCES" "" "LABELS;LIBS" ${ARGN})
  set(properties "")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  if(WIN32 AND NOT T_NO_RESOURCES)
    # The editor's pictures, as the program's own resources.
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:tamborix_resources>)
  endif()
  target_link_libraries(${name} PRIVATE tamborix_core tamborix_testsupport GTest::gtest GTest::gtest_main ${T_LIBS})
  # Tests that load the built plug-in the way a host does find it here.
  target_compile_definitions(${name} PRIVATE TAMBORIX_PLUGIN_PATH="${TAMBORIX_HOST_PATH_PREFIX}$<TARGET_FILE:TamborixFREE>")
  add_dependencies(${name} TamborixFREE)
  if(CMAKE_CROSSCOMPILING)
    # Listing the tests runs the program under the emulator: do it when the
    # tests run, not while building.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()
