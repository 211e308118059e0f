#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the web server and the three batch servers
# on the embedded database (or on the database VARN_DB names), each as a console program in this
# terminal. Ctrl+C or SIGTERM stops them in the order of a batch's road: input, processing,
# output, and the web server last; each batch server ends after its current pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${VARN_BUILD_DIR:-build}
programs="$BUILD_DIR/programs"
# The site's setup: the shipped output components listed as installed on this machine, the
# starter jobs put into the jobs folder (each unless it is there).
"$programs/varn_site_setup" starter/jobs
web_port=10000
for argument in "$@"; do
  case "$argument" in -port:*) web_port=${argument#-port:} ;; esac
done

names=()
pids=()

# Starts a program in a session of its own, so that Ctrl+C reaches this script alone and the
# programs are stopped one after the other.
start() {
  local name=$1
  shift
  setsid "$programs/$name" "$@" &
  names+=("$name")
  pids+=("$!")
}

running() { kill -0 "$1" 2> /dev/null; }

stop_all() {
  trap '' INT TERM
  echo "Stopping the servers..."
  local order=(1 2 3 0)
  for index in "${order[@]}"; do
    local pid=${pids[$index]:-}
    if [ -z "$pid" ] || ! running "$pid"; then continue; fi
    echo "Stopping ${names[$index]}"
    kill -TERM "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  echo "All servers stopped."
  exit 0
}
trap stop_all INT TERM

# The web server first: a new database is made (and its first password printed) by it alone.
start varn_qmv runasexe "$@"
until (exec 3<> "/dev/tcp/127.0.0.1/$web_port") 2> /dev/null; do
  if ! running "${pids[0]}"; then
    wait "${pids[0]}" || status=$?
    echo "varn_qmv ended before it listened (exit ${status:-0})."
    exit 1
  fi
  sleep 0.5
done
start varn_input_server -runasexe
start varn_proc_server -runasexe
start varn_out_server -runasexe
echo "Running: the web server on http://localhost:$web_port/; the status pages of the input," \
  "processing and output servers on ports 9007, 9008 and 9009. Ctrl+C stops them all."

# A server that ends by itself is reported; the others go on.
while true; do
  left=0
  for index in "${!pids[@]}"; do
    pid=${pids[$index]}
    [ -n "$pid" ] || continue
    if running "$pid"; then
      left=$((left + 1))
    else
      status=0
      wait "$pid" 2> /dev/null || status=$?
      echo "${names[$index]} ended (exit $status)."
      pids[index]=""
    fi
  done
  [ "$left" -gt 0 ] || exit 1
  sleep 1 &
  wait $! || true
done
