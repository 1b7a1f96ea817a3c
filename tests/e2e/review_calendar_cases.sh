# shellcheck shell=bash
# End-to-end cases of the calendar's texts: the runtime under a chosen local
# date (faketime) and language (LANG), its screen compared between shows that
# differ in one setting only.
# Sourced by run_e2e.sh, which sets up the display, the fixtures and the helpers.

# A 440 x 440 sheet at the top left of the 640 x 480 screen, at 0.6 of the
# designed size: the title's centre lies at (220, 22), the day rows at
# y = 220 + r * 46 (r = -2 ... 3). The grid's own colours match the
# background, so nothing but the texts asked for shows.
"$HELPER" picture "$WORK/cld_bg.png" 440 440 '#204060' || { echo "Bail out! no picture"; exit 1; }
CLD_BG='#204060'
CLD_WHITE=16777215  # 0x00FFFFFF
# make_calendar_package OUT TITLE MONTH_SIZE DATE_SIZE
make_calendar_package() {
  cat >"$WORK/calendar.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultExitESC": true},
 "texts": {"0": "$2"},
 "items": [{"file": "red.png"}],
 "resources": {"o:cld:bg": {"file": "cld_bg.png"}, "o:cld:aspect": {"int32": 60000000},
               "o:cld:font": {"text": "DejaVu Sans"}, "o:cld:position": {"int32": 1}, "o:cld:spacing": {"int32": 0},
               "o:cld:months": {"int32": $3}, "o:cld:monthc": {"int32": $CLD_WHITE},
               "o:cld:dates": {"int32": $4}, "o:cld:datec": {"int32": $CLD_WHITE},
               "o:cld:date7s": {"int32": $4}, "o:cld:date7c": {"int32": $CLD_WHITE}}}
JSON
  "$SAVERKIT" pack "$WORK/calendar.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
make_calendar_package "$WORK/cld_plain.scr" CalendarPlain 0 0
make_calendar_package "$WORK/cld_title.scr" CalendarTitle -1 0
make_calendar_package "$WORK/cld_dates.scr" CalendarDates 0 100

# steady_shot OUT: a shot of the screen once two shots in a row agree.
steady_shot() {
  "$HELPER" shot "$1" || return 1
  local tries
  for ((tries = 0; tries < 10; tries++)); do
    "$HELPER" shot "$WORK/cld_next.png" || return 1
    [ "$("$HELPER" changed "$1" "$WORK/cld_next.png")" = none ] && return 0
    mv "$WORK/cld_next.png" "$1"
  done
  return 1
}

# calendar_shot LANG PACKAGE TITLE OUT: runs the show on 14 May 2027 in the
# language given and saves the screen with the calendar on it in OUT.
calendar_shot() {
  WHY=""
  : >"$SAVER_DEBUG_LOG"
  # The sanitizer's runtime cannot come first with faketime preloaded; only
  # the wall clock is moved, so the show's timers run as usual.
  start "cld_$3_$1" env -u LC_ALL -u LC_TIME -u LANGUAGE LANG="$1" DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    faketime '2027-05-14 12:00:00' "$2" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "$3"; then WHY="no window named $3"; kill "$pid"; return 1; fi
  local window=$FOUND_WINDOW
  wait_for 10 pixel_is 5 435 "$CLD_BG" || { WHY="no calendar at the top left"; kill "$pid"; return 1; }
  wait_for 10 trace_has "Item 0 shown on screen 0" || { WHY="the picture was not shown"; kill "$pid"; return 1; }
  steady_shot "$4" || { WHY="the screen does not settle"; kill "$pid"; return 1; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { WHY="still running after Esc"; return 1; }
  [ "$EXIT_CODE" = 0 ] || { WHY="exit code $EXIT_CODE"; return 1; }
}

# The rectangle in which two shots differ, as "W H X Y", in $CHANGED.
changed_between() {
  CHANGED=$("$HELPER" changed "$1" "$2" | tr 'x+' '  ')
}

test_calendar_title_of_size_minus_one() {
  local name="calendar: a title size of -1 draws the title at 20 points above the grid"
  calendar_shot bg_BG.UTF-8 "$WORK/cld_plain.scr" CalendarPlain "$WORK/cld_plain_bg.png" || { fail "$name" "$WHY"; return; }
  calendar_shot bg_BG.UTF-8 "$WORK/cld_title.scr" CalendarTitle "$WORK/cld_title_bg.png" || { fail "$name" "$WHY"; return; }
  changed_between "$WORK/cld_plain_bg.png" "$WORK/cld_title_bg.png"
  [ "$CHANGED" != none ] || { fail "$name" "no title drawn"; return; }
  local w h x y
  read -r w h x y <<<"$CHANGED"
  # 20 points are a 27-pixel em: the title's ink stays within its 32-pixel cell around y = 22.
  echo "# title: ${w}x${h}+${x}+${y}"
  (( y >= 4 && y + h <= 40 && h >= 12 )) || { fail "$name" "the title covers ${w}x${h}+${x}+${y}"; return; }
  (( x + w / 2 >= 216 && x + w / 2 <= 224 )) || { fail "$name" "the title is not centred: ${w}x${h}+${x}+${y}"; return; }
  pass "$name"
}

# In May a Russian heading reads "май", as a Bulgarian one does; the month of
# a date, "мая", would differ.
test_calendar_month_stands_alone() {
  local name="calendar: a Russian title names the month on its own (май 2027, as in Bulgarian)"
  calendar_shot ru_RU.UTF-8 "$WORK/cld_title.scr" CalendarTitle "$WORK/cld_title_ru.png" || { fail "$name" "$WHY"; return; }
  if [ ! -s "$WORK/cld_title_bg.png" ] || [ ! -s "$WORK/cld_plain_bg.png" ]; then
    fail "$name" "no Bulgarian shots to compare with"
    return
  fi
  changed_between "$WORK/cld_plain_bg.png" "$WORK/cld_title_ru.png"
  [ "$CHANGED" != none ] || { fail "$name" "no title drawn"; return; }
  changed_between "$WORK/cld_title_bg.png" "$WORK/cld_title_ru.png"
  [ "$CHANGED" = none ] || { fail "$name" "the Russian title differs from the Bulgarian one in $CHANGED"; return; }
  pass "$name"
}

test_calendar_day_numbers_by_cell_height() {
  local name="calendar: day numbers of size 60 have a 60-pixel cell: digits 34 to 43 pixels tall, not the 47 of a 60-pixel em"
  [ -s "$WORK/cld_plain_bg.png" ] || { fail "$name" "no shot without texts to compare with"; return; }
  calendar_shot bg_BG.UTF-8 "$WORK/cld_dates.scr" CalendarDates "$WORK/cld_dates_bg.png" || { fail "$name" "$WHY"; return; }
  changed_between "$WORK/cld_plain_bg.png" "$WORK/cld_dates_bg.png"
  [ "$CHANGED" != none ] || { fail "$name" "no day numbers drawn"; return; }
  local w h x y
  read -r w h x y <<<"$CHANGED"
  # May 2027 fills all six rows, 5 * 46 pixels apart; what is left is one
  # row's digits: 0.73 of a 52-pixel em and their smoothed edges (about 40;
  # 60 as the em gives 47).
  local digits=$(( h - 5 * 46 ))
  echo "# day-number digits: $digits pixels (${w}x${h}+${x}+${y})"
  (( digits >= 34 && digits <= 43 )) || { fail "$name" "the digits are $digits pixels tall (${w}x${h}+${x}+${y})"; return; }
  pass "$name"
}

command -v faketime >/dev/null || { echo "Bail out! faketime is not installed"; exit 1; }
test_calendar_title_of_size_minus_one
test_calendar_month_stands_alone
test_calendar_day_numbers_by_cell_height
