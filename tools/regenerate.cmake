# cmake -DASSETGEN=... -DASSETS_DIR=... -DWORK_DIR=... -DMODE=write|check -P regenerate.cmake
#
# Generates every ASSETS_DIR/src/X.txt into WORK_DIR/X. MODE=write then copies
# each result to ASSETS_DIR/X when its bytes differ (so unchanged assets keep
# their timestamps); MODE=check fails unless every result equals the committed
# file and every committed picture or icon has a source.

cmake_minimum_required(VERSION 3.21)  # file(COPY_FILE ... ONLY_IF_DIFFERENT)

foreach(var ASSETGEN ASSETS_DIR WORK_DIR MODE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "regenerate.cmake: ${var} is not set")
    endif()
endforeach()
if(NOT MODE STREQUAL "write" AND NOT MODE STREQUAL "check")
    message(FATAL_ERROR "regenerate.cmake: MODE must be write or check, not '${MODE}'")
endif()

set(src_dir "${ASSETS_DIR}/src")
file(GLOB_RECURSE sources RELATIVE "${src_dir}" "${src_dir}/*.txt")
list(SORT sources)
if(NOT sources)
    message(FATAL_ERROR "no sources under ${src_dir}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
set(failures "")  # one fault a line
set(expected "")
foreach(source IN LISTS sources)
    string(REGEX REPLACE "\\.txt$" "" asset "${source}")
    list(APPEND expected "${asset}")
    get_filename_component(folder "${WORK_DIR}/${asset}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(
        COMMAND "${ASSETGEN}" "${src_dir}/${source}" "${WORK_DIR}/${asset}"
        RESULT_VARIABLE status
        ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        string(STRIP "${errors}" errors)
        string(APPEND failures "${errors}\n")
        continue()
    endif()

    if(MODE STREQUAL "write")
        file(COPY_FILE "${WORK_DIR}/${asset}" "${ASSETS_DIR}/${asset}" ONLY_IF_DIFFERENT)
    elseif(NOT EXISTS "${ASSETS_DIR}/${asset}")
        string(APPEND failures "assets/${asset} is missing: run the 'assets' target\n")
    else()
        file(SHA256 "${WORK_DIR}/${asset}" made)
        file(SHA256 "${ASSETS_DIR}/${asset}" committed)
        if(NOT made STREQUAL committed)
            string(APPEND failures "assets/${asset} differs from what src/${source} makes: run the 'assets' target\n")
        endif()
    endif()
endforeach()

if(MODE STREQUAL "check")
    file(GLOB_RECURSE committed RELATIVE "${ASSETS_DIR}" "${ASSETS_DIR}/*.gif" "${ASSETS_DIR}/*.ico")
    foreach(asset IN LISTS committed)
        if(NOT asset MATCHES "^src/" AND NOT asset IN_LIST expected)
            string(APPEND failures "assets/${asset} has no source assets/src/${asset}.txt\n")
        endif()
    endforeach()
endif()

list(LENGTH sources count)
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
if(MODE STREQUAL "write")
    message(STATUS "${count} assets regenerated")
else()
    message(STATUS "${count} assets match their sources")
endif()
