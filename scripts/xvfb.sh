#!/usr/bin/env bash
# Runs a command with a private Xvfb server as its display and stops the server after.
# usage: scripts/xvfb.sh WIDTHxHEIGHT command [args...]
set -euo pipefail
size=$1
shift
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset +extension XTEST 3>"$fdfile" 2>/dev/null &
xpid=$!
cleanup() { kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; rm -f "$fdfile"; }
trap cleanup EXIT
# A busy machine may take a while to start it; a server that died is not waited for.
for _ in $(seq 1 600); do
  [ -s "$fdfile" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.1
done
num=$(head -n1 "$fdfile")
if [ -z "$num" ]; then echo "xvfb: the server did not start" >&2; exit 1; fi
export DISPLAY=":$num"
status=0
"$@" || status=$?
exit $status
