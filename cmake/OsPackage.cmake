# Debian packages through CPack (`cpack --preset deb`), one per install component:
#   hearthkeep         the tool and its manual page; its postinst runs the tool, so the shared
#                      data root exists once the package is installed;
#   libosservices-dev  the static library, its headers, the CMake package and pkg-config file.
# Name and version are the project's; the contact is the packages' maintainer.
set(CPACK_PACKAGE_CONTACT "${OS_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL tool dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME hearthkeep)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOL_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/deb/postinst
                                            ${CMAKE_SOURCE_DIR}/packaging/deb/postrm)
set(CPACK_DEBIAN_TOOL_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
    "prepares the suite's shared, writable data root
hearthkeep creates the suite's data root /var/lib/trq_corva and its common
directory, writable by every user of the machine, with access lists that
every file created below inherits. The package runs it after installation.
Removing or purging the package keeps the data root: it holds users' data.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libosservices-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "operating-system services layer of the hearthkeep suite
The static library osservices with its C++17 headers: configuration and
directory layout, environment and profiles, access rights, logging, strings
and UTF-8/UTF-16, files, memory, synchronisation, threads, time, processes,
resources, an XML reader and task messages. A program links it through the
CMake package (find_package(osservices), target osservices::osservices) or
through pkg-config (osservices).")

include(CPack)
