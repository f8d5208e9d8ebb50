# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by `cpack` (tools/package.sh) from what `cmake --install`
# installs under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelvory developers")
set(CPACK_PACKAGE_CONTACT "Kelvory developers <maintainers@users.noreply.c-seed-9a73d29c.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the programs link come from dpkg-shlibdeps; Qt loads the platform
# plugin at run time, and the window asks for the Liberation fonts by name, so those two
# are listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# Without it the window still opens on Wayland, through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder for the CW telemetry beacon of AMSAT-OSCAR 7")
# CPack puts the summary above this extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Kelvory reads what radio amateurs copy of the Morse-code telemetry beacon
of the satellite AMSAT-OSCAR 7 (AO-7), from a log file or from text typed
or pasted into its window, and turns every frame into engineering values:
solar panel currents, battery voltages, temperatures and RF power. It shows
one frame at a time with an optional limit check, charts a channel over
all frames, and writes a report and a CSV table beside the log. A recording
of the receiver's audio during a pass (WAV, FLAC, Ogg, MP3) is decoded by
its own beacon decoder into such a log first.
.
The command-line exporter kelvory-csv prints the same table, streams the
rows of a decoder's output as they arrive, and follows a growing log;
kelvory-listen prints the beacon log of a recording. A short sample
recording and its log are in /usr/share/kelvory/examples.")

include(CPack)
