#!/usr/bin/env bash
# The drawing layer lives in one module of a process: neither the programs
# nor the layer's other libraries carry a copy of its code or data. Copies
# gave a process two of gdi::Bitmap's vtable and of the layer's statics
# (AddressSanitizer stops such a program with an ODR violation).
set -u
fail=0
for f in "$QUARVEL_BIN"/*.so "$QUARVEL_BIN"/quarvel "$QUARVEL_BIN"/tappel; do
  module=$(basename "$f")
  # Strong global definitions (code, data) of the layer's namespaces.
  while read -r ns name; do
    case "$ns:$module" in
      gdi:libplatform_gdi.so | Gdiplus:libplatform_gdiplus.so) ;;
      *) echo "FAILED: $module defines $name"; fail=1 ;;
    esac
  done < <(nm -C --defined-only "$f" | awk '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; print }' |
           sed -nE 's/^ *((vtable|typeinfo|typeinfo name|guard variable) for )?(gdi|Gdiplus)::/\3 &/p')
done
[ $fail = 0 ] && echo PASSED
exit $fail
