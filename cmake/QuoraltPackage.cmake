# The Debian package: cpack -G DEB in the build folder gives
# quoralt_<version>_<arch>.deb with everything `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME quoralt)
set(CPACK_PACKAGE_VENDOR "Orvessa")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Captures whole web pages as images and PDF documents")
set(CPACK_PACKAGE_DESCRIPTION
    "Quoralt browses to a page, stitches the whole page, everything below the fold included, into one picture and saves it as JPG, BMP, GIF or a page of a PDF document. quoralt-grab does the same from the command line, also without a display.")
set(CPACK_PACKAGE_CONTACT "Quoralt developers <quoralt@orvessa.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvessa.example/quoralt/")
# The libraries come from dpkg-shlibdeps; these no library shows: quoralt-grab
# starts Xvfb (with xauth) where there is no display, and pages need fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xvfb, xauth, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")

include(CPack)
