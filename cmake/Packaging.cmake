# Desktop integration and the Debian package: the window icon compiled into
# the program, the desktop entry, the hicolor icons, the AppStream metainfo and
# the CPack settings. Included from the top level once the tavix target exists.

# The desktop entry and the metainfo are named after this id; main.cpp hands the
# same id to Qt as the desktop file name, so Wayland compositors match the window.
set(TAVIX_APP_ID "org.example.tavix")
set(TAVIX_DATA_DIR "${PROJECT_SOURCE_DIR}/data")
set(TAVIX_ICON_SIZES 16 22 24 32 48 64 128 256)

# The window icon: the committed PNGs, so no SVG plugin is needed at run time.
# An object library keeps the rcc rule in this directory and its objects (with
# their static registration) are linked straight into the program.
set(tavix_icon_pngs "")
foreach(size IN LISTS TAVIX_ICON_SIZES)
    list(APPEND tavix_icon_pngs "${TAVIX_DATA_DIR}/icons/tavix-${size}.png")
endforeach()
add_library(tavix_icon OBJECT)
qt_add_resources(tavix_icon tavix_icon
    PREFIX "/"
    BASE "${TAVIX_DATA_DIR}"
    FILES ${tavix_icon_pngs})
target_link_libraries(tavix PRIVATE tavix_icon)

# A release date for the metainfo; SOURCE_DATE_EPOCH fixes it for reproducible builds.
string(TIMESTAMP tavix_build_date "%Y-%m-%d" UTC)
set(TAVIX_RELEASE_DATE "${tavix_build_date}"
    CACHE STRING "Release date (YYYY-MM-DD) written in the AppStream metainfo")

# The web site is a build setting, so it is escaped before it lands in XML.
string(REPLACE "&" "&amp;" TAVIX_XML_WEB_SITE "${TAVIX_WEB_SITE}")
string(REPLACE "<" "&lt;" TAVIX_XML_WEB_SITE "${TAVIX_XML_WEB_SITE}")
string(REPLACE ">" "&gt;" TAVIX_XML_WEB_SITE "${TAVIX_XML_WEB_SITE}")
set(TAVIX_METAINFO "${PROJECT_BINARY_DIR}/data/${TAVIX_APP_ID}.metainfo.xml")
configure_file("${TAVIX_DATA_DIR}/${TAVIX_APP_ID}.metainfo.xml.in" "${TAVIX_METAINFO}" @ONLY)
set(TAVIX_DESKTOP_FILE "${TAVIX_DATA_DIR}/${TAVIX_APP_ID}.desktop")

install(FILES "${TAVIX_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${TAVIX_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${TAVIX_DATA_DIR}/icons/tavix.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size IN LISTS TAVIX_ICON_SIZES)
    install(FILES "${TAVIX_DATA_DIR}/icons/tavix-${size}.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
        RENAME tavix.png)
endforeach()

# The Debian package. Its dependencies come from the binary (dpkg-shlibdeps);
# the icon cache and the desktop database are refreshed by Debian's own triggers.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavix")
set(CPACK_PACKAGE_VENDOR "Tavix")
set(CPACK_PACKAGE_CONTACT "${TAVIX_AUTHOR_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep simple tables of personal information")
# Wrapped by hand: Debian wants the long description in short lines.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Tavix keeps simple tables of personal information. You define Topics,"
    "such as doctors, medicines or contractors, each with up to four column"
    "names, and keep rows of four text fields for each Topic. Tables can be"
    "sorted, reordered by dragging and printed. Everything is kept in plain"
    "tab-separated text files in the user's preferences folder.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAVIX_WEB_SITE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavix <${TAVIX_AUTHOR_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVIX_WEB_SITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without it a Wayland session falls back to X11 through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
