# Checks that every library includes only from the libraries it may use
# (doc/architecture.md, "Layers"). Run as a script by the suite
# "layer_links": cmake -DSOURCE_DIR=<the source tree> -P BandeliLayerCheck.cmake
#
# A file's layer is its folder; util/ holds two libraries (the query and
# text helpers, the rest are seams), report/ one per subfolder, and
# report/designer/ two: the designer's logic (the files of the library
# bandeli_report_designer_logic, read from that folder's CMakeLists.txt)
# and the designer's windows, which may use the logic but not the other
# way round. An
# include is read as the layer it names ("connection/Conexao.h"), a bare
# name as a file beside the includer. Includes in angle brackets (Qt, the
# system) are not this check's business: the link checks of
# cmake/BandeliLinkCheck.cmake keep widgets out of the engine.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(_util_helpers TGerais TParametrosSQL TextOps)

# The designer's logic: every file its library lists.
file(READ ${SOURCE_DIR}/report/designer/CMakeLists.txt _designer_cmake)
string(REGEX MATCH "add_library\\(bandeli_report_designer_logic[^)]*\\)" _designer_logic_block "${_designer_cmake}")
string(REGEX MATCHALL "[A-Za-z0-9_]+\\.(h|cpp)" _designer_logic "${_designer_logic_block}")
if(NOT _designer_logic)
  message(FATAL_ERROR "report/designer/CMakeLists.txt names no file of bandeli_report_designer_logic")
endif()

# The layers each layer may include from; its own is always allowed.
set(_allowed_seams "")
set(_allowed_connection seams)
set(_allowed_util seams connection)
set(_allowed_queue seams connection util)
set(_allowed_demo seams connection)
set(_allowed_schema seams connection util queue)
set(_allowed_report seams connection)
set(_allowed_report/preview seams connection report)
set(_allowed_report/devices seams connection report report/preview)
set(_allowed_report/designer/logic seams connection report)
set(_allowed_report/designer seams connection report report/preview report/devices report/designer/logic)
set(_allowed_report/explorer seams connection report report/preview report/devices report/designer
  report/designer/logic)
# The print routine implements the queues' print interface, a header that
# needs no library: the report engine and its windows may include it.
set(_allowed_files_report queue/ReportPrinting.h)
foreach(_ui preview devices designer designer/logic explorer)
  set(_allowed_files_report/${_ui} queue/ReportPrinting.h)
endforeach()

# The layer of a path relative to the source tree ("" when none: app/,
# tests/, benchmarks/ may use everything).
function(_layer_of path out)
  set(layer "")
  if(path MATCHES "^util/([A-Za-z0-9_]+)\\.[a-z]+$")
    list(FIND _util_helpers "${CMAKE_MATCH_1}" helper)
    if(helper GREATER -1)
      set(layer util)
    else()
      set(layer seams)
    endif()
  elseif(path MATCHES "^report/(preview|devices|designer|explorer)/")
    set(layer "report/${CMAKE_MATCH_1}")
    get_filename_component(name "${path}" NAME)
    list(FIND _designer_logic "${name}" logic)
    if(layer STREQUAL "report/designer" AND logic GREATER -1)
      set(layer report/designer/logic)
    endif()
  elseif(path MATCHES "^(connection|queue|demo|schema|report)/[^/]+$")
    set(layer "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(_faults "")
set(_checked 0)
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/util/*.h ${SOURCE_DIR}/util/*.cpp
  ${SOURCE_DIR}/connection/*.h ${SOURCE_DIR}/connection/*.cpp
  ${SOURCE_DIR}/queue/*.h ${SOURCE_DIR}/queue/*.cpp
  ${SOURCE_DIR}/demo/*.h ${SOURCE_DIR}/demo/*.cpp
  ${SOURCE_DIR}/schema/*.h ${SOURCE_DIR}/schema/*.cpp
  ${SOURCE_DIR}/report/*.h ${SOURCE_DIR}/report/*.cpp)
foreach(source ${_sources})
  _layer_of("${source}" layer)
  if(layer STREQUAL "")
    continue()
  endif()
  math(EXPR _checked "${_checked} + 1")
  get_filename_component(folder "${source}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(NOT included MATCHES "/")
      set(included "${folder}/${included}")
    endif()
    _layer_of("${included}" target)
    if(target STREQUAL layer)
      continue()
    endif()
    if(target STREQUAL "" AND NOT EXISTS "${SOURCE_DIR}/${included}")
      continue() # generated (moc) or a name found on another include path
    endif()
    list(FIND _allowed_${layer} "${target}" ok)
    list(FIND _allowed_files_${layer} "${included}" okFile)
    if(ok EQUAL -1 AND okFile EQUAL -1)
      list(APPEND _faults "${source} (${layer}) includes ${included} (${target})")
    endif()
  endforeach()
endforeach()

if(_faults)
  list(JOIN _faults "\n  " text)
  message(FATAL_ERROR "Includes across the layers' allowed links:\n  ${text}")
endif()
message(STATUS "layer links hold in ${_checked} files")
