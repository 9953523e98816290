# Run by CPack on the package's staging tree: adds the link that turns the face-name
# alias on, /etc/fonts/conf.d/65-quorvel-cjk.conf, pointing at the installed file.
# The link crosses from /etc to /usr, so it is absolute.
set(name 65-quorvel-cjk.conf)
set(target ${CPACK_PACKAGING_INSTALL_PREFIX}/share/fontconfig/conf.avail/${name})
if(NOT EXISTS ${CPACK_TEMPORARY_DIRECTORY}${target})
  message(FATAL_ERROR "the package has no ${target} to link to")
endif()
file(MAKE_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}/etc/fonts/conf.d)
file(CREATE_LINK ${target} ${CPACK_TEMPORARY_DIRECTORY}/etc/fonts/conf.d/${name} SYMBOLIC)
