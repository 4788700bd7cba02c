# Installation and the Debian package: `cmake --install <build>` puts the
# program, its private libraries, the desktop entry, the package file type, the
# icon, the AppStream metadata, the manual pages and the copyright and changelog
# in place; `cpack` (in the build folder) makes a .deb of the same.
# scripts/check-package (the test packaging_lint) checks that .deb with lintian.
include(GNUInstallDirs)

# ---- the package's fields ---------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane-viewer)
set(CPACK_PACKAGE_VENDOR "QuorvaneFile")
# Debian's synopsis: under 80 characters, no final full stop.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and verifier for sealed proof packages (.qvnproof)")
# The extended description, in lines of at most 80 characters; an empty line
# starts a new paragraph.
set(CPACK_PACKAGE_DESCRIPTION [=[
QuorvaneFile Viewer opens sealed proof packages (.qvnproof files). Opening a
package shows what its header says without decrypting anything. Given the
owner's password, the viewer decrypts the media into a private temporary file
and reports whether it is byte for byte the sealed file and whether the owner's
secp256k1 signature over the proof record recovers to the owner's address. It
shows the photo or video and saves a verified copy; it never changes a package
and does not check any public record.

The package also contains qvnproof, a command-line verifier that runs the
viewer's own checks and gives the same verdict, as text or JSON, with exit
statuses for scripts.]=])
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
# CPack gives any package with a shared library under /usr/lib a postinst and
# a postrm that run ldconfig. These libraries are private (the programs find
# them through their run path) and need no ldconfig, and the package needs no
# maintainer script at all: naming a postinst and a postrm of our own stops
# CPack's, and as neither file exists, none is shipped. (CPack warns that they
# are missing; short of giving up dpkg-shlibdeps, CPack 3.25 has no other way
# to leave the scripts out.)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${CMAKE_BINARY_DIR}/packaging/no-maintainer-scripts/postinst"
  "${CMAKE_BINARY_DIR}/packaging/no-maintainer-scripts/postrm")

# ---- the programs and their private libraries -------------------------------
# The viewer's libraries and the toolkit are private to the program: they live in their
# own folder, found through the programs' run path.
set(QVN_PRIVATE_LIBDIR lib/quorvane-viewer)
foreach(program quorvane-viewer qvnproof)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${QVN_PRIVATE_LIBDIR}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The reader of a verified file's own metadata, which both programs run as a
# process of their own, lives beside the private libraries.
if(TARGET qvn-media-facts)
  install(TARGETS qvn-media-facts RUNTIME DESTINATION ${QVN_PRIVATE_LIBDIR})
endif()
set_target_properties(qvn_viewer qvn_verifier PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS qvn_viewer qvn_verifier qvn_toolkit
  LIBRARY DESTINATION ${QVN_PRIVATE_LIBDIR}
  RUNTIME DESTINATION ${QVN_PRIVATE_LIBDIR})

# ---- desktop integration ----------------------------------------------------
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane-viewer.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane-viewer.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/src/viewer/assets/images/quorvanefile/viewer_shield.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME quorvane-viewer.svg)
# AppStream wants the metadata named after the component's id.
set(QVN_METAINFO ${CMAKE_CURRENT_LIST_DIR}/quorvane-viewer.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QVN_METAINFO})
file(STRINGS ${QVN_METAINFO} QVN_APPSTREAM_ID REGEX "<id>.*</id>" LIMIT_COUNT 1)
string(REGEX REPLACE ".*<id>(.*)</id>.*" "\\1" QVN_APPSTREAM_ID "${QVN_APPSTREAM_ID}")
install(FILES ${QVN_METAINFO}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME ${QVN_APPSTREAM_ID}.metainfo.xml)

# ---- documents: copyright, changelog, manual pages ---------------------------
# The changelog entry and the manual pages carry the project's version and a
# date: SOURCE_DATE_EPOCH's when it is set (for a reproducible package), else
# today's. They are made and compressed (gzip -9n: no name, no time stamp) when
# configuring, so that installing and packaging need only the programs built.
string(TIMESTAMP QVN_PACKAGE_DATE "%Y-%m-%d" UTC)
set(qvn_days Sun Mon Tue Wed Thu Fri Sat)
set(qvn_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
string(TIMESTAMP qvn_day "%w" UTC)
string(TIMESTAMP qvn_month "%m" UTC)
string(REGEX REPLACE "^0" "" qvn_month "${qvn_month}")
math(EXPR qvn_month "${qvn_month} - 1")
list(GET qvn_days ${qvn_day} qvn_day)
list(GET qvn_months ${qvn_month} qvn_month)
# RFC 2822, in English whatever the locale, as a Debian changelog needs it.
string(TIMESTAMP QVN_PACKAGE_DATE_RFC2822 "${qvn_day}, %d ${qvn_month} %Y %H:%M:%S +0000" UTC)

# Writes `template` with its @VARIABLES@ filled in as packaging/<name>.gz in
# the build folder, and sets `variable` to that file.
function(qvn_compressed_document variable template name)
  set(text ${CMAKE_BINARY_DIR}/packaging/${name})
  configure_file(${template} ${text} @ONLY)
  execute_process(COMMAND gzip -9n -c ${text}
    OUTPUT_FILE ${text}.gz
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${text}: ${failed}")
  endif()
  set(${variable} ${text}.gz PARENT_SCOPE)
endfunction()

set(QVN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quorvane-viewer)
qvn_compressed_document(qvn_changelog ${CMAKE_CURRENT_LIST_DIR}/changelog.in changelog)
qvn_compressed_document(qvn_viewer_manual ${CMAKE_CURRENT_LIST_DIR}/quorvane-viewer.1.in quorvane-viewer.1)
qvn_compressed_document(qvn_cli_manual ${CMAKE_CURRENT_LIST_DIR}/qvnproof.1.in qvnproof.1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${qvn_changelog} DESTINATION ${QVN_DOCDIR})
install(FILES ${qvn_viewer_manual} ${qvn_cli_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---- the package's own check ------------------------------------------------
# scripts/check-package makes the .deb in a temporary folder of its own, runs
# lintian on it and the AppStream, desktop entry and MIME checks on what it
# installs. It needs only the two programs (and their libraries) built. A
# sanitizer build makes no package worth checking, so it has no such test.
if(QVN_BUILD_TESTS AND NOT QVN_SANITIZE AND TARGET quorvane-viewer AND TARGET qvnproof)
  add_test(NAME packaging_lint
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging_lint PROPERTIES
    LABELS packaging
    ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND}"
    TIMEOUT 600)
endif()

include(CPack)
