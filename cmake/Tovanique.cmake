# Shared helpers for the project's modules.
#
#   tov_add_module(NAME <name> [SOURCES <files...>] [DEPS <targets...>] [PKG <pkg-config names...>])
#     Builds a static library tov_<name>. Without SOURCES it takes every .cpp and .h
#     under the calling folder (tests/, bench/ and testing/ excluded, and so are
#     sub-folders listed in TOVANIQUE_MODULES, which are modules of their own) that no
#     earlier call in the same folder claimed. With SOURCES it takes those files
#     (relative to the folder; a .cpp brings its .h along) and claims them, so one
#     folder can hold several layers: list the small libraries first and let the
#     last call take the rest. Headers are listed as sources so that every header
#     belongs to exactly one library, which scripts/check-layers.sh relies on. The
#     repository root is the include root, so headers are included as
#     "platform/foundation/ErrorOr.h".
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

# ThreadSanitizer (scripts/tsan.sh): like the others, global, and not combinable with
# AddressSanitizer.
if(TOVANIQUE_TSAN)
  if(TOVANIQUE_SANITIZE)
    message(FATAL_ERROR "TOVANIQUE_TSAN and TOVANIQUE_SANITIZE cannot be combined; use two build folders")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Sanitizers must cover every object of a test binary, so they are global when on.
if(TOVANIQUE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(tov_add_module)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PKG" ${ARGN})
  get_directory_property(claimed TOV_CLAIMED_SOURCES)
  if(ARG_SOURCES)
    set(sources "")
    foreach(file IN LISTS ARG_SOURCES)
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
      if(NOT EXISTS "${path}")
        message(FATAL_ERROR "tov_add_module(${ARG_NAME}): no file ${file} in ${CMAKE_CURRENT_SOURCE_DIR}")
      endif()
      list(APPEND sources "${path}")
      string(REGEX REPLACE "\\.cpp$" ".h" header "${path}")
      if(NOT header STREQUAL path AND EXISTS "${header}")
        list(APPEND sources "${header}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES sources)
    list(APPEND claimed ${sources})
    set_directory_properties(PROPERTIES TOV_CLAIMED_SOURCES "${claimed}")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(FILTER sources EXCLUDE REGEX "/tests/")
    list(FILTER sources EXCLUDE REGEX "/bench/")
    list(FILTER sources EXCLUDE REGEX "/testing/")
    foreach(module IN LISTS TOVANIQUE_MODULES)
      set(module_dir "${PROJECT_SOURCE_DIR}/${module}")
      string(FIND "${module_dir}" "${CMAKE_CURRENT_SOURCE_DIR}/" at)
      if(at EQUAL 0)
        list(FILTER sources EXCLUDE REGEX "^${module_dir}/")
      endif()
    endforeach()
    if(claimed)
      list(REMOVE_ITEM sources ${claimed})
    endif()
  endif()
  set(target tov_${ARG_NAME})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${target} PRIVATE ${TOV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  foreach(pkg IN LISTS ARG_PKG)
    string(MAKE_C_IDENTIFIER "${pkg}" pkg_id)
    if(NOT TARGET PkgConfig::PKG_${pkg_id})
      pkg_check_modules(PKG_${pkg_id} REQUIRED IMPORTED_TARGET ${pkg})
    endif()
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
  elseif(TOVANIQUE_TSAN)
    # A race fails the test; races inside uninstrumented system libraries are skipped.
    set(test_environment ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan-suppressions.txt")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_NAME} ${test_environment})
endfunction()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
