# Shared helpers for the project's modules.
#
#   tov_add_module(NAME <name> [DEPS <targets...>] [PKG <pkg-config names...>])
#     Builds a static library tov_<name> from every .cpp and .h under the calling folder
#     (tests/, bench/ and testing/ excluded, and so are sub-folders listed in
#     TOVANIQUE_MODULES, which are modules of their own): one folder is one library, so
#     the folder a file sits in decides its library. Headers are listed as sources so
#     that every header belongs to exactly one library, which scripts/check-layers.sh
#     relies on. The repository root is the include root, so headers are included as
#     "platform/foundation/ErrorOr.h".
#
#   tov_add_tests(NAME <name> [DEPS <targets...>] [FOLDERS <folders...>])
#     Builds tests/*.cpp of the calling folder, and of each sibling folder named in
#     FOLDERS (relative to the calling one), into <name>_tests, registered with CTest
#     under the label <name>. A subsystem whose libraries share one test program keeps
#     each library's tests beside it and names their folders here.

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
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PKG" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tov_add_module(${ARG_NAME}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_directory_property(declared TOV_MODULE)
  if(declared)
    message(FATAL_ERROR "tov_add_module(${ARG_NAME}): ${CMAKE_CURRENT_SOURCE_DIR} already holds tov_${declared}; "
      "give each library a folder of its own")
  endif()
  set_directory_properties(PROPERTIES TOV_MODULE ${ARG_NAME})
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
  cmake_parse_arguments(ARG "" "NAME" "DEPS;FOLDERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  foreach(folder IN LISTS ARG_FOLDERS)
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" ABSOLUTE)
    if(NOT IS_DIRECTORY "${folder}")
      message(FATAL_ERROR "tov_add_tests(${ARG_NAME}): no folder ${folder}")
    endif()
    file(GLOB folder_sources CONFIGURE_DEPENDS "${folder}/tests/*.cpp")
    list(APPEND sources ${folder_sources})
  endforeach()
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
