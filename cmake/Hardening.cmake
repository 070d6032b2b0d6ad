# The game hardened as a distribution builds its programs (Debian's dpkg-buildflags with
# hardening=+all, Fedora's redhat-rpm-config): position independence, so that it loads at a
# random address; checks of the C library's string and memory functions where their buffers'
# sizes are known (_FORTIFY_SOURCE, level 3 where the compiler and the C library have it, as
# recent distributions give it; in optimised builds only, as it needs the optimiser); a guard
# against overwritten return addresses (-fstack-protector-strong) and against a stack grown past
# its guard page (-fstack-clash-protection); the processor's checks of indirect jumps and returns
# (-fcf-protection, x86 only); and the table of library calls read-only once loaded (RELRO,
# BIND_NOW). Each compiler flag is given only where the compiler takes it, and _FORTIFY_SOURCE
# only where the build's own flags do not set it already (a distribution's CPPFLAGS).
#
# On by default but in the sanitized builds: AddressSanitizer checks the calls that
# _FORTIFY_SOURCE would replace, and nothing of those builds is shipped.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)
if(CITY_SANITIZE)
  set(city_hardening_default OFF)
else()
  set(city_hardening_default ON)
endif()
option(CITY_HARDENING "Build the game with a distribution's hardening flags"
       ${city_hardening_default})

set(city_hardening_flags)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "CITY_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    list(APPEND city_hardening_flags ${flag})
  endif()
endforeach()
# Level 3 checks calls on buffers whose size is known only at run time too, where the C library
# and the compiler have it (glibc 2.34 and g++ 12 or clang 9); else level 2.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=3")
  check_cxx_source_compiles("#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error no level 3
#endif
int main() { return 0; }" CITY_HAS_FORTIFY_SOURCE_3)
  unset(CMAKE_REQUIRED_FLAGS)
  set(level 2)
  if(CITY_HAS_FORTIFY_SOURCE_3)
    set(level 3)
  endif()
  list(APPEND city_hardening_flags
       $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=${level}>)
endif()
check_pie_supported()

# city_harden(target...): the game's own targets, hardened; what links them (tests, benchmarks)
# keeps its own flags.
function(city_harden)
  if(NOT CITY_HARDENING)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${city_hardening_flags})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
      target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
    else()
      # Code for a position-independent program: a library's -fPIC would make every call of a
      # function that another library might replace an indirect one.
      target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
  endforeach()
endfunction()
