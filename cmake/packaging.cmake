# Installation beyond the two programs (desktop entry, AppStream metainfo, icons, the
# documents a Debian package carries) and the CPack settings for the .deb that
# script/package builds. Everything takes the version from project().
include(GNUInstallDirs)

set(MATFIT_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
# Reverse-DNS under example.org, the domain of the project's own contact address;
# it is reserved for examples, so the id claims no one else's name.
set(MATFIT_APPSTREAM_ID org.example.matfit)

# The version's last two parts are the release year and month * 100 + day (2026.527 is
# 27 May 2026); the metainfo and the Debian changelog date the release with it.
math(EXPR matfit_month "${PROJECT_VERSION_TWEAK} / 100")
math(EXPR matfit_day "${PROJECT_VERSION_TWEAK} % 100")
set(matfit_year ${PROJECT_VERSION_PATCH})
string(REGEX REPLACE "^([0-9])$" "0\\1" matfit_month_2 ${matfit_month})
string(REGEX REPLACE "^([0-9])$" "0\\1" matfit_day_2 ${matfit_day})
set(MATFIT_RELEASE_DATE "${matfit_year}-${matfit_month_2}-${matfit_day_2}")

# The changelog wants the RFC 2822 form with the weekday (Sakamoto's method, 0 = Sunday).
set(matfit_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(matfit_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(matfit_weekday_names Sun Mon Tue Wed Thu Fri Sat)
math(EXPR matfit_month_index "${matfit_month} - 1")
list(GET matfit_month_offsets ${matfit_month_index} matfit_month_offset)
list(GET matfit_month_names ${matfit_month_index} matfit_month_name)
set(matfit_y ${matfit_year})
if(matfit_month LESS 3)
  math(EXPR matfit_y "${matfit_y} - 1")
endif()
math(EXPR matfit_weekday
     "(${matfit_y} + ${matfit_y} / 4 - ${matfit_y} / 100 + ${matfit_y} / 400 + ${matfit_month_offset} + ${matfit_day}) % 7")
list(GET matfit_weekday_names ${matfit_weekday} matfit_weekday_name)
set(MATFIT_RELEASE_RFC2822 "${matfit_weekday_name}, ${matfit_day} ${matfit_month_name} ${matfit_year} 00:00:00 +0000")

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

  # The manual pages and what a Debian package carries beside its documents: the
  # copyright, a changelog (compressed without a time stamp, so builds repeat) and
  # lintian's note on the example's encoding.
  set(MATFIT_RELEASE_YEAR ${matfit_year})
  configure_file(${MATFIT_PACKAGING}/debian/copyright.in ${matfit_packaging_out}/copyright @ONLY)
  install(FILES ${matfit_packaging_out}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${MATFIT_PACKAGING}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME matfit)
  foreach(document debian/changelog man/matfit.1 man/matfit-cli.1)
    get_filename_component(name ${document} NAME)
    configure_file(${MATFIT_PACKAGING}/${document}.in ${matfit_packaging_out}/${name} @ONLY)
    execute_process(COMMAND gzip -9 --no-name --stdout ${matfit_packaging_out}/${name}
                    OUTPUT_FILE ${matfit_packaging_out}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${matfit_packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${matfit_packaging_out}/matfit.1.gz ${matfit_packaging_out}/matfit-cli.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/glass_density.csv DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# The README's screenshot program; built only when asked for (script/screenshots).
add_subdirectory(${MATFIT_PACKAGING}/screenshots ${CMAKE_BINARY_DIR}/packaging/screenshots EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME matfit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # all four parts; CPack would drop the last
set(CPACK_PACKAGE_VENDOR "matfit 开发组")
set(CPACK_PACKAGE_CONTACT "matfit 开发组 <matfit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "materials data model fitting tool (ridge regression)")
set(CPACK_PACKAGE_DESCRIPTION
    "材料数据模型拟合工具, a desktop tool for materials engineers. It loads
a CSV file of samples (one recipe per row, the features first and the
property in the last column), fits a ridge-regression model whose
regularisation is chosen by 5-fold cross-validation, reports R², MSE and
RMSE, draws a scatter chart of measured versus fitted values and the
distribution of the relative residuals, and exports the model and the
residuals as CSV files. matfit-cli does the same without a window.")
set(CPACK_STRIP_FILES ON)
if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt 6 and QCustomPlot libraries come from dpkg-shlibdeps; the window's Chinese
# text needs a CJK font, and Qt's own dialog texts need Qt's translations (read at run
# time, so no library pulls them in).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
