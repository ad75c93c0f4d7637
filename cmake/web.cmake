# The browser build's libraries, in place of the packages the native build finds. Bullet,
# Recast/Detour and SQLite are compiled here from the Debian source packages that
# scripts/fetch-web-sources unpacked into SF_WEB_DEPS, at the versions the native build links;
# the header-only libraries are Debian's own headers, seen through a folder of links so that
# the rest of /usr/include stays out of an emscripten compile.

set(SF_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Where fetch-web-sources put the sources")
set(_src "${SF_WEB_DEPS}/src")
foreach(dir bullet/src recastnavigation/Recast sqlite3)
  if(NOT EXISTS "${_src}/${dir}")
    message(FATAL_ERROR "${_src}/${dir} is missing: run scripts/fetch-web-sources ${SF_WEB_DEPS}")
  endif()
endforeach()

# libc++ 13 has no <coroutine> and no std::bit_cast: app/web/compat fills them in.
set(_compat "${PROJECT_SOURCE_DIR}/app/web/compat")
add_compile_options("SHELL:-isystem ${_compat}" -Wno-deprecated-experimental-coroutine)

set(_headers "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${_headers}")
foreach(dir glm nlohmann CLI stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-web-deps")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${_headers}/${dir}" SYMBOLIC)
endforeach()

# tinygltf (the models' loader) is one header beside them.
if(NOT EXISTS "/usr/include/tiny_gltf.h")
  message(FATAL_ERROR "/usr/include/tiny_gltf.h is missing: run scripts/install-deps")
endif()
file(CREATE_LINK "/usr/include/tiny_gltf.h" "${_headers}/tiny_gltf.h" SYMBOLIC)

add_library(sf_web_headers INTERFACE)
target_include_directories(sf_web_headers SYSTEM INTERFACE "${_headers}")
add_library(glm::glm ALIAS sf_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS sf_web_headers)
add_library(CLI11::CLI11 ALIAS sf_web_headers)
set(SF_STB_INCLUDE_DIR "${_headers}" CACHE PATH "" FORCE)
# The renderer's GL header is emscripten's own (WebGL 2 is OpenGL ES 3.0).
file(CREATE_LINK "${EMSCRIPTEN_SYSROOT}/include/GLES3" "${_headers}/GLES3" SYMBOLIC)
set(SF_GLES3_INCLUDE_DIR "${_headers}" CACHE PATH "" FORCE)

# Bullet at -O2 whatever the build type: at -Os it runs several times slower in WebAssembly.
add_library(sf_web_bullet STATIC
  "${_src}/bullet/src/btLinearMathAll.cpp"
  "${_src}/bullet/src/btBulletCollisionAll.cpp"
  "${_src}/bullet/src/btBulletDynamicsAll.cpp")
target_include_directories(sf_web_bullet SYSTEM PUBLIC "${_src}/bullet/src")
target_compile_options(sf_web_bullet PRIVATE -O2 -w)
add_library(PkgConfig::BULLET ALIAS sf_web_bullet)

file(GLOB _recast_sources
  "${_src}/recastnavigation/Recast/Source/*.cpp"
  "${_src}/recastnavigation/Detour/Source/*.cpp"
  "${_src}/recastnavigation/DetourCrowd/Source/*.cpp")
add_library(sf_recast STATIC ${_recast_sources})
target_include_directories(sf_recast SYSTEM PUBLIC
  "${_src}/recastnavigation/Recast/Include"
  "${_src}/recastnavigation/Detour/Include"
  "${_src}/recastnavigation/DetourCrowd/Include")
target_compile_options(sf_recast PRIVATE -O2 -w)

# The options Debian builds its library with, less the extensions the game does not use and
# with no threads (the page has one). No write-ahead log: the page copies the save folder to
# the browser's storage between frames, and with a rollback journal the database file alone
# is then a whole committed save, whichever files that copy caught.
add_library(sf_web_sqlite STATIC "${SF_WEB_DEPS}/sqlite3-amalgamation/sqlite3.c")
target_include_directories(sf_web_sqlite SYSTEM PUBLIC "${SF_WEB_DEPS}/sqlite3-amalgamation")
target_compile_definitions(sf_web_sqlite PRIVATE
  SQLITE_THREADSAFE=0 SQLITE_OMIT_WAL SQLITE_OMIT_LOAD_EXTENSION SQLITE_SECURE_DELETE SQLITE_MAX_SCHEMA_RETRY=25
  SQLITE_MAX_DEFAULT_PAGE_SIZE=32768)
target_compile_options(sf_web_sqlite PRIVATE -O2 -w)
add_library(SQLite::SQLite3 ALIAS sf_web_sqlite)

# clang's -Wall warns of two things the sources do on purpose: services overload start() beside
# WorldService's, and a few tests combine booleans with & to avoid branches.
target_compile_options(sf_warnings INTERFACE -Wno-overloaded-virtual -Wno-bitwise-instead-of-logical)
# -O2 for everything: -O3 makes the download larger for no measured gain.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

# C++ exceptions are caught in the game's own code (a bad scene, a failing sequence), so
# everything from here on is built with them; Bullet, Recast and SQLite above never throw and
# are built without, at full speed.
add_compile_options(-fexceptions)
