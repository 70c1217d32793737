# The Debian package: the launcher as the command "Game", the game program
# beside the tools, the desktop entry and its icon (drawn by make-icon at
# build time). scripts/package builds it with cpack.
include(GNUInstallDirs)
set(pkg borvik)
install(TARGETS game-launcher DESTINATION games)
install(TARGETS Game DESTINATION lib/games/${pkg})
install(TARGETS make-gamedata level-check model-viewer DESTINATION bin)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/borvik.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/${pkg})

set(icon ${CMAKE_BINARY_DIR}/packaging/borvik.png)
add_custom_command(OUTPUT ${icon} COMMAND make-icon ${icon} 64 DEPENDS make-icon)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/changelog
  "${pkg} (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * Built from the project's sources.\n\n"
  " -- Game developers <game@example.org>  ${changelog_date}\n")
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_target(package_files ALL DEPENDS ${icon} ${changelog})
install(FILES ${icon} DESTINATION share/icons/hicolor/64x64/apps)
install(FILES ${changelog} DESTINATION share/doc/${pkg})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${pkg})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${pkg}_${PROJECT_VERSION}_amd64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Game developers <game@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "third-person shooter by the sea")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Borvik walks through levels by the sea and inside buildings, fights bots,
 collects keys, med kits and cash and leaves through the exit. All the
 game's text is Russian. The package also holds the level designers'
 tools: the demo data generator, the level check and the model viewer.")
# The libraries come from dpkg-shlibdeps; the archiver, the fonts and
# Mesa's drivers are run or read, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "7zip, fonts-dejavu-core, fonts-dejavu-extra, libgl1-mesa-dri")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}.deb)
include(CPack)
