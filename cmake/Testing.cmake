# tamborix_test(NAME src...): one GoogleTest program, its tests registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tamborix_test name)
  cmake_parse_arguments(T "" "" "LABELS;LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE tamborix_core tamborix_testsupport GTest::gtest GTest::gtest_main ${T_LIBS})
  # Tests that load the built plug-in the way a host does find it here.
  target_compile_definitions(${name} PRIVATE TAMBORIX_PLUGIN_PATH="$<TARGET_FILE:TamborixFREE>")
  add_dependencies(${name} TamborixFREE)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()
