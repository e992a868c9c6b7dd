# Per-OS pieces behind the small interfaces in src/platform/*.h, as the static
# library trolvin_platform. Only the folder of the system being built for is
# compiled; a port adds its own folder (src/platform/windows) beside linux.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(TROLVIN_PLATFORM_FOLDER linux)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(TROLVIN_PLATFORM_FOLDER windows)
else()
  message(FATAL_ERROR "No platform folder for ${CMAKE_SYSTEM_NAME} in src/platform")
endif()

file(GLOB TROLVIN_PLATFORM_SOURCES CONFIGURE_DEPENDS ${TROLVIN_ROOT}/src/platform/${TROLVIN_PLATFORM_FOLDER}/*.cpp)
add_library(trolvin_platform STATIC ${TROLVIN_PLATFORM_SOURCES})
target_include_directories(trolvin_platform PUBLIC ${TROLVIN_ROOT}/src)
target_link_libraries(trolvin_platform PUBLIC fmt::fmt ${CMAKE_DL_LIBS})

# Where the installed program finds its modules (the window, the server),
# relative to its own folder, and the modules' file names as their targets write them.
include(GNUInstallDirs)
file(RELATIVE_PATH TROLVIN_MODULE_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR}/trolvin)
target_compile_definitions(trolvin_platform PRIVATE
  TROLVIN_MODULE_FROM_BINDIR="${TROLVIN_MODULE_FROM_BINDIR}"
  TROLVIN_SHELL_MODULE_FILE_NAME="trolvin-shell${CMAKE_SHARED_MODULE_SUFFIX}"
  TROLVIN_LINKS_MODULE_FILE_NAME="trolvin-links${CMAKE_SHARED_MODULE_SUFFIX}")
set(TROLVIN_SERVE_MODULE_FILE_NAME "trolvin-serve${CMAKE_SHARED_MODULE_SUFFIX}")
