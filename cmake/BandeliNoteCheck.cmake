# Checks that doc/architecture.md names every source file of the program,
# so that a newcomer finds each file's folder and purpose there. Run as a
# script by the suite "note_names":
#   cmake -DSOURCE_DIR=<the source tree> -P BandeliNoteCheck.cmake
# A file counts as named when its base name ("QueueCore" for
# queue/QueueCore.h and .cpp) stands in the note as a word of its own.

cmake_policy(SET CMP0057 NEW) # if(IN_LIST)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(READ ${SOURCE_DIR}/doc/architecture.md _note)
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
  ${SOURCE_DIR}/util/*.h ${SOURCE_DIR}/util/*.cpp
  ${SOURCE_DIR}/connection/*.h ${SOURCE_DIR}/connection/*.cpp
  ${SOURCE_DIR}/queue/*.h ${SOURCE_DIR}/queue/*.cpp
  ${SOURCE_DIR}/demo/*.h ${SOURCE_DIR}/demo/*.cpp
  ${SOURCE_DIR}/schema/*.h ${SOURCE_DIR}/schema/*.cpp
  ${SOURCE_DIR}/report/*.h ${SOURCE_DIR}/report/*.cpp)

set(_missing "")
set(_names "")
foreach(source ${_sources})
  get_filename_component(name "${source}" NAME_WE)
  if(name IN_LIST _names)
    continue()
  endif()
  list(APPEND _names "${name}")
  if(NOT _note MATCHES "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
    list(APPEND _missing "${source}")
  endif()
endforeach()

if(_missing)
  list(JOIN _missing "\n  " text)
  message(FATAL_ERROR "doc/architecture.md names nowhere:\n  ${text}\nSay in its file index what each is for.")
endif()
list(LENGTH _names _count)
message(STATUS "doc/architecture.md names all ${_count} source names")
