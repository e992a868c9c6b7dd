# The platform-independent backend as one static library, trolvin_core, with the
# seed catalogue compiled in. Shared by the main build and the fuzz build, so both
# test the same sources with the same dependencies.
get_filename_component(TROLVIN_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

find_package(PkgConfig REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)

include(${CMAKE_CURRENT_LIST_DIR}/platform_library.cmake)

configure_file(${TROLVIN_ROOT}/src/version.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/version.h @ONLY)

# The seed catalogue ships inside the program: a generated source holds its bytes
# and is regenerated whenever the document changes.
set(TROLVIN_SEED_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/seed_bundle_data.cpp)
add_custom_command(OUTPUT ${TROLVIN_SEED_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${TROLVIN_ROOT}/seeds/bambu_lab.json
          -DOUTPUT=${TROLVIN_SEED_SOURCE} -DFILE_NAME=bambu_lab.json
          -P ${TROLVIN_ROOT}/cmake/embed_seed_document.cmake
  DEPENDS ${TROLVIN_ROOT}/seeds/bambu_lab.json ${TROLVIN_ROOT}/cmake/embed_seed_document.cmake
  COMMENT "Embedding seeds/bambu_lab.json")

# What loading and hashing the bundle needs, as a library of its own: a build
# step hashes the compiled-in bundle with it before the rest of the core is built.
set(TROLVIN_SEED_MODEL_SOURCES catalogue/seed_bundle support/text_keys support/unicode_text json/json_strict
    json/json_fields support/sha256 catalogue/bundle_hash)
list(TRANSFORM TROLVIN_SEED_MODEL_SOURCES REPLACE "(.+)" "${TROLVIN_ROOT}/src/core/\\1.cpp")
add_library(trolvin_seed_model STATIC ${TROLVIN_SEED_MODEL_SOURCES} ${TROLVIN_SEED_SOURCE})
target_include_directories(trolvin_seed_model PUBLIC ${TROLVIN_ROOT}/src ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(trolvin_seed_model PUBLIC nlohmann_json::nlohmann_json fmt::fmt trolvin_platform)

add_executable(write_embedded_bundle_hash ${TROLVIN_ROOT}/src/tools/write_embedded_bundle_hash.cpp)
target_link_libraries(write_embedded_bundle_hash PRIVATE trolvin_seed_model)
set(TROLVIN_BUNDLE_HASH_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_bundle_hash.cpp)
add_custom_command(OUTPUT ${TROLVIN_BUNDLE_HASH_SOURCE}
  COMMAND write_embedded_bundle_hash ${TROLVIN_BUNDLE_HASH_SOURCE}
  DEPENDS write_embedded_bundle_hash
  COMMENT "Hashing the compiled-in seed bundle")

# Every subsystem folder below src/core, and any folder added to it later.
file(GLOB_RECURSE TROLVIN_CORE_SOURCES CONFIGURE_DEPENDS ${TROLVIN_ROOT}/src/core/*.cpp)
list(REMOVE_ITEM TROLVIN_CORE_SOURCES ${TROLVIN_SEED_MODEL_SOURCES})
add_library(trolvin_core STATIC ${TROLVIN_CORE_SOURCES} ${TROLVIN_BUNDLE_HASH_SOURCE})
target_link_libraries(trolvin_core PUBLIC trolvin_seed_model trolvin_platform SQLiteCpp PkgConfig::SQLITE3
                      PkgConfig::PUGIXML PkgConfig::ZLIB)

# The file name the system loads a library by: its soname, whose ABI the
# header compiled against describes.
function(trolvin_soname OUT LIBRARY)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${LIBRARY}" OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "SONAME +([^\n ]+)" _ "${headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "No SONAME in ${LIBRARY}")
  endif()
  set(${OUT} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# libzip is loaded by the 3MF reader when it first reads a file (see
# src/core/print_files/libzip.h), so the core compiles against its header only
# and is told the library's file name: the soname of the libzip built against,
# whose ABI the header describes.
target_include_directories(trolvin_core PUBLIC ${LIBZIP_INCLUDE_DIRS})
find_library(TROLVIN_LIBZIP_LIBRARY NAMES zip HINTS ${LIBZIP_LIBRARY_DIRS} REQUIRED)
if(WIN32)
  get_filename_component(TROLVIN_LIBZIP_FILE_NAME "${TROLVIN_LIBZIP_LIBRARY}" NAME_WE)
  string(APPEND TROLVIN_LIBZIP_FILE_NAME ".dll")
else()
  trolvin_soname(TROLVIN_LIBZIP_FILE_NAME "${TROLVIN_LIBZIP_LIBRARY}")
endif()
target_compile_definitions(trolvin_core PRIVATE TROLVIN_LIBZIP_FILE_NAME="${TROLVIN_LIBZIP_FILE_NAME}")

# ICU's common library is loaded at the first look at a character's properties
# (src/core/support/unicode_text.h): the core compiles against its headers only
# and is told the soname of the library built against.
target_include_directories(trolvin_seed_model PUBLIC ${ICU_INCLUDE_DIRS})
find_library(TROLVIN_ICUUC_LIBRARY NAMES icuuc HINTS ${ICU_LIBRARY_DIRS} REQUIRED)
trolvin_soname(TROLVIN_ICUUC_FILE_NAME "${TROLVIN_ICUUC_LIBRARY}")
target_compile_definitions(trolvin_seed_model PRIVATE TROLVIN_ICUUC_FILE_NAME="${TROLVIN_ICUUC_FILE_NAME}")

# libsecret (and GLib with it) is loaded when a printer's secret is first
# stored or read (src/core/printers/secret_service.cpp): the core compiles
# against its headers only.
pkg_check_modules(LIBSECRET REQUIRED libsecret-1)
target_include_directories(trolvin_core PRIVATE ${LIBSECRET_INCLUDE_DIRS})

# GnuTLS is loaded when the server's certificate is first made or read (see
# src/core/network/gnutls_library.h); the core compiles against its header only.
pkg_check_modules(GNUTLS REQUIRED gnutls)
target_include_directories(trolvin_core PUBLIC ${GNUTLS_INCLUDE_DIRS})
find_library(TROLVIN_GNUTLS_LIBRARY NAMES gnutls HINTS ${GNUTLS_LIBRARY_DIRS} REQUIRED)
trolvin_soname(TROLVIN_GNUTLS_FILE_NAME "${TROLVIN_GNUTLS_LIBRARY}")
target_compile_definitions(trolvin_core PRIVATE TROLVIN_GNUTLS_FILE_NAME="${TROLVIN_GNUTLS_FILE_NAME}")
# `test_printer` connects through the links module, loaded for that command only.
target_compile_definitions(trolvin_core PRIVATE TROLVIN_LINKS_MODULE_FILE_NAME="trolvin-links${CMAKE_SHARED_MODULE_SUFFIX}")
