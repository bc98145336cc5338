# `cpack -G DEB` in the build folder: a Debian package of what `cmake --install`
# installs, its dependencies found from the programs' libraries (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME songhound)
set(CPACK_PACKAGE_VENDOR "Wexmoor Software")
set(CPACK_PACKAGE_CONTACT "${SONGHOUND_SUPPORT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find MP3 songs by a piece of their names and play them")
set(CPACK_PACKAGE_DESCRIPTION
    "Songhound finds the MP3 files under the folders you set whose names hold a
piece of text, lists them and hands them to your own music player. It shows
each song's length, size and genre, keeps favourites as an M3U playlist, edits
ID3v1 tags, writes song lists as text or HTML and lives in the system tray.
songhound-cli does the same work in a terminal.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SONGHOUND_HOME_PAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its platform plug-ins at run time, so no library names them:
# without one of these the program cannot open a window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mpv | vlc | audacious")

include(CPack)
