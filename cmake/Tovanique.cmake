# Shared helpers for the project's modules.
#
#   tov_add_module(NAME <name> [DEPS <targets...>] [PKG <pkg-config names...>])
#     Builds a static library tov_<name> from every .cpp under the calling folder
#     (tests/ excluded). The repository root is the include root, so headers are
#     included as "platform/foundation/ErrorOr.h".
#
#   tov_add_tests(NAME <name> [DEPS <targets...>])
#     Builds tests/*.cpp of the calling folder into <name>_tests, registered with CTest.

set(TOV_WARNINGS -Wall -Wextra -Wno-missing-field-initializers -Werror)

function(tov_apply_sanitizers target)
  if(TOVANIQUE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Sanitizers must cover every object of a test binary, so they are global when on.
if(TOVANIQUE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(tov_add_module)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PKG" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/bench/")
  list(FILTER sources EXCLUDE REGEX "/testing/")
  set(target tov_${ARG_NAME})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${target} PRIVATE ${TOV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  foreach(pkg IN LISTS ARG_PKG)
    string(MAKE_C_IDENTIFIER "${pkg}" pkg_id)
    pkg_check_modules(PKG_${pkg_id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${target} PUBLIC PkgConfig::PKG_${pkg_id})
  endforeach()
endfunction()

function(tov_add_tests)
  if(NOT TOVANIQUE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target ${ARG_NAME}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${TOV_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock tov_testsupport)
  set(test_environment "")
  if(TOVANIQUE_SANITIZE)
    # Leak checks at exit skip what system libraries cache for good; UBSan prints where.
    set(test_environment ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizer-suppressions.txt:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_NAME} ${test_environment})
endfunction()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
