# Helpers that give every folder the same shape: one library with its own include
# directory and private links, and one GoogleTest binary run by CTest.

find_package(GTest REQUIRED)
include(GoogleTest)

# varn_include_root(TARGET [INTERFACE] [FOLDER dir])
# Gives the target the include root <folder/name.h> for the folder (default: that of the calling
# CMakeLists) and nothing else: a directory in the build tree that holds one link, named like the
# folder, to it.
# A user reaches a library's headers only by linking it, so an include of a library that is not
# a declared dependency fails to compile (the project root is on no include path).
function(varn_include_root target)
  cmake_parse_arguments(ARG "INTERFACE" "FOLDER" "" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${ARG_FOLDER}")
  set(root "${PROJECT_BINARY_DIR}/include-roots/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(CREATE_LINK "${ARG_FOLDER}" "${root}/${folder}" SYMBOLIC)
  endif()
  if(ARG_INTERFACE)
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

add_library(varn_test_main STATIC "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
target_link_libraries(varn_test_main PUBLIC GTest::gtest)
# The tests' shared helpers: <tests/support/name.h>.
varn_include_root(varn_test_main FOLDER "${PROJECT_SOURCE_DIR}/tests/support")
target_compile_definitions(varn_test_main PRIVATE
  VARN_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")

# varn_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# The folder itself is the private include root, so headers are included as "name.h" by the
# folder and as <folder/name.h> by its users, which see only the libraries they link.
function(varn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  varn_include_root(${name})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# varn_tests(NAME SOURCES ... DEPS ... [LABELS ...] [FIXTURES ...] [ENVIRONMENT ...] [RESOURCE_LOCK ...])
# RESOURCE_LOCK names what the tests hold alone while they run (a fixed port, say "port_9003").
# Each GoogleTest case becomes one CTest entry (listed when ctest runs, not at build time),
# so `ctest -j` spreads them over all cores.
function(varn_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;FIXTURES;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock varn_test_main)
  set(props "")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ${props})
endfunction()
