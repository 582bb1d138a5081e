#!/usr/bin/env bash
# scripts/test-env ends its private X server with the test, also one that
# missed its SIGTERM, and the server never holds the output of whoever runs
# the test (ctest reads it through a pipe and waits for it to close).
set -u
wrapper="$QUARVEL_SOURCE/scripts/test-env"
dir=$(mktemp -d)
trap 'kill -KILL $(cat "$dir/pid" 2>/dev/null) 2>/dev/null; rm -rf "$dir"' EXIT

# An X server asleep through its SIGTERM: it names its display, then sleeps
# on, its output still open.
cat > "$dir/Xvfb" <<'SERVER'
#!/usr/bin/env bash
trap '' TERM
echo $$ > "$FAKE_XVFB_PID"
echo 99 >&5
exec sleep 600
SERVER
chmod +x "$dir/Xvfb"

fail=0
check() { "${@:2}" || { echo "FAILED: $1"; fail=1; }; }

mkfifo "$dir/out"
PATH="$dir:$PATH" FAKE_XVFB_PID="$dir/pid" "$wrapper" --xvfb 1x1x24 -- sh -c 'echo "ran on $DISPLAY"' > "$dir/out" &
test_env=$!
SECONDS=0
got=$(timeout 30 cat "$dir/out")  # ends once every writer has let go of the pipe
read_rc=$?
took=$SECONDS
check "the test's output comes through and its pipe closes (read: $read_rc, '$got')" \
  test "$read_rc" = 0 -a "$got" = "ran on :99"
check "the wrapper is done within seconds ($took s)" test "$took" -le 20
if kill -0 "$test_env" 2>/dev/null; then
  echo "FAILED: the wrapper still waits for its server"
  fail=1
  kill -KILL "$test_env"
fi
wait "$test_env"
check "the wrapper passes on the test's exit code ($?)" test $? = 0
check "the server is gone" test ! -d "/proc/$(cat "$dir/pid")"
[ $fail = 0 ] && echo PASSED
exit $fail
