# Writes the project's link graph as its CMake files declare it, for
# scripts/check-layers.sh: every target built here, with its type, its folder, its
# sources and the libraries it names in target_link_libraries (direct links only, not
# what CMake derives from them, so that a cycle stays a cycle).
#
#   tov_write_link_graph_at_end()
#     Called once from the top-level CMakeLists.txt; when the configure step has read
#     every folder it writes <build>/link-graph.txt, one fact a line, tab-separated:
#       source-dir  <dir>
#       target      <name>  <type>  <folder, relative to the source dir>
#       link        <name>  <library it names>
#       source      <name>  <file, relative to the source dir>

function(tov_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tov_collect_targets("${sub}" sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tov_write_link_graph)
  tov_collect_targets("${PROJECT_SOURCE_DIR}" targets)
  set(tab "\t")
  set(lines "source-dir${tab}${PROJECT_SOURCE_DIR}\n")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${dir}")
    string(APPEND lines "target${tab}${target}${tab}${type}${tab}${folder}\n")
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      foreach(link IN LISTS links)
        # A link named from another folder comes between "::@(id)" and "::@" markers.
        if(link MATCHES "^::@")
          continue()
        endif()
        string(APPEND lines "link${tab}${target}${tab}${link}\n")
      endforeach()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(sources)
      foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE "${source}")
          set(source "${dir}/${source}")
        endif()
        file(RELATIVE_PATH source "${PROJECT_SOURCE_DIR}" "${source}")
        string(APPEND lines "source${tab}${target}${tab}${source}\n")
      endforeach()
    endif()
  endforeach()
  file(WRITE "${PROJECT_BINARY_DIR}/link-graph.txt" "${lines}")
endfunction()

macro(tov_write_link_graph_at_end)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL tov_write_link_graph)
endmacro()
