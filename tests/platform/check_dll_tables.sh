#!/usr/bin/env bash
# Checks a Windows plug-in DLL's tables with objdump: it exports exactly
# VSTPluginMain and main, both at one address, and imports only DLLs that
# every Windows installation has (no MinGW runtime DLL).
set -euo pipefail
objdump=$1
dll=$2

dump=$("$objdump" -p "$dll")

# Export Address Table lines: "[   0] +base[   1] 1370 Export RVA"
# Name Pointer lines:          "[   0] VSTPluginMain"
declare -A rva_of_ordinal
while read -r index rva; do rva_of_ordinal[$index]=$rva; done < <(
  sed -n '/^Export Address Table/,/^\[Ordinal\/Name Pointer\] Table/p' <<<"$dump" |
    sed -n 's/^\s*\[\s*\([0-9]*\)\] +base\[\s*[0-9]*\] \([0-9a-f]*\) Export RVA.*/\1 \2/p')
names=()
while read -r index name; do names+=("$name=${rva_of_ordinal[$index]:-?}"); done < <(
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[\s*\([0-9]*\)\] \(.*\)$/\1 \2/p')

echo "exports: ${names[*]:-none}"
status=0
if [ ${#names[@]} -ne 2 ]; then echo "FAIL: expected exactly two export names"; status=1; fi
main_rva="" entry_rva=""
for n in "${names[@]}"; do
  case ${n%%=*} in
    VSTPluginMain) entry_rva=${n#*=} ;;
    main) main_rva=${n#*=} ;;
    *) echo "FAIL: unexpected export ${n%%=*}"; status=1 ;;
  esac
done
if [ -z "$entry_rva" ] || [ -z "$main_rva" ] || [ "$entry_rva" != "$main_rva" ] || [ "$entry_rva" = "?" ]; then
  echo "FAIL: VSTPluginMain ($entry_rva) and main ($main_rva) must be one address"; status=1
fi

imports=$(sed -n 's/^\s*DLL Name: \(.*\)$/\1/p' <<<"$dump")
echo "imports: $(echo $imports)"
[ -n "$imports" ] || { echo "FAIL: no import table found"; status=1; }
for dll_name in $imports; do
  case $(tr '[:upper:]' '[:lower:]' <<<"$dll_name") in
    kernel32.dll | user32.dll | gdi32.dll | gdiplus.dll | shell32.dll | ole32.dll | oleaut32.dll | \
      advapi32.dll | msvcrt.dll | comctl32.dll | imm32.dll | shlwapi.dll | uxtheme.dll | msimg32.dll) ;;
    *) echo "FAIL: imports $dll_name, which Windows does not ship"; status=1 ;;
  esac
done
exit $status
