#!/usr/bin/env bash
# Each library of the layer lives in one module of a process: no program and
# no other library carries a copy of its code or data. Copies gave a process
# two of gdi::Bitmap's vtable and of the layer's statics (AddressSanitizer
# stops such a program with an ODR violation; two serials of temporary names
# would hand out one name twice).
set -u
owners=(libplatform_text.so libplatform_fs.so libplatform_gdi.so libplatform_gdiplus.so)
strong() {
  # The linker's own markers (_end and the like) are in every module.
  nm -C --defined-only "$1" | awk '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' |
    grep -v -x -E '_edata|_end|__bss_start|_init|_fini' | sort -u
}
fail=0
for owner in "${owners[@]}"; do
  [ -f "$QUARVEL_BIN/$owner" ] || { echo "FAILED: no $owner"; fail=1; continue; }
  theirs=$(mktemp)
  strong "$QUARVEL_BIN/$owner" > "$theirs"
  for f in "$QUARVEL_BIN"/*.so "$QUARVEL_BIN"/quarvel "$QUARVEL_BIN"/tappel; do
    [ "$(basename "$f")" = "$owner" ] && continue
    copies=$(strong "$f" | comm -12 - "$theirs" | head -3)
    [ -n "$copies" ] && { echo "FAILED: $(basename "$f") copies $owner: $copies"; fail=1; }
  done
  rm -f "$theirs"
done
[ $fail = 0 ] && echo PASSED
exit $fail
