# What `cmake --install` puts beside the two programs, and the Debian package
# that CPack makes of it (scripts/package.sh).
include(GNUInstallDirs)

# Manual pages and the changelog are installed compressed, as Debian wants them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(SAVERKIT_COMPRESSED)
foreach(source docs/man/saverkit.1 docs/man/saver.6 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${output}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND SAVERKIT_COMPRESSED ${output})
endforeach()
add_custom_target(saverkit_compressed_docs ALL DEPENDS ${SAVERKIT_COMPRESSED})

set(SAVERKIT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/saverkit)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/saverkit.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT saverkit)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/saver.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT saverkit)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz packaging/copyright
        DESTINATION ${SAVERKIT_DOC_DIR} COMPONENT saverkit)
install(FILES README.md docs/package-manifest.md docs/linux-screensaver.md
        DESTINATION ${SAVERKIT_DOC_DIR} COMPONENT saverkit)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME saverkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Saverkit developers <saverkit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slide-show screen savers: runtime and command-line kit")
set(CPACK_PACKAGE_DESCRIPTION
    "A saver is one executable: the runtime with a package of pictures, videos,\n"
    "music, captions and settings appended. saverkit packs a folder of photos or\n"
    "a manifest into a saver, inspects and renders savers, and registers a saver\n"
    "as one of XScreenSaver's display modes.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened only when a saver needs them: video and music, MIDI, more picture formats.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libmpv2, libfluidsynth3, timgm6mb-soundfont, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
include(CPack)
