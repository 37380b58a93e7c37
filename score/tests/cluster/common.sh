# shellcheck shell=bash
# What the cluster tests share, sourced by bash: skipping, a folder and a name
# of the test's own, the guide's block, waiting, and the check that a run left
# nothing behind.

# Exits with ctest's skip status and the reason on one line.
skip() {
  echo "skipped: $*"
  exit 77
}

# Skips unless root, saying what for.
need_root() {
  ((EUID == 0)) || skip "needs root $*"
}

# Skips unless every named command is installed (by absolute path or on PATH).
need_commands() {
  local command
  for command in "$@"; do
    [[ -x $command ]] || command -v "$command" >/dev/null ||
      skip "$command is not installed (tools/setup --tests installs it)"
  done
}

# The test's folder and a short name of its own for ports, sockets and
# namespaces, so that two checkouts may run side by side.
make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/locate-cluster.XXXXXXXX")
  id=lc${work##*.}
  started=()
}

# The lines of the first ```shell block after the guide's line holding `marker`.
guide_block() {
  local guide=$1 marker=$2
  awk -v marker="$marker" 'inside && /^```$/ { exit }
       inside { print }
       found && /^```shell$/ { inside = 1 }
       index($0, marker) { found = 1 }' "$guide"
}

# Runs a daemon in the background, its output in `log`, remembered for the
# stop at the end.
start() {
  local log=$1
  shift
  # In the test's folder, so that what it leaves running is known by it.
  (cd "$work" && exec "$@") >"$log" 2>&1 &
  started+=($!)
}

# Waits up to `seconds` for `condition` to hold; false when it never did.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Stops what `start` started, the last first, waiting for each to end; first
# gives what else the test left (a job's step daemon) a while to end, as it
# does a moment after its job, and may not once the daemons are gone.
stop_started() {
  local i pid
  # From /, so that this shell and what it starts hold nothing of the folder.
  cd /
  wait_for 30 only_started_left || true
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    pid=${started[i]}
    kill "$pid" 2>/dev/null || continue
    wait_for 20 not_running "$pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  started=()
}

not_running() {
  ! kill -0 "$1" 2>/dev/null
}

# Whether the processes left of the test are all ones `start` started, or
# their children (slurmctld's slurmscriptd, an sshd's session).
only_started_left() {
  local pid _
  while read -r pid _; do
    [[ -z $pid ]] || is_started "$pid" || is_started "$(parent_of "$pid")" || return 1
  done <<<"$(leftover_processes)"
}

is_started() {
  [[ " ${started[*]} " == *" $1 "* ]]
}

parent_of() {
  local key value
  while read -r key value; do
    [[ $key == PPid: ]] && echo "$value" && return
  done 2>/dev/null <"/proc/$1/status"
}

# The processes whose command line names the test, or that work in its folder
# or hold a file of it open; read without a process started for each, since
# a busy machine runs many.
leftover_processes() {
  local proc pid line args
  local -A holding=()
  while IFS=/ read -r _ _ pid _; do
    [[ -n $pid ]] && holding[$pid]=1
  done <<<"$(find /proc/[0-9]*/cwd /proc/[0-9]*/fd -maxdepth 1 -lname "$work*" 2>/dev/null)"
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    ((pid == $$ || pid == BASHPID)) && continue
    mapfile -d '' -t args 2>/dev/null <"$proc/cmdline" || continue
    line="${args[*]} "
    # One without a command line, as a process has while it ends, by its name.
    [[ $line != " " ]] || read -r line 2>/dev/null <"$proc/comm" || continue
    if [[ $line == *"$id"* || $line == *"$work"* || -n ${holding[$pid]-} ]]; then
      echo "$pid $line"
    fi
  done
}

no_leftover_processes() {
  [[ -z $(leftover_processes) ]]
}

# On a failure, the end of each daemon's log, before the folder goes.
show_logs() {
  local log
  for log in "$work"/log/*; do
    [[ -s $log ]] || continue
    echo "--- the end of $(basename "$log"):" >&2
    tail -n 15 "$log" >&2
  done
}

# Fails the test when a process, a network namespace or a file it made is
# still there; the last step of every run.
check_nothing_left() {
  local status=0 processes
  cd /
  # A process in the middle of ending still holds its files for a moment.
  wait_for 5 no_leftover_processes || true
  processes=$(leftover_processes)
  if [[ -n $processes ]]; then
    echo "left running, now killed:" >&2
    echo "$processes" >&2
    local pids
    read -r -d '' -a pids < <(cut -d' ' -f1 <<<"$processes") || true
    kill -KILL "${pids[@]}" 2>/dev/null
    status=1
  fi
  if ip netns list 2>/dev/null | grep -q "^$id"; then
    echo "left a network namespace: $(ip netns list | grep "^$id" | tr '\n' ' ')" >&2
    status=1
  fi
  local path
  for path in "$work" "$@"; do
    if [[ -e $path || -L $path ]]; then
      echo "left $path" >&2
      status=1
    fi
  done
  return "$status"
}
