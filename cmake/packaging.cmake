# Installation beyond the two programs: the desktop entry, the AppStream metainfo, the
# icons, the manual pages and the example data (debian/ packages what this installs).
# Everything takes the version from project().
include(GNUInstallDirs)

set(MATFIT_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
# Reverse-DNS under example.org, the domain of the project's own contact address;
# it is reserved for examples, so the id claims no one else's name.
set(MATFIT_APPSTREAM_ID org.example.matfit)

# The version's last two parts are the release year and month * 100 + day (2026.527 is
# 27 May 2026); the metainfo and the manual pages date the release with it.
math(EXPR matfit_month "${PROJECT_VERSION_TWEAK} / 100")
math(EXPR matfit_day "${PROJECT_VERSION_TWEAK} % 100")
set(matfit_year ${PROJECT_VERSION_PATCH})
string(REGEX REPLACE "^([0-9])$" "0\\1" matfit_month_2 ${matfit_month})
string(REGEX REPLACE "^([0-9])$" "0\\1" matfit_day_2 ${matfit_day})
set(MATFIT_RELEASE_DATE "${matfit_year}-${matfit_month_2}-${matfit_day_2}")

# debian/changelog's newest entry must be this version on this date: the package takes
# its version from there and its file times (SOURCE_DATE_EPOCH) from the date.
set(matfit_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
if(EXISTS ${matfit_changelog})
  set(matfit_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR matfit_month_index "${matfit_month} - 1")
  list(GET matfit_month_names ${matfit_month_index} matfit_month_name)
  file(STRINGS ${matfit_changelog} matfit_changelog_head LIMIT_COUNT 1)
  file(STRINGS ${matfit_changelog} matfit_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT matfit_changelog_head MATCHES "^matfit \\(${PROJECT_VERSION}\\) "
     OR NOT matfit_changelog_trailer MATCHES ", ${matfit_day_2} ${matfit_month_name} ${matfit_year} ")
    message(FATAL_ERROR "debian/changelog's newest entry must be version ${PROJECT_VERSION} dated "
                        "${matfit_day_2} ${matfit_month_name} ${matfit_year}, as project() says: add an entry "
                        "with dch -v ${PROJECT_VERSION}")
  endif()
endif()

if(UNIX AND NOT APPLE)
  set(matfit_packaging_out ${CMAKE_BINARY_DIR}/packaging)
  set(matfit_metainfo ${matfit_packaging_out}/${MATFIT_APPSTREAM_ID}.metainfo.xml)
  configure_file(${MATFIT_PACKAGING}/matfit.metainfo.xml.in ${matfit_metainfo} @ONLY)
  install(FILES ${MATFIT_PACKAGING}/matfit.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${matfit_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  set(matfit_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${MATFIT_PACKAGING}/icons/matfit.svg DESTINATION ${matfit_icons}/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${MATFIT_PACKAGING}/icons/${size}x${size}/matfit.png DESTINATION ${matfit_icons}/${size}x${size}/apps)
  endforeach()

  foreach(page matfit.1 matfit-cli.1)
    configure_file(${MATFIT_PACKAGING}/man/${page}.in ${matfit_packaging_out}/${page} @ONLY)
    install(FILES ${matfit_packaging_out}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  # Outside the documents folder, which minimal systems leave out.
  install(FILES ${PROJECT_SOURCE_DIR}/examples/glass_density.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/matfit/examples)
endif()

# The README's screenshot program; built only when asked for (script/screenshots).
add_subdirectory(${MATFIT_PACKAGING}/screenshots ${CMAKE_BINARY_DIR}/packaging/screenshots EXCLUDE_FROM_ALL)
