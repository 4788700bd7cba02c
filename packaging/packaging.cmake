# Installation and the Debian package: `cmake --install <build>` puts the
# program, its private libraries, the desktop entry, the package file type and
# the icon in place; `cpack` (in the build folder) makes a .deb of the same.
include(GNUInstallDirs)

# The viewer's libraries and the toolkit are private to the program: they live in their
# own folder, found through the programs' run path.
set(QVN_PRIVATE_LIBDIR lib/quorvane-viewer)
foreach(program quorvane-viewer qvnproof)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${QVN_PRIVATE_LIBDIR}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
set_target_properties(viewer_core qvn_core PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS viewer_core qvn_core qvn_toolkit
  LIBRARY DESTINATION ${QVN_PRIVATE_LIBDIR}
  RUNTIME DESTINATION ${QVN_PRIVATE_LIBDIR})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane-viewer.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane-viewer.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/src/viewer_core/assets/images/quorvanefile/viewer_shield.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME quorvane-viewer.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane-viewer)
set(CPACK_PACKAGE_VENDOR "QuorvaneFile")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for sealed proof packages (.qvnproof)")
set(CPACK_PACKAGE_DESCRIPTION
  "Opens QuorvaneFile proof packages, decrypts their media with the owner's password, and checks the media's fingerprint and the owner's signature. Includes qvnproof, the command-line verifier.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QuorvaneFile Viewer maintainers <maintainers@quorvane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Libraries are found by dpkg-shlibdeps; what is loaded at run time (QML
# modules, the controls style, media playback) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtmultimedia, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)
