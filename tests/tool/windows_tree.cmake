# The whole tool on Windows (run under Wine here): it exits with 0 and says nothing, leaves the
# brand's root and its common directory with the shared rights, read back with the system's own
# security query, and its last step deletes its user root and nothing else. Called by ctest with
# -DEMULATOR=<runner or empty> -DHEARTHKEEP=<tool> -DDESCRIPTOR=<hkdescriptor>
# -DWORK=<scratch directory>.
file(REMOVE_RECURSE "${WORK}")
set(appdata "${WORK}/appdata")
set(brandroot "${appdata}/trq_corva")
set(userroot "${brandroot}/hearthkeep")
file(MAKE_DIRECTORY "${WORK}/cwd" "${brandroot}/other" "${userroot}/hearthkeep/log")
file(WRITE "${brandroot}/other/keep.txt" "sibling")
file(WRITE "${userroot}/hearthkeep/log/old.log" "log")

# A path as the Windows program sees it: under Wine the file system's root is drive Z:.
function(windows_path out path)
  if(EMULATOR)
    string(REPLACE "/" "\\" path "${path}")
    set(path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

windows_path(appdata_w "${appdata}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "TRQ_APPDATADIR=${appdata_w}" ${EMULATOR} "${HEARTHKEEP}"
  WORKING_DIRECTORY "${WORK}/cwd"
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the tool exited with ${result}: ${errors}")
endif()
if(errors MATCHES "hearthkeep:")
  message(FATAL_ERROR "the tool reported failures: ${errors}")
endif()
if(NOT EXISTS "${brandroot}/other/keep.txt")
  message(FATAL_ERROR "the tool removed a sibling of its user root")
endif()
if(EXISTS "${userroot}")
  message(FATAL_ERROR "the user root ${userroot} is still there")
endif()

# Full control for the system, the administrators, everyone and the users, passed on to files
# and directories created inside. Wine keeps no access list of its own on a file: it turns the
# list into the permission bits and reads back the list those bits give, so there it is enough
# that everyone may now create, write and delete inside; and nothing created inside inherits a
# list there, so the common directory, which gets its rights by inheritance, is only checked to
# exist.
set(checked "${brandroot}" "${brandroot}/common")
if(EMULATOR)
  set(trustees WD)
  set(full "(0x1301ff|FA)")
  set(checked "${brandroot}")
else()
  set(trustees SY BA WD BU)
  set(full "(SDGA|GA|FA|0x1f01ff)")
endif()
foreach(dir "${brandroot}" "${brandroot}/common")
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "${dir} was not created")
  endif()
endforeach()
foreach(dir ${checked})
  windows_path(dir_w "${dir}")
  execute_process(COMMAND ${EMULATOR} "${DESCRIPTOR}" "${dir_w}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE descriptor ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the descriptor of ${dir} can not be read: ${errors}")
  endif()
  message(STATUS "${dir}: ${descriptor}")
  foreach(trustee ${trustees})
    if(NOT descriptor MATCHES "\\(A;OICI;${full};;;${trustee}\\)")
      message(FATAL_ERROR "${dir} does not give ${trustee} full control: ${descriptor}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK}")
