#!/usr/bin/env bash
# The whole program, played end to end in its window on the demo data: the
# installed program runs on the current X display (Xvfb), keys go in through
# the X server (xdotool) and every stage waits until pixels that only its
# screen shows are on screen (qm-x-probe polls the root window), then leaves
# a picture of the screen. At the end the settings file, the progression file
# and the save slot are checked, and the measurements are printed.
#
#   tour.sh --probe QM_X_PROBE --out DIR (--app APP_DIR | --install-from BUILD_DIR)
#           [--measurements FILE]
#
# --app is a data folder laid out by `cmake --install` (the program, shaders,
# menu strings, demo data); --install-from lays one out in DIR/dist first.
# Pictures go to DIR (tour_NN_STAGE.png), the program's HOME is DIR/home and
# its output DIR/program.log. QM_TOUR_WRAPPER, when set, is put in front of
# the program's command line (for instance a tracing tool). Exit status 0
# when every stage passed; otherwise the failed stage, its pixel and the
# picture's name are printed.
set -euo pipefail

# The folder under --out that --install-from lays the program out in: the
# program's own folder, as scripts/run's build/dist, and nothing else in it.
dist_folder=dist

probe="" out="" app="" install_from="" measurements_file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --probe) probe=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --app) app=$2; shift 2 ;;
    --install-from) install_from=$2; shift 2 ;;
    --measurements) measurements_file=$2; shift 2 ;;
    *) echo "tour: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$probe" ] || [ -z "$out" ] || { [ -z "$app" ] && [ -z "$install_from" ]; }; then
  echo "usage: tour.sh --probe QM_X_PROBE --out DIR (--app APP_DIR | --install-from BUILD_DIR)" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "tour: no X display" >&2
  exit 2
fi

# ---- Timeouts (generous: a sanitizer build is several times slower) --------
screen_timeout_ms=${QM_TOUR_SCREEN_TIMEOUT_MS:-20000}
splash_timeout_ms=${QM_TOUR_SPLASH_TIMEOUT_MS:-30000}
exit_timeout_s=30

# ---- The program's window and settings --------------------------------------
window_width=1280
window_height=800
home="$out/home"
documents="$home/Documents/Quillmere"
settings_file="$documents/QuillmereUserDef.xml"
program_pid=""
window=""
stage_number=0
stage_name=""
declare -a measured=()

# Virtual-key codes the settings file stores.
vk_right_arrow=39
vk_rebound_right=76 # L
rebound_key=l

# ---- Pixels each screen shows (window coordinates), RRGGBB ------------------
# Splash emblems: the disc at the window's centre, in each picture's colour.
splash_pixels=("50%,50%=f2bf4d" "50%,50%=8ce6b3" "50%,50%=e673a6")
# The player's diamond in the palettes the demo parts go through; searched in
# the band of rows through the diamond's middle.
diamond_colours=(206020 b0b030 c03020 c0a030 d04020 e08020 e08030 f08020 f09020)
diamond_band="0,392,1280,16"
start_x=640

# ---- Helpers ----------------------------------------------------------------
log() { echo "tour: $*"; }

fail() {
  local picture="$out/tour_failed_$(printf '%02d' "$stage_number")_${stage_name}.png"
  "$probe" shot "$picture" 2>/dev/null || true
  echo "tour: FAILED at stage $stage_number ($stage_name): $*" >&2
  echo "tour: the screen is in $picture; the program's output in $out/program.log" >&2
  stop_program
  exit 1
}

stage() {
  stage_number=$((stage_number + 1))
  stage_name=$1
  log "stage $stage_number: $stage_name"
}

shot() {
  "$probe" shot "$out/tour_$(printf '%02d' "$stage_number")_${stage_name}.png" || fail "no picture of the screen"
}

# wait_pixels TIMEOUT_MS SPEC... (window coordinates): fails the stage
# naming the pixel that did not show.
wait_pixels() {
  local timeout=$1
  shift
  local report
  if ! report=$("$probe" wait-pixels --window "$window" --tolerance 12 --timeout-ms "$timeout" "$@" 2>&1); then
    fail "the screen did not show its pixels within $timeout ms:
$report"
  fi
}

# The diamond's centre: "X" of the player's colours in its band, or "none".
diamond_x() {
  local found
  found=$("$probe" locate --window "$window" --tolerance 8 --region "$diamond_band" "${diamond_colours[@]}" || true)
  if [ "$found" = "none" ] || [ -z "$found" ]; then
    echo none
  else
    echo "${found%% *}"
  fi
}

# wait_diamond TIMEOUT_S MIN MAX: polls (in the probe, every few ms) until
# the diamond's x is within MIN..MAX; prints the x.
wait_diamond() {
  local found
  found=$("$probe" wait-locate --window "$window" --tolerance 8 --region "$diamond_band" --timeout-ms "$(($1 * 1000))" \
    "$2,$3" "${diamond_colours[@]}" 2>&1) || { echo "$found" >&2; return 1; }
  echo "${found%% *}"
}

key() { xdotool key --window "$window" "$@"; }
# A key held for a moment, as a player presses it (menus act on key-down,
# save states on key-up).
tap() {
  xdotool keydown --window "$window" "$1"
  sleep 0.05
  xdotool keyup --window "$window" "$1"
  sleep "${2:-0.3}"
}

setting() {
  sed -n "s:.*<$1>\([^<]*\)</$1>.*:\1:p" "$settings_file" | head -n 1
}

# check_labels LABEL...: each LABEL is WHAT:X,Y,W,H:RRGGBB[:MIN] (window
# coordinates, the rectangle of a button or of a text row); fails the stage
# unless MIN (default label_min_pixels) pixels of the text's colour show in
# each. A run whose menu font is damaged on purpose sets labels_drawn=0: its
# labels may draw nothing, and only the screens' pictures are checked.
label_min_pixels=20
labels_drawn=1
check_labels() {
  local label what region colour least found count
  [ "$labels_drawn" = 1 ] || return 0
  for label in "$@"; do
    IFS=: read -r what region colour least <<<"$label"
    least=${least:-$label_min_pixels}
    found=$("$probe" locate --window "$window" --region "$region" "$colour" || true)
    count=${found##* }
    [ "$found" != none ] && [ -n "$found" ] && [ "$count" -ge "$least" ] ||
      fail "no text on $what: ${found:-none} pixels of $colour in $region (at least $least wanted)"
  done
}

# no_text REGION COLOUR: fails the stage when the text's colour shows there.
no_text() {
  local found
  found=$("$probe" locate --window "$window" --region "$1" "$2" || true)
  [ "$found" = none ] || fail "pixels of $2 in $1, which should hold none: $found"
}

# ---- The program --------------------------------------------------------------
# Its whole command line, in one place, so that a wrapper can go in front.
program_command() {
  # shellcheck disable=SC2086
  echo ${QM_TOUR_WRAPPER:-} ./quillmere
}

# start_program [NAME=VALUE...]: the environment's additions come after HOME.
start_program() {
  (cd "$app" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@" $(program_command) >"$out/program.log" 2>&1) &
  program_pid=$!
}

# The program's own process (the wrapper's child when there is one).
program_process() {
  local pid=$program_pid
  for _ in 1 2 3; do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = quillmere ] && { echo "$pid"; return; }
    local child
    child=$(pgrep -P "$pid" | head -n 1 || true)
    [ -n "$child" ] || break
    pid=$child
  done
  echo "$program_pid"
}

# Ends the program when a stage failed: asked first, then killed.
stop_program() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null || true
    local waited=0
    while kill -0 "$program_pid" 2>/dev/null && [ "$waited" -lt 50 ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    kill -9 "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  program_pid=""
}
trap stop_program EXIT

# ---- Measurements -------------------------------------------------------------
measure() {
  measured+=("$1")
  log "measured: $1"
}

ticks_of() { awk '{ sub(/.*\) /, ""); split($0, f, " "); print f[12] + f[13] }' "$1"; }

# The main loop's counters since its previous report: SIGUSR1 makes the
# program log them ("main loop: ..."); prints the new line.
loop_report() {
  local pid=$1 before waited=0
  before=$(grep -c '^main loop: ' "$out/program.log" || true)
  kill -USR1 "$pid"
  while [ "$(grep -c '^main loop: ' "$out/program.log" || true)" -le "$before" ] && [ "$waited" -lt 100 ]; do
    sleep 0.02
    waited=$((waited + 1))
  done
  grep '^main loop: ' "$out/program.log" | tail -n 1
}

# measure_cpu WHAT PID: the CPU use of the main thread, the worker thread
# (when one runs) and the whole process, in percent of one core, and the main
# loop's turns and frames per second, over about five seconds.
measure_cpu() {
  local what=$1 pid=$2 worker="" tid
  for tid in /proc/"$pid"/task/*; do
    [ "$(cat "$tid/comm" 2>/dev/null)" = qm-emulation ] && worker=$tid
  done
  [ -n "$worker" ] || [ "$what" != "while playing" ] || fail "no thread named qm-emulation in the program"
  local main="/proc/$pid/task/$pid" hz
  hz=$(getconf CLK_TCK)
  local main0 worker0=0 process0 t0 main1 worker1=0 process1 t1
  loop_report "$pid" >/dev/null
  main0=$(ticks_of "$main/stat") process0=$(ticks_of "/proc/$pid/stat") t0=$(date +%s%N)
  [ -z "$worker" ] || worker0=$(ticks_of "$worker/stat")
  sleep 5
  main1=$(ticks_of "$main/stat") process1=$(ticks_of "/proc/$pid/stat") t1=$(date +%s%N)
  [ -z "$worker" ] || worker1=$(ticks_of "$worker/stat")
  local loop
  loop=$(loop_report "$pid")
  local seconds
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) / 1e9 }')
  percent() { awk -v d="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f%%", 100 * d / hz / s }'; }
  measure "main thread CPU $what: $(percent $((main1 - main0))) of one core"
  [ -z "$worker" ] ||
    measure "worker thread (qm-emulation) CPU $what: $(percent $((worker1 - worker0))) of one core"
  measure "whole process CPU $what: $(percent $((process1 - process0))) of one core"
  local rates=${loop#*: } delays=""
  rates=${rates%%;*}
  rates=${rates#*: }
  [ "$what" != "while playing" ] || delays="; ${loop#*; }"
  measure "main loop $what: $rates$delays"
}

# ---- Stages -------------------------------------------------------------------
prepare() {
  mkdir -p "$out" "$documents"
  rm -f "$out"/tour_*.png
  if [ -n "$install_from" ]; then
    app="$out/$dist_folder"
    cmake --install "$install_from" --prefix "$app" >"$out/install.log" 2>&1 || {
      tail -n 20 "$out/install.log" >&2
      exit 1
    }
  fi
  [ -x "$app/quillmere" ] || { echo "tour: no program in $app" >&2; exit 2; }
  # A window of a known size (full screen is the display's to refuse), and
  # save states with saves.
  rm -rf "$home"
  mkdir -p "$documents"
  cat >"$settings_file" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<userDefaultRoot><fullScreen>false</fullScreen><resolutionWidth>$window_width</resolutionWidth><resolutionHeight>$window_height</resolutionHeight><saveStates>2</saveStates></userDefaultRoot>
EOF
}

splash() {
  stage splash
  local started
  started=$(date +%s%N)
  start_program
  # The window is centred on the screen: its centre is the screen's, so the
  # first frame is caught before the window can be looked up.
  local first
  first=$("$probe" wait-pixels --since-ns "$started" --tolerance 2 --timeout-ms "$splash_timeout_ms" \
    "50%,50%!=000000" 2>&1) || fail "no splash frame: $first"
  measure "process start -> first splash frame: $(sed 's/elapsed_ms=\([0-9.]*\).*/\1/' <<<"$first") ms"
  window=$(xdotool search --sync --limit 1 --name "Quillmere: Brightwell")
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
  [ "$geometry" = "${window_width}x${window_height}" ] || fail "window of $geometry"
  wait_pixels "$splash_timeout_ms" "${splash_pixels[0]}"
  shot
  wait_pixels "$splash_timeout_ms" "${splash_pixels[1]}"
  wait_pixels "$splash_timeout_ms" "${splash_pixels[2]}"
}

# The main menu: the moon, the Quit button's panel and the credits button.
main_menu_pixels=("1000,176=ffffff" "560,540=497368" "60,735=605684")
# Its buttons, each with its white label: the three main ones in the middle
# (the labels are the screen's), the credits one in the lower left corner
# (its label is in its picture).
main_menu_labels=("Play:480,368,320,64:ffffff" "Settings:480,445,320,64:ffffff" "Quit:480,522,320,64:ffffff"
  "Credits:48,712,160,48:ffffff")

main_menu() {
  stage main_menu
  # The last splash picture leaves (its disc has faded to nearly black, or
  # the menu's moon is there already when no dark frame came between), then
  # the menu's first frame.
  local gone shown
  gone=$("$probe" wait-pixels --window "$window" --any --tolerance 16 --timeout-ms "$splash_timeout_ms" \
    "50%,50%=000000" "${main_menu_pixels[0]}" 2>&1) || fail "the last splash picture stayed: $gone"
  shown=$("$probe" wait-pixels --window "$window" --tolerance 12 --timeout-ms "$screen_timeout_ms" \
    "${main_menu_pixels[@]}" 2>&1) || fail "no main menu after the splash: $shown"
  local gone_ns=${gone##*at_ns=} shown_ns=${shown##*at_ns=}
  measure "splash end -> first main menu frame: $(awk -v a="$gone_ns" -v b="$shown_ns" 'BEGIN { printf "%.1f", (b - a) / 1e6 }') ms"
  check_labels "${main_menu_labels[@]}"
  shot
  measure_cpu "on the idle main menu" "$(program_process)"
}

# The credits: the dimmed moon and the night sky above it.
credits_pixels=("996,176=202020" "1200,60=010205")
# The settings screen: the controls button (blue) and the reset button (red).
settings_pixels=("786,256=465b88" "880,528=8a4242")
# Its buttons: the five option rows with their green labels (the screen's),
# the controls and the reset buttons with the labels of their pictures.
settings_labels=("difficulty:28,356,720,52:59f05a" "music remastering:28,413,720,52:59f05a"
  "high resolution:28,470,720,52:59f05a" "full screen:28,527,720,52:59f05a" "resolution:28,584,720,52:59f05a"
  "Controls:772,224,240,64:59f05a" "Reset save:865,498,260,64:ff8080")
# The controls screen: the pad's body, its green button and its cross.
controls_pixels=("800,328=4d5266" "1028,440=59bf66" "700,440=d9dbeb")
# Its texts: the title and the kind between the arrows, then the eight rows
# (each row's name on the left in the labels' colour, its key on the right in
# white, the menu key in grey), 19.25 apart from y 96 with gaps before the
# action and the HD rows, and "restore defaults" below them.
controls_labels=("title:60,28,140,24:a4a4de" "kind:320,28,130,24:ffffff")
for row in up:0:ffffff down:1:ffffff left:2:ffffff right:3:ffffff action:4.5:ffffff jump:5.5:ffffff hd:8:ffffff \
  menu:9:a4a4a4; do
  IFS=: read -r row_name row_place row_colour <<<"$row"
  row_y=$(awk -v k="$row_place" 'BEGIN { printf "%d", 96 + k * 19.25 - 7 }')
  controls_labels+=("$row_name row:60,$row_y,160,14:a4a4de" "$row_name key:300,$row_y,200,14:$row_colour")
done
controls_labels+=("reset:150,304,240,16:ffffff")
# The kind's arrows (centred at x 282 and 486, y 40, 48 high) point
# outwards: each arrow's rows near its top and bottom hold only its base.
arrow_colour=d9dbeb
# The level select: the first chapter's picture and the dusk sky.
level_select_pixels=("560,348=307090" "160,128=1f1b44")
# The pause menu: its panel, its first button and the dark picture around.
pause_pixels=("880,348=152524" "760,188=17281d" "200,300=0d111b")

credits() {
  stage credits
  # Play, Settings, Quit, then the credits button.
  tap Down 0.1; tap Down 0.1; tap Down 0.1
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${credits_pixels[@]}"
  shot
  # The action key leaves the credits.
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${main_menu_pixels[@]}"
}

settings_screen() {
  stage settings
  tap Down
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${settings_pixels[@]}"
  # The selection starts on the difficulty: normal -> hard. Two rows down is
  # the high resolution: on -> off.
  tap ctrl
  tap Down; tap Down
  tap ctrl
  check_labels "${settings_labels[@]}"
  shot
}

# The left arrow's base is on its right, the right arrow's on its left: the
# centre of the arrow's rows near its top lies that way of the centre of its
# middle rows (both read at once, so the arrows' bobbing does not matter).
check_arrows() {
  local arrow x side top middle
  for arrow in 282:left 486:right; do
    IFS=: read -r x side <<<"$arrow"
    top=$("$probe" locate --window "$window" --region "$((x - 30)),17,60,6" "$arrow_colour" || true)
    middle=$("$probe" locate --window "$window" --region "$((x - 30)),37,60,6" "$arrow_colour" || true)
    [ "$top" != none ] && [ "$middle" != none ] || fail "no $side arrow at x $x (top $top, middle $middle)"
    if [ "$side" = left ]; then
      (( ${top%% *} > ${middle%% *} )) || fail "the left arrow does not point left (top $top, middle $middle)"
    else
      (( ${top%% *} < ${middle%% *} )) || fail "the right arrow does not point right (top $top, middle $middle)"
    fi
  done
}

controls_screen() {
  stage controls
  # Right goes to the controls button.
  tap Right
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${controls_pixels[@]}"
  # The selection starts on the controller kind; four rows down is "right".
  tap Down 0.1; tap Down 0.1; tap Down 0.1; tap Down 0.1
  tap ctrl
  tap "$rebound_key" 0.5
  check_labels "${controls_labels[@]}"
  check_arrows
  shot
  # Back to the settings: five rows down (the menu row has no key on the
  # keyboard) is the back button. There the selection starts on the
  # difficulty again, and one row up is its back button.
  tap Down 0.1; tap Down 0.1; tap Down 0.1; tap Down 0.1; tap Down 0.1
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${settings_pixels[@]}"
  tap Up
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${main_menu_pixels[@]}"
  [ "$(setting pad_right_keyboard)" = "$vk_rebound_right" ] ||
    fail "the settings file holds pad_right_keyboard=$(setting pad_right_keyboard), not $vk_rebound_right"
}

level_select() {
  stage level_select
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${level_select_pixels[@]}"
  shot
}

play() {
  stage play
  tap ctrl
  local x
  x=$(wait_diamond 30 $((start_x - 24)) $((start_x + 24))) || fail "the player's diamond is not at its start"
  shot
  # The old right key moves nothing now...
  xdotool keydown --window "$window" Right
  sleep 0.6
  x=$(diamond_x)
  xdotool keyup --window "$window" Right
  [ "$x" = none ] || (( x < start_x + 24 )) || fail "the right arrow still moves the player (x $x)"
  # ...the rebound one does.
  xdotool keydown --window "$window" "$rebound_key"
  x=$(wait_diamond 10 $((start_x + 96)) 100000) || {
    xdotool keyup --window "$window" "$rebound_key"
    fail "the rebound right key did not move the player"
  }
  xdotool keyup --window "$window" "$rebound_key"
  log "the player moved right to x $x"
  measure_cpu "while playing" "$(program_process)"
  measure "peak RSS while playing: $(sed -n 's/VmHWM:[[:space:]]*//p' "/proc/$(program_process)/status")"
}

# Save to slot 1 with the player well right of its start, move it away, and
# load: the diamond comes back to where it was saved. A part's restart puts
# the player back at its start; such a save is tried again.
save_and_load() {
  stage save_load
  local slot_file="$documents/SAVE_01.DAT" saved="" tries x
  # Far enough from the start that a restart of the part cannot pass for it.
  local away=32
  for tries in 1 2 3 4 5 6; do
    # Right after a restart of the part (the held key has the player away,
    # back at the start, then away again), so that the saved part has most
    # of its frames still to show when it is loaded.
    xdotool keydown --window "$window" "$rebound_key"
    x=$(wait_diamond 10 $((start_x + 160)) 100000 && wait_diamond 10 0 $((start_x + 24)) &&
      wait_diamond 10 $((start_x + away)) 100000) || true
    xdotool keyup --window "$window" "$rebound_key"
    [ -n "$x" ] || continue
    rm -f "$slot_file"
    xdotool keydown --window "$window" shift
    tap 1 0
    xdotool keyup --window "$window" shift
    local waited=0
    while [ ! -s "$slot_file" ] && [ "$waited" -lt 200 ]; do
      sleep 0.05
      waited=$((waited + 1))
    done
    [ -s "$slot_file" ] || fail "Shift+1 wrote no $slot_file"
    log "the save took about $((waited * 50)) ms"
    # The player stands still from the key's release to the part's restart
    # (which puts it back at its start): still away from the start, it is
    # where it was saved.
    x=$(diamond_x)
    if [ "$x" != none ] && (( x >= start_x + away )); then
      saved=$x
      break
    fi
    log "try $tries: the player was back at its start (x $x) after the save; again"
  done
  [ -n "$saved" ] || fail "no save with the player away from its start"
  log "saved slot 1 with the player at x $saved"
  # Away from the saved place (left arrow, still bound to left).
  xdotool keydown --window "$window" Left
  wait_diamond 10 0 $((saved - away)) >/dev/null || {
    xdotool keyup --window "$window" Left
    fail "the left key did not move the player"
  }
  xdotool keyup --window "$window" Left
  tap 1 0
  if x=$(wait_diamond 10 $((saved - 8)) $((saved + 8))); then
    log "loaded slot 1: the player is at x $x"
  else
    fail "loading slot 1 did not bring the player back to x $saved"
  fi
  shot
}

pause_and_resume() {
  stage pause
  key Escape
  wait_pixels "$screen_timeout_ms" "${pause_pixels[@]}"
  shot
  # Resume is selected.
  tap ctrl
  wait_diamond 20 0 100000 >/dev/null || fail "the game did not come back after resume"
  wait_pixels "$screen_timeout_ms" "${pause_pixels[0]/=/!=}"
}

# The settings screen from the pause menu, and its back: the game plays on at
# once without the pause menu (the screen changes by itself, with no key
# pressed), and the next pause menu answers its keys as at its first opening:
# down, down and the action key reach "Quit game".
settings_from_pause() {
  stage settings_from_pause
  key Escape
  wait_pixels "$screen_timeout_ms" "${pause_pixels[@]}"
  # Settings, then the back row (up from the difficulty).
  tap Down
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${settings_pixels[@]}"
  tap Up
  tap ctrl 0
  wait_pixels "$screen_timeout_ms" "${settings_pixels[0]/=/!=}" "${pause_pixels[0]/=/!=}"
  wait_diamond 20 0 100000 >/dev/null || fail "the game did not go on after the settings screen's back"
  "$probe" shot "$out/settings_back_1.png" || fail "no picture of the screen"
  sleep 0.5
  "$probe" shot "$out/settings_back_2.png" || fail "no picture of the screen"
  ! cmp -s "$out/settings_back_1.png" "$out/settings_back_2.png" || fail "the game stands still after the settings screen's back"
  rm -f "$out/settings_back_1.png" "$out/settings_back_2.png"
  shot
}

quit_to_main_menu() {
  stage quit_to_menu
  key Escape
  wait_pixels "$screen_timeout_ms" "${pause_pixels[@]}"
  tap Down; tap Down
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${main_menu_pixels[@]}"
  shot
}

quit_program() {
  stage quit
  # Play, Settings, Quit; the window may be gone before the key is up.
  tap Down; tap Down
  xdotool keydown --window "$window" ctrl
  sleep 0.05
  xdotool keyup --window "$window" ctrl 2>/dev/null || true
  local waited=0
  while kill -0 "$program_pid" 2>/dev/null && [ "$waited" -lt $((exit_timeout_s * 10)) ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after its menu's quit"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  # The screen without the program: its window is gone.
  ! xdotool search --name "Quillmere: Brightwell" >/dev/null 2>&1 || fail "the program's window stayed"
  shot
}

files() {
  stage files
  [ "$(setting difficulty)" = 2 ] || fail "difficulty is '$(setting difficulty)' in the settings file, not 2"
  [ "$(setting highResolution)" = false ] || fail "highResolution is '$(setting highResolution)', not false"
  [ "$(setting pad_right_keyboard)" = "$vk_rebound_right" ] ||
    fail "pad_right_keyboard is '$(setting pad_right_keyboard)', not $vk_rebound_right"
  [ "$(setting pad_right_keyboard)" != "$vk_right_arrow" ] || fail "the right arrow is still bound"
  local progression="$documents/progression.dat"
  [ -f "$progression" ] || fail "no $progression"
  [ "$(stat -c %s "$progression")" -eq 46 ] || fail "$progression has $(stat -c %s "$progression") bytes, not 46"
  local slot="$documents/SAVE_01.DAT" size
  [ -f "$slot" ] || fail "no $slot"
  size=$(stat -c %s "$slot")
  [ "$size" -ge 1024 ] && [ "$size" -le 33554432 ] || fail "$slot has $size bytes"
  log "settings file: difficulty 2, highResolution false, pad_right_keyboard $vk_rebound_right"
  log "progression.dat: 46 bytes; SAVE_01.DAT: $size bytes"
}

# ---- The menus in French ------------------------------------------------------
# With no "language" in the settings file (the first run stored the system's
# language there), the program takes the system's language: French from
# LANG. The difficulty row then reads "Difficulté :
# difficile" (hard, as the tour set it), centred at x 388, y 382, 15 pixels a
# letter from x 223: the accent of its é (the tenth letter) lies in the rows
# above the small letters (y 371-375), which its u (the seventh) leaves
# empty. The accent's strokes are 2.5 pixels wide, so only a few of its
# pixels show the label's colour itself (the others are smoothed).
french_accent_region="360,366,12,9"
french_plain_region="315,366,12,9"

french_menus() {
  stage french_main_menu
  sed -i 's:<language>[^<]*</language>::' "$settings_file"
  start_program LANG=fr_FR.UTF-8 LC_ALL= LC_MESSAGES=
  window=$(xdotool search --sync --limit 1 --name "Quillmere: Brightwell")
  wait_pixels "$splash_timeout_ms" "${main_menu_pixels[@]}"
  check_labels "${main_menu_labels[@]}"
  shot
  stage french_settings
  tap Down
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${settings_pixels[@]}"
  check_labels "${settings_labels[@]}" "the é of the difficulty:$french_accent_region:59f05a:2"
  no_text "$french_plain_region" 59f05a
  shot
  stage french_controls
  tap "$rebound_key"
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${controls_pixels[@]}"
  check_labels "${controls_labels[@]}"
  check_arrows
  shot
  # Back to the settings (up from the kind is the back item), to the main
  # menu (one row up from the difficulty) and its quit.
  tap Up
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${settings_pixels[@]}"
  tap Up
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${main_menu_pixels[@]}"
  tap Down; tap Down
  xdotool keydown --window "$window" ctrl
  sleep 0.05
  xdotool keyup --window "$window" ctrl 2>/dev/null || true
  local waited=0 status=0
  while kill -0 "$program_pid" 2>/dev/null && [ "$waited" -lt $((exit_timeout_s * 10)) ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after its menu's quit"
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  ! grep -F "has no glyph" "$out/program.log" || fail "the menu font lacks characters of the French menus"
}

report_measurements() {
  log "measurements:"
  printf '  %s\n' "${measured[@]}"
  if [ -n "$measurements_file" ]; then
    printf '%s\n' "${measured[@]}" >"$measurements_file"
  fi
}

# ---- The tour -------------------------------------------------------------------
# Sourced by a sibling script (damaged_tour.sh, endings.sh), only the helpers
# and stages above are defined.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
prepare
splash
main_menu
credits
settings_screen
controls_screen
level_select
play
save_and_load
pause_and_resume
settings_from_pause
quit_to_main_menu
quit_program
files
french_menus
report_measurements
log "all stages passed; pictures in $out"
