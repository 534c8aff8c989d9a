# Included by the install script. zib_note_missing_folders runs before the first file is
# installed and notes which folders of ZIB_INSTALL_DIRS (relative to the prefix), and which
# of their parents, do not exist yet; zib_write_install_record runs after the last file and
# writes ZIB_INSTALL_RECORD for uninstall.cmake:
#   root <the prefix, under DESTDIR>
#   file <an installed file>        one line each
#   dir <a folder this install made> one line each, deepest last
# cpack installs into a staging folder, _CPack_Packages: that install keeps the record of
# the last real one.

cmake_policy(VERSION 3.25)

# An installed path as it is on disk: under DESTDIR, as file(INSTALL) puts it.
function(zib_on_disk path out)
  set(path "$ENV{DESTDIR}${path}")
  string(REGEX REPLACE "/+" "/" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(zib_install_root out)
  zib_on_disk("${CMAKE_INSTALL_PREFIX}" root)
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

function(zib_note_missing_folders)
  zib_install_root(root)
  set(missing "")
  foreach(relative IN LISTS ZIB_INSTALL_DIRS)
    set(folder "${root}/${relative}")
    while(NOT EXISTS "${folder}" AND NOT folder IN_LIST missing)
      list(APPEND missing "${folder}")
      get_filename_component(parent "${folder}" DIRECTORY)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
  set(ZIB_MISSING_FOLDERS "${missing}" PARENT_SCOPE)
endfunction()

function(zib_write_install_record)
  zib_install_root(root)
  if(root MATCHES "/_CPack_Packages/")
    return()
  endif()
  # A second install over the first made no new folders; the first one's still count.
  set(folders "")
  if(EXISTS "${ZIB_INSTALL_RECORD}")
    file(STRINGS "${ZIB_INSTALL_RECORD}" old)
    if("root ${root}" IN_LIST old)
      foreach(line IN LISTS old)
        if(line MATCHES "^dir (.*)$")
          list(APPEND folders "${CMAKE_MATCH_1}")
        endif()
      endforeach()
    endif()
  endif()
  foreach(folder IN LISTS ZIB_MISSING_FOLDERS)
    if(IS_DIRECTORY "${folder}" AND NOT folder IN_LIST folders)
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  set(text "root ${root}\n")
  foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    zib_on_disk("${installed}" installed)
    string(APPEND text "file ${installed}\n")
  endforeach()
  # Deepest last, so uninstall.cmake empties them from the end.
  list(SORT folders)
  foreach(folder IN LISTS folders)
    string(APPEND text "dir ${folder}\n")
  endforeach()
  file(WRITE "${ZIB_INSTALL_RECORD}" "${text}")
endfunction()
