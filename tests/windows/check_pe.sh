#!/bin/sh
# check_pe.sh OBJDUMP EXE...: every program imports only Windows' own DLLs (the runtime is
# linked in, nothing has to lie beside the exe) and is marked for ASLR with 64-bit entropy
# and for DEP.
set -eu
objdump=$1
shift
[ -x "$(command -v "$objdump")" ] || { echo "check_pe: $objdump is missing (binutils-mingw-w64-x86-64)"; exit 1; }
# Windows' DLLs the programs may use; a MinGW runtime DLL (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1) or anything else is a fault.
allowed=" kernel32.dll advapi32.dll msvcrt.dll ws2_32.dll winhttp.dll user32.dll gdi32.dll
  shell32.dll shlwapi.dll ole32.dll oleaut32.dll comctl32.dll comdlg32.dll uxtheme.dll
  windowscodecs.dll dwmapi.dll imm32.dll version.dll crypt32.dll bcrypt.dll secur32.dll "
status=0
for exe in "$@"; do
  dump=$("$objdump" -p "$exe") || { echo "$exe: objdump failed"; status=1; continue; }
  dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || { echo "$exe: no imports found"; status=1; }
  for dll in $dlls; do
    case $allowed in
      *" $dll "* | *" $dll
"*) ;;
      *) echo "$exe imports $dll, which is not Windows' own"; status=1 ;;
    esac
  done
  flags=$(printf '%s\n' "$dump" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
  # 0x20 high-entropy VA, 0x40 dynamic base (ASLR), 0x100 NX compatible (DEP).
  if [ -z "$flags" ] || [ $((0x$flags & 0x160)) -ne $((0x160)) ]; then
    echo "$exe: DllCharacteristics ${flags:-missing}, wants 0x160 set"
    status=1
  fi
  echo "$(basename "$exe"): $(echo $dlls), DllCharacteristics $flags"
done
exit $status
