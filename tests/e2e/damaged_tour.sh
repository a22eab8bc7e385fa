#!/usr/bin/env bash
# The installed program on damaged data: once with every ".ogg" cut to half
# its size, once with the menus' font damaged (a tiny units-per-em, which
# blows every glyph up to thousands of pixels, an ascender below the
# descender, and a line gap and advances of thousands of pixels). Each run must reach the main menu, play a chapter (the player
# moves), go back to the main menu and end through its quit with status 0.
# The stages and helpers are the tour's (tour.sh); the arguments too.
#
#   damaged_tour.sh --probe QM_X_PROBE --out DIR (--app APP_DIR | --install-from BUILD_DIR)
#
# Each run has its own folder DIR/ogg and DIR/font (pictures, program.log,
# HOME, the installed data it damages).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# One run: `damaged_tour.sh --damage ogg|font ARGS...` (the tour's ARGS, with
# the run's own --out).
if [ "${1:-}" != --damage ]; then
  out="" args=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --out) out=$2; shift 2 ;;
      *) args+=("$1"); shift ;;
    esac
  done
  [ -n "$out" ] || { echo "damaged tour: --out DIR is required" >&2; exit 2; }
  for damage in ogg font; do
    bash "${BASH_SOURCE[0]}" --damage "$damage" "${args[@]}" --out "$out/$damage"
  done
  exit 0
fi
damage=$2
shift 2

# shellcheck source=tour.sh
source "$here/tour.sh" "$@"

# The data must be a copy of the demo set: the damage is never made to the
# real game data, nor through a link.
installed_demo_data() {
  [ -f "$app/game/DEMO_DATA.txt" ] && [ ! -L "$app/game" ] && [ ! -L "$app/game/OGG" ] ||
    fail "the data in $app is not a copy of the demo set"
}

# Every track and menu sound replaced by its first half.
cut_every_ogg() {
  local count=0 file size
  while IFS= read -r -d '' file; do
    size=$(stat -c %s "$file")
    head -c $((size / 2)) "$file" >"$file.half"
    mv -f "$file.half" "$file"
    count=$((count + 1))
  done < <(find "$app/game/OGG" -type f -name '*.ogg' -print0)
  [ "$count" -gt 0 ] || fail "no .ogg file in $app/game/OGG"
  log "cut $count .ogg files to half their size"
}

# table_offset FILE TAG: the byte offset of a table of a TrueType file.
table_offset() {
  local file=$1 tag=$2 count i record
  count=$(od -An -tu1 -j4 -N2 "$file" | awk '{ print $1 * 256 + $2 }')
  for ((i = 0; i < count; i++)); do
    record=$((12 + 16 * i))
    if [ "$(dd if="$file" bs=1 skip="$record" count=4 2>/dev/null)" = "$tag" ]; then
      od -An -tu1 -j$((record + 8)) -N4 "$file" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'
      return 0
    fi
  done
  return 1
}

# put16 FILE OFFSET VALUE: a big-endian 16-bit value written in place.
put16() {
  local high low
  high=$(printf '%03o' $((($3 >> 8) & 255)))
  low=$(printf '%03o' $(($3 & 255)))
  # shellcheck disable=SC2059
  printf "\\$high\\$low" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

damage_font() {
  local font="$app/ressources/fonts/Pixel Arial 11.ttf" copy head hhea hmtx
  [ -f "$font" ] || fail "no menu font $font"
  # A copy of its own, so that the damage never reaches a linked file.
  copy="$font.damaged"
  cp "$font" "$copy"
  head=$(table_offset "$copy" head) || fail "no head table in the font"
  hhea=$(table_offset "$copy" hhea) || fail "no hhea table in the font"
  hmtx=$(table_offset "$copy" hmtx) || fail "no hmtx table in the font"
  put16 "$copy" $((head + 18)) 16   # units per em
  put16 "$copy" $((hhea + 4)) 62536 # ascender -3000
  put16 "$copy" $((hhea + 6)) 3000  # descender
  put16 "$copy" $((hhea + 8)) 32767 # line gap
  # The advance of every glyph (the hmtx table holds one per glyph).
  local glyphs g
  glyphs=$(od -An -tu1 -j$((hhea + 34)) -N2 "$copy" | awk '{ print $1 * 256 + $2 }')
  for ((g = 0; g < glyphs; g++)); do
    put16 "$copy" $((hmtx + 4 * g)) 65535
  done
  mv -f "$copy" "$font"
  log "damaged the menu font (units per em 16, ascender below the descender, line gap and advances of 32767 and 65535 units)"
}

# A chapter from the level select: the player starts at its place and the
# right arrow moves it.
play_a_chapter() {
  stage play
  tap ctrl
  wait_pixels "$screen_timeout_ms" "${level_select_pixels[@]}"
  tap ctrl
  wait_diamond 30 $((start_x - 24)) $((start_x + 24)) >/dev/null || fail "the player's diamond is not at its start"
  xdotool keydown --window "$window" Right
  local x
  x=$(wait_diamond 10 $((start_x + 96)) 100000) || {
    xdotool keyup --window "$window" Right
    fail "the right arrow did not move the player"
  }
  xdotool keyup --window "$window" Right
  log "the player moved right to x $x"
  # Long enough for the chapter's music requests (an ambience about a second
  # in) to have come and gone.
  sleep 3
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended while a chapter played"
  shot
}

# The log names what could not be used.
logged_damage() {
  stage log
  case "$damage" in
    ogg)
      grep -q 'FMOD error! .*OGG/.*\.ogg' "$out/program.log" || fail "no log line names a damaged .ogg file"
      grep 'FMOD error! ' "$out/program.log" | sed 's/^/tour: logged: /'
      ;;
    font) ;;
  esac
}

prepare
installed_demo_data
case "$damage" in
  ogg) cut_every_ogg ;;
  font)
    damage_font
    labels_drawn=0
    ;;
  *) echo "damaged tour: unknown damage $damage" >&2; exit 2 ;;
esac
splash
main_menu
play_a_chapter
quit_to_main_menu
quit_program
logged_damage
log "the program played on the damaged data ($damage); pictures in $out"
