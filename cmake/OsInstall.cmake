# What `cmake --install` puts on a machine, in two components:
#   tool  the program, its manual page and its documents;
#   dev   the static library, its public headers, the CMake package and the pkg-config file.
# The platform seam and the platform layers' headers are private to the library and stay here.
include(CMakePackageConfigHelpers)

set(OS_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/osservices)
set(OS_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS hearthkeep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
# Stripping drops the resource store appended to the program: write its version back.
if(TARGET hkresource)
  install(CODE "execute_process(COMMAND \"$<TARGET_FILE:hkresource>\" set
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hearthkeep\"
                  VERSION ${OS_VERSION_PACKED} COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT tool)
endif()

install(TARGETS osservices EXPORT osservicesTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
file(GLOB OS_PUBLIC_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/os/include/*.h)
install(FILES ${OS_PUBLIC_HEADERS} ${CMAKE_BINARY_DIR}/os/include/os_build.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/osservices COMPONENT dev)
install(EXPORT osservicesTargets NAMESPACE osservices:: DESTINATION ${OS_CMAKE_PACKAGE_DIR}
        COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/osservicesConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/cmake/osservicesConfig.cmake
                              INSTALL_DESTINATION ${OS_CMAKE_PACKAGE_DIR})
# A new major version may change what callers rely on.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/osservicesConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/osservicesConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/osservicesConfigVersion.cmake
        DESTINATION ${OS_CMAKE_PACKAGE_DIR} COMPONENT dev)

# pkg-config: the link dependencies of the imported target, as flags.
file(RELATIVE_PATH OS_PC_PREFIX_FROM_PCDIR /${OS_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" OS_PC_PREFIX_FROM_PCDIR "${OS_PC_PREFIX_FROM_PCDIR}")
set(OS_PC_LINK_LIBS "")
foreach(lib ${CMAKE_THREAD_LIBS_INIT} ${CMAKE_DL_LIBS})
  if(lib MATCHES "^-")
    string(APPEND OS_PC_LINK_LIBS " ${lib}")
  else()
    string(APPEND OS_PC_LINK_LIBS " -l${lib}")
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/osservices.pc.in ${CMAKE_BINARY_DIR}/osservices.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/osservices.pc DESTINATION ${OS_PKGCONFIG_DIR} COMPONENT dev)

# The manual page and the documents, compressed the way Debian keeps them (no name, no time).
function(os_gzip source target)
  add_custom_command(OUTPUT ${target}
                     COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${source} ${target}
                     DEPENDS ${source} VERBATIM)
endfunction()

if(NOT WIN32)
  set(OS_MAN_PAGE ${CMAKE_BINARY_DIR}/docs/hearthkeep.8.gz)
  set(OS_CHANGELOG ${CMAKE_BINARY_DIR}/docs/changelog.gz)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/docs/changelog
                 @ONLY)
  os_gzip(${CMAKE_SOURCE_DIR}/docs/hearthkeep.8 ${OS_MAN_PAGE})
  os_gzip(${CMAKE_BINARY_DIR}/docs/changelog ${OS_CHANGELOG})
  add_custom_target(os_docs ALL DEPENDS ${OS_MAN_PAGE} ${OS_CHANGELOG})

  install(FILES ${OS_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT tool)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/hearthkeep.tmpfiles.conf
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT tool)
  # Each Debian package carries its own copyright and changelog.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${OS_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${OS_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libosservices-dev COMPONENT dev)
endif()
