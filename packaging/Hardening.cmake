# The hardening Debian builds its packages with, for every native target made
# after this file is included: a canary in each function that keeps an array
# or hands out a local's address, the checked forms of the C library's string
# and memory functions where the size is known, a position-independent
# executable, and relocations resolved at start and then made read-only.
# The flags are written here rather than asked of dpkg-buildflags, so any
# machine builds the same game.

# The browser edition is WebAssembly: its loader and C library know none of
# this. The Windows linker makes every executable relocatable (ASLR) and its
# data not executable by itself, and a PE file has no RELRO to ask for.
if(EMSCRIPTEN OR WIN32)
  return()
endif()

add_compile_options(-fstack-protector-strong -fPIE)
# The checked functions need the optimiser to know the sizes; a Debug build
# compiles without it and would only get glibc's warning. A level given in
# CXXFLAGS (a packager's own) is left as it is; a compiler that fortifies by
# default is told the level without a redefinition warning.
# hardening-check and lintian find no checked call in the game all the same:
# the compiler proves every call it could check in range.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
# -fPIE rather than CMake's POSITION_INDEPENDENT_CODE, which builds static
# libraries as -fPIC, the code for shared libraries: the engine library is only
# ever linked into executables.
add_link_options(-pie)
# Read-only relocations and binding at start, where the linker knows them:
# an ELF linker does, Apple's has neither.
check_linker_flag(CXX -Wl,-z,relro BOSCO_LINKER_TAKES_RELRO)
if(BOSCO_LINKER_TAKES_RELRO)
  add_link_options(-Wl,-z,relro)
endif()
check_linker_flag(CXX -Wl,-z,now BOSCO_LINKER_TAKES_BIND_NOW)
if(BOSCO_LINKER_TAKES_BIND_NOW)
  add_link_options(-Wl,-z,now)
endif()
