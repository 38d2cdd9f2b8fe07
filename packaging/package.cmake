# The Debian package, made by CPack from the install rules: `cpack` in the build folder
# writes sonvela_<version>_<arch>.deb there (scripts/package.sh does it all).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonvela)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sonvela developers")
set(CPACK_PACKAGE_CONTACT "${SONVELA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "acoustic design of auditoriums to the Russian building code")
# Paragraphs are parted by an empty line; CPack indents the lines as the control file wants.
set(CPACK_PACKAGE_DESCRIPTION [=[Sonvela checks auditoriums (drama, opera and concert halls, conference and
multi-purpose halls) against section 13 of SNiP 23-03-2003 “Protection against
noise”: the space-planning and reverberation check with its printed report,
the average sound absorption coefficient of a hall from a materials base, and
a graphical editor of hall sections that finds the first reflections for every
line of seats. sonvela-cli does the same checks without a display. The user
interface is in Russian.

Sonvela - акустическое проектирование зрительных залов. Программа проверяет
залы драматических и оперных театров, концертные, конференц-залы и
многоцелевые залы по разделу 13 СНиП 23-03-2003 «Защита от шума»: проверка
объемно-планировочного решения и реверберации с печатным отчетом, средний
коэффициент звукопоглощения зала по базе материалов и графический редактор
разрезов зала, который находит первые отражения для каждой линии зрительских
мест. sonvela-cli выполняет те же расчеты без экрана.]=])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SONVELA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link come from dpkg-shlibdeps (libqt6svg6 with them, which also
# holds the SVG plugins for the icons); what Qt loads at run time does not show there: the
# image formats of scanned underlays (TIFF), the toolkit's Russian texts, and the Arial and
# Times metric fonts the reports are laid out in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-translations-l10n, fonts-liberation")
# A Wayland desktop runs the windows natively with it, else through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The desktop, MIME and icon caches are refreshed by the triggers of their own packages:
# no maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# cpack installs what is built and builds nothing itself: the install rules need only the
# programs and the files they depend on, not the tests and benchmarks of `all`.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
