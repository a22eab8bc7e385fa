#!/usr/bin/env bash
# The ways the program ends when asked, each on a fresh start of the installed
# program up to its main menu (tour.sh's helpers and first stages): the main
# menu's back key (Shift+F1), SIGTERM in the main menu, SIGTERM during play
# and SIGINT in the main menu. After each, the process must be gone within
# 3 s with exit status 0, and its settings file must have been written since
# the ending was asked for.
#
#   endings.sh --probe QM_X_PROBE --out DIR (--app APP_DIR | --install-from BUILD_DIR)
#
# The arguments are tour.sh's. Exit status 0 when every ending passed;
# otherwise the failed stage and what went wrong are printed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tour.sh
source "$here/tour.sh" "$@"

end_within_ms=3000

# When the settings file was last written, in nanoseconds.
settings_written_ns() { date -r "$settings_file" +%s%N; }

# A fresh HOME and settings, the program started, up to its main menu.
start_to_main_menu() {
  prepare
  # The data folder is laid out once.
  install_from=""
  splash
  main_menu
}

# ended_cleanly WHAT SETTINGS_NS ASKED_NS: the program is gone within the time
# allowed after it was asked to end at ASKED_NS, with status 0, and the
# settings file was written after SETTINGS_NS.
ended_cleanly() {
  local what=$1 settings_before=$2 asked=$3
  while kill -0 "$program_pid" 2>/dev/null && (($(date +%s%N) - asked < end_within_ms * 1000000)); do
    sleep 0.05
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program was still running $end_within_ms ms after $what"
  local took=$((($(date +%s%N) - asked) / 1000000)) status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after $what"
  (($(settings_written_ns) > settings_before)) || fail "the settings file was not written after $what"
  grep -q '</userDefaultRoot>' "$settings_file" || fail "the settings file is cut short after $what"
  ! xdotool search --name "Quillmere: Brightwell" >/dev/null 2>&1 || fail "the program's window stayed after $what"
  log "$what: the program ended within $took ms with status 0 and wrote its settings"
}

# signal_program SIGNAL WHAT: sends the signal to the program's own process
# and checks that it ended cleanly.
signal_program() {
  local before asked
  before=$(settings_written_ns)
  asked=$(date +%s%N)
  kill -s "$1" "$(program_process)"
  ended_cleanly "$2" "$before" "$asked"
}

back_key_on_main_menu() {
  start_to_main_menu
  stage end_back_key
  local before asked
  before=$(settings_written_ns)
  asked=$(date +%s%N)
  # The window may be gone before the keys are up.
  xdotool key --window "$window" shift+F1 2>/dev/null || true
  ended_cleanly "Shift+F1 on the main menu" "$before" "$asked"
}

sigterm_on_main_menu() {
  start_to_main_menu
  stage end_sigterm_menu
  signal_program TERM "SIGTERM on the main menu"
}

sigterm_during_play() {
  start_to_main_menu
  stage end_sigterm_play
  # Play, then the level select's first chapter.
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${level_select_pixels[@]}"
  tap ctrl
  wait_diamond 30 $((start_x - 24)) $((start_x + 24)) >/dev/null || fail "the chapter did not start"
  signal_program TERM "SIGTERM during play"
}

sigint_on_main_menu() {
  # A job started in the background by a script has SIGINT ignored, which the
  # program keeps; Ctrl+C in a terminal reaches a program that has not.
  local wrapper=${QM_TOUR_WRAPPER:-}
  QM_TOUR_WRAPPER="env --default-signal=INT $wrapper"
  start_to_main_menu
  QM_TOUR_WRAPPER=$wrapper
  stage end_sigint_menu
  signal_program INT "SIGINT on the main menu"
}

back_key_on_main_menu
sigterm_on_main_menu
sigterm_during_play
sigint_on_main_menu
log "every ending passed"
