# `cmake --install build/default --prefix P`: the engine as a package a new
# game builds on (find_package(Colorgame) with P on CMAKE_PREFIX_PATH).
# Installed: the engine modules, the game template (core/), the toolkit,
# helpers and widgets, the runner a game's own main calls, their headers
# under include/colorgame, the default font and texbake. Not installed: this
# game's own libraries (coloring, samples, environment) and its assets.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

get_target_property(cg_engine_modules engine INTERFACE_LINK_LIBRARIES)
# Library target -> name in the package (Colorgame::NAME).
set(cg_package_libs ${cg_engine_modules} engine engine_inspector core toolkit helpers widgets app_runner)
set_target_properties(core PROPERTIES EXPORT_NAME template)
set_target_properties(app_runner PROPERTIES EXPORT_NAME runner)
set_target_properties(engine_inspector PROPERTIES EXPORT_NAME inspector)

# The modules name the source tree as their include folder: only while building.
foreach(t ${cg_package_libs})
  set(prop INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(dirs ${t} ${prop})
  if(dirs)
    list(TRANSFORM dirs REPLACE "^(${CMAKE_SOURCE_DIR})$" "$<BUILD_INTERFACE:\\1>")
    set_target_properties(${t} PROPERTIES ${prop} "${dirs}")
  endif()
endforeach()

set(cg_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/colorgame)
set(cg_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Colorgame)
set(cg_data_dir ${CMAKE_INSTALL_DATADIR}/colorgame)
install(TARGETS ${cg_package_libs} EXPORT ColorgameTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/colorgame
        INCLUDES DESTINATION ${cg_include_dir})
if(TARGET texbake)
  install(TARGETS texbake EXPORT ColorgameTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
foreach(dir engine core toolkit helpers widgets app/runner)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/ DESTINATION ${cg_include_dir}/${dir}
          FILES_MATCHING PATTERN "*.hpp")
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/fonts/ DESTINATION ${cg_data_dir}/fonts)
install(EXPORT ColorgameTargets NAMESPACE Colorgame:: DESTINATION ${cg_config_dir})

# What the config file finds again: the system packages the modules link.
if(TARGET CLI11::CLI11)
  set(CG_HAVE_CLI11 ON)
else()
  set(CG_HAVE_CLI11 OFF)
endif()
if(TARGET PkgConfig::LZ4)
  set(CG_HAVE_LZ4 ON)
else()
  set(CG_HAVE_LZ4 OFF)
endif()
# Linked whole into a game: types named in scene files register from static initialisers.
set(CG_WHOLE_LIBS)
foreach(t ${cg_engine_modules} core toolkit helpers widgets app_runner)
  get_target_property(kind ${t} TYPE)
  get_target_property(name ${t} EXPORT_NAME)
  if(NOT name)
    set(name ${t})
  endif()
  if(kind STREQUAL "STATIC_LIBRARY")
    list(APPEND CG_WHOLE_LIBS ${name})
  endif()
endforeach()
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/ColorgameConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/ColorgameConfig.cmake
                              INSTALL_DESTINATION ${cg_config_dir} PATH_VARS cg_data_dir)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/ColorgameConfigVersion.cmake
                                 VERSION 1.0 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/ColorgameConfig.cmake
              ${CMAKE_BINARY_DIR}/package/ColorgameConfigVersion.cmake DESTINATION ${cg_config_dir})
