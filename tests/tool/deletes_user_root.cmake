# Runs the tool in a data root and a working directory of its own and checks its last step:
# the user root tree goes, with a read-only file and a link to a directory outside it, and
# nothing else does. Called by ctest with -DHEARTHKEEP=<tool> -DWORK=<scratch directory>.
file(REMOVE_RECURSE "${WORK}")
set(appdata "${WORK}/appdata")
set(brandroot "${appdata}/trq_corva")
set(userroot "${brandroot}/hearthkeep")
set(outside "${WORK}/outside")
file(MAKE_DIRECTORY "${WORK}/cwd" "${outside}" "${brandroot}/other" "${userroot}/hearthkeep/log"
     "${userroot}/common")
file(WRITE "${WORK}/cwd/keep.txt" "cwd")
file(WRITE "${outside}/keep.txt" "outside")
file(WRITE "${brandroot}/other/keep.txt" "sibling")
file(WRITE "${userroot}/hearthkeep/log/old.log" "log")
file(WRITE "${userroot}/common/readonly.txt" "ro")
file(CHMOD "${userroot}/common/readonly.txt" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
file(CREATE_LINK "${outside}" "${userroot}/link" SYMBOLIC)

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "TRQ_APPDATADIR=${appdata}" "${HEARTHKEEP}"
  WORKING_DIRECTORY "${WORK}/cwd"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the tool exited with ${result}")
endif()
foreach(kept "${WORK}/cwd/keep.txt" "${outside}/keep.txt" "${brandroot}/other/keep.txt")
  if(NOT EXISTS "${kept}")
    message(FATAL_ERROR "the tool removed ${kept}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${brandroot}/common")
  message(FATAL_ERROR "the root common directory ${brandroot}/common was not created")
endif()
if(EXISTS "${userroot}" OR IS_SYMLINK "${userroot}/link")
  message(FATAL_ERROR "the user root ${userroot} is still there")
endif()
file(REMOVE_RECURSE "${WORK}")
