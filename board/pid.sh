# shellcheck shell=bash
# Pid files of a board (board/program.pid, home.pid, usbwatch.pid), shared by
# board/run and board/ctl. Sourced.

# The state of a process (R, S, Z ...), empty once it is gone.
pid_state() {  # PID
  { sed -E 's/^[0-9]+ \(.*\) (.).*/\1/' "/proc/$1/stat"; } 2> /dev/null || true
}

# Prints the pid of FILE when that process runs (is not a zombie) on the
# board BOARD (its environment's VX31_BOARD is that folder): a stale file or
# a reused pid is never taken for it.
board_pid() {  # FILE BOARD
  local pid root state
  pid=$(head -c 32 "$1" 2> /dev/null) || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  root=$({ tr '\0' '\n' < "/proc/$pid/environ"; } 2> /dev/null | sed -n 's/^VX31_BOARD=//p' | head -n 1) || return 1
  [ -n "$root" ] && [ "$(realpath -m -- "$root")" = "$(realpath -m -- "$2")" ] || return 1
  state=$(pid_state "$pid")
  [ -n "$state" ] && [ "$state" != Z ] || return 1
  echo "$pid"
}
