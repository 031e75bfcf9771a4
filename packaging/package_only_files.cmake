# Run by CPack once it has installed the files into its staging folder, before
# it makes the .deb: adds what only the Debian package needs, so that a plain
# install into a prefix carries none of it.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${staged}/share/lintian/overrides)
file(COPY_FILE ${CPACK_HADITH_LINTIAN_OVERRIDES} ${staged}/share/lintian/overrides/${CPACK_PACKAGE_NAME})
