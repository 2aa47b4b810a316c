# Build helpers shared by every folder of the project.
include_guard(GLOBAL)

option(ORRIN_WERROR "Treat compiler warnings as errors" OFF)

function(orrin_add_subdirectories_if_present)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Warnings and include roots every target of ours gets.
function(orrin_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ORRIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR})
endfunction()

# Sources of the current folder (recursively) that are not tests. A test source under another name would be
# compiled into the product library, so a source that includes the test framework must be a Foo_test.cpp.
function(_orrin_folder_sources out)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources)
  foreach(f IN LISTS all)
    if(NOT f MATCHES "_test\\.cpp$" AND NOT f MATCHES "/main\\.cpp$")
      file(STRINGS ${f} test_includes REGEX "#include <(gtest|gmock)/")
      if(test_includes)
        message(FATAL_ERROR "${f} includes the test framework but would go into a library: name it <Class>_test.cpp")
      endif()
      list(APPEND sources ${f})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Every Foo_test.cpp of the current folder becomes its own test executable linked with `lib`.
function(_orrin_folder_tests lib)
  if(NOT ORRIN_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(f IN LISTS tests)
    get_filename_component(base ${f} NAME_WE)
    orrin_gtest(${lib}_${base} SOURCES ${f} LINKS ${lib} ${T_LINKS})
  endforeach()
endfunction()

# orrin_platform_library(Name [LINKS libs...] [TEST_LINKS libs...])
# A static library of every .cpp in the folder; its *_test.cpp files become tests.
function(orrin_platform_library name)
  cmake_parse_arguments(L "" "" "LINKS;TEST_LINKS" ${ARGN})
  _orrin_folder_sources(sources)
  add_library(${name} STATIC ${sources})
  orrin_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
  _orrin_folder_tests(${name} LINKS ${L_TEST_LINKS})
endfunction()

# orrin_system_library(Name [LINKS libs...] [TEST_LINKS libs...]): the same for system code.
function(orrin_system_library name)
  orrin_platform_library(${name} ${ARGN})
endfunction()

# orrin_executable(Name SOURCES files... [LINKS libs...])
function(orrin_executable name)
  cmake_parse_arguments(E "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${E_SOURCES})
  orrin_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${E_LINKS})
endfunction()

# orrin_test_extension(Number VERSION v [HEADLESS] SOURCES files... [LINKS libs...] [RESOURCES folder])
# An executable Diagnostic-<Number> in the extensions folder, with its manifest beside it and, with RESOURCES,
# its own main bundle Diagnostic-<Number>.resources (a copy of the folder's files).
function(orrin_test_extension number)
  cmake_parse_arguments(X "HEADLESS" "VERSION;DIRECTORY;RESOURCES" "SOURCES;LINKS" ${ARGN})
  if(NOT X_VERSION)
    set(X_VERSION "1.0")
  endif()
  if(NOT X_DIRECTORY)
    set(X_DIRECTORY ${ORRIN_EXTENSIONS_DIR})
  endif()
  set(name Diagnostic-${number})
  add_executable(${name} ${X_SOURCES})
  orrin_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${X_LINKS})
  # An extension starts for every test: the C++ runtime linked in saves the loader's work at each start, and
  # one that needs no other shared library is linked self-contained (cmake/self-contained-link.sh).
  # (Sanitizer builds keep the shared runtime their instrumentation expects.)
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
    set(readelf ${CMAKE_READELF})
    if(NOT readelf)
      set(readelf readelf)
    endif()
    set_target_properties(${name} PROPERTIES
      RULE_LAUNCH_LINK "sh ${PROJECT_SOURCE_DIR}/cmake/self-contained-link.sh ${readelf} --")
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${X_DIRECTORY})
  if(X_HEADLESS)
    set(headless true)
  else()
    set(headless false)
  endif()
  if(X_RESOURCES)
    file(GLOB resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${X_RESOURCES}/*)
    foreach(resource IN LISTS resources)
      get_filename_component(resource_name ${resource} NAME)
      configure_file(${resource} ${X_DIRECTORY}/${name}.resources/${resource_name} COPYONLY)
    endforeach()
  endif()
  file(WRITE ${X_DIRECTORY}/${name}.manifest.json
    "{\"identifier\": ${number}, \"version\": \"${X_VERSION}\", \"headless\": ${headless}, \"executable\": \"${name}\"}\n")
endfunction()

# orrin_gtest(Name SOURCES files... [LINKS libs...]): a GoogleTest executable registered with ctest.
function(orrin_gtest name)
  if(NOT ORRIN_TESTS)
    return()
  endif()
  cmake_parse_arguments(G "" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${G_SOURCES})
  orrin_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${G_LINKS} GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT G_TIMEOUT)
    set(G_TIMEOUT 120)
  endif()
  # Tests that race real threads against each other carry the label "race": CI runs them under the thread
  # sanitizer too (scripts/test).
  if(name MATCHES "Race_test$")
    set_tests_properties(${name} PROPERTIES LABELS race)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${G_TIMEOUT}
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp;ORRIN_BUILD_DIR=${CMAKE_BINARY_DIR};ORRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};ORRIN_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;ORRIN_EXTENSIONS_DIR=${ORRIN_EXTENSIONS_DIR}")
endfunction()

# orrin_fuzzer(Name SOURCES files... [LINKS libs...]): a libFuzzer target (ORRIN_FUZZ builds only).
function(orrin_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LINKS" ${ARGN})
  # One naming scheme: <area>_<what>_fuzz, the area being the fuzz/ folder the target lives in.
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  string(REPLACE "-" "_" area ${area})
  if(NOT name MATCHES "^${area}_.+_fuzz$")
    message(FATAL_ERROR "fuzz target ${name} in fuzz/${area}: name it ${area}_<what>_fuzz")
  endif()
  add_executable(${name} ${F_SOURCES})
  orrin_target_defaults(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  set_property(GLOBAL APPEND PROPERTY ORRIN_FUZZERS ${name})
endfunction()

# orrin_benchmark(Name SOURCES files... [LINKS libs...]): a Google Benchmark executable (not a test).
function(orrin_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LINKS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  orrin_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LINKS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# orrin_shell_bundle(Name KIND glance|alertProvider ENTRY function DIRECTORY dir OBJECTS objlibs... SOURCES files...)
# A bundle the shell host (sim/shellhost) loads: a shared library of the bundle's own code, with its manifest
# {"name", "kind", "entry", "library"} in DIRECTORY/manifest.json. The platform is not linked in: the host
# process carries it and exports it, so that every bundle of one shell shares its notification center and its
# one instance of every substitute. Object libraries given must be position-independent.
function(orrin_shell_bundle name)
  cmake_parse_arguments(B "" "KIND;ENTRY;DIRECTORY" "OBJECTS;SOURCES" ${ARGN})
  add_library(${name} MODULE ${B_SOURCES})
  orrin_target_defaults(${name})
  foreach(objects IN LISTS B_OBJECTS)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${objects}>)
    add_dependencies(${name} ${objects})
  endforeach()
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${B_DIRECTORY})
  file(WRITE ${B_DIRECTORY}/manifest.json
    "{\"name\": \"${name}\", \"kind\": \"${B_KIND}\", \"entry\": \"${B_ENTRY}\", \"library\": \"${name}.so\"}\n")
endfunction()

# orrin_shell_bundle_resources(Name DIRECTORY dir GENERATOR source FIRST file)
# A shell bundle's resources: NameImages (built from GENERATOR, linked with UI) draws the bundle's images into
# DIRECTORY/Resources at build time (FIRST is one file it writes), and Resources/Localizable.strings.json beside
# the bundle's sources is copied there. The target NameResources stands for both; the bundle depends on it.
function(orrin_shell_bundle_resources name)
  cmake_parse_arguments(R "" "DIRECTORY;GENERATOR;FIRST" "" ${ARGN})
  set(tool ${name}Images)
  add_executable(${tool} ${R_GENERATOR})
  orrin_target_defaults(${tool})
  target_link_libraries(${tool} PRIVATE UI)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  set(strings ${CMAKE_CURRENT_SOURCE_DIR}/Resources/Localizable.strings.json)
  add_custom_command(OUTPUT ${R_DIRECTORY}/Resources/${R_FIRST} ${R_DIRECTORY}/Resources/Localizable.strings.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${R_DIRECTORY}/Resources
    COMMAND ${tool} ${R_DIRECTORY}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${strings} ${R_DIRECTORY}/Resources/Localizable.strings.json
    DEPENDS ${tool} ${strings}
    COMMENT "${name} resources")
  add_custom_target(${name}Resources ALL DEPENDS ${R_DIRECTORY}/Resources/${R_FIRST})
  add_dependencies(${name} ${name}Resources)
endfunction()

# orrin_bundle_tests(Name CODE objlib): every *_test.cpp of the folder as the test Name_<file>, linked with the
# bundle's code and built after its resources.
function(orrin_bundle_tests name)
  cmake_parse_arguments(T "" "CODE" "" ${ARGN})
  if(NOT ORRIN_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(f IN LISTS tests)
    get_filename_component(base ${f} NAME_WE)
    orrin_gtest(${name}_${base} SOURCES ${f} LINKS ${T_CODE})
    add_dependencies(${name}_${base} ${name}Resources)
  endforeach()
endfunction()
