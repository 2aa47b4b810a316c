#!/bin/sh
# Link launcher of the test extensions: cmake/self-contained-link.sh READELF -- <link command...>
#
# Runs the link as given. When the program it made needs no shared library but the C library's own (libc,
# libm, the loader), it is linked again as a self-contained position-independent program (-static-pie): a
# test starts a fresh extension process for every run, and such a program starts without the loader's work
# of finding, mapping and relocating shared libraries. Shared libraries named on the command line that the
# first link left out (nothing used them) are left out of the second. When the second link fails or warns,
# the first program stays.
set -u
readelf=$1
shift 2

"$@" || exit $?

out=
previous=
for arg in "$@"; do
  if [ "$previous" = "-o" ]; then
    out=$arg
  fi
  previous=$arg
done
[ -n "$out" ] && [ -f "$out" ] || exit 0

needed=$("$readelf" -d "$out" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p') || exit 0
for lib in $needed; do
  case $lib in
    libc.so.*|libm.so.*|ld-linux*.so.*) ;;
    *) exit 0 ;;
  esac
done

# The same command without shared libraries and with -static-pie, into a file beside the output.
candidate="$out.self-contained"
first=1
previous=
for arg in "$@"; do
  if [ $first = 1 ]; then
    set --
    first=0
  fi
  if [ "$previous" = "-o" ]; then
    arg=$candidate
  fi
  previous=$arg
  # (-static-libstdc++ and -static-libgcc are implied, and beside -static-pie they would make a program
  # that still asks for the loader.)
  case $arg in
    *.so|*.so.[0-9]*|-static-libstdc++|-static-libgcc) continue ;;
  esac
  set -- "$@" "$arg"
done
set -- "$@" -static-pie

# Kept only when it truly stands alone: no program interpreter, no shared library.
self_contained() {
  "$readelf" -lW "$1" 2>/dev/null | grep -q 'LOAD' || return 1
  ! "$readelf" -lW "$1" 2>/dev/null | grep -q 'INTERP' && ! "$readelf" -d "$1" 2>/dev/null | grep -q '(NEEDED)'
}

log="$out.self-contained.log"
if "$@" >"$log" 2>&1 && [ ! -s "$log" ] && self_contained "$candidate"; then
  mv -f "$candidate" "$out"
  rm -f "$log"
else
  rm -f "$candidate" "$log"
fi
exit 0
