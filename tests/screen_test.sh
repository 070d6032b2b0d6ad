#!/usr/bin/env bash
# Plays the full-screen game in a real terminal: a tmux server of its own, an 80 by 24 window
# running a shell, keys typed with send-keys, the screen read back with capture-pane. Each step
# waits, up to a deadline, for the screen to show what it expects, so that a loaded machine
# only makes the test slower. After the game the shell reports the exit status, and the
# terminal's modes (stty) and the window's modes (alternate screen, cursor, keypad, mouse) must
# be as they were before it.
# Usage: screen_test.sh CITY_BINARY SCENARIO [MAKE_CITY_BINARY] [--record]
#   SCENARIO is one of the functions named scenario_* below; --record, last or in place of the
#   program that makes the large city, writes the screens that the scenario compares whole
#   (tests/screens/NAME.screen), to be checked by hand.
set -u
city=$(realpath "$1")
scenario=$2
make_city=""
record=""
for argument in "${@:3}"; do
  if [ "$argument" = "--record" ]; then
    record=$argument
  else
    make_city=$argument
  fi
done
screens=$(cd "$(dirname "$0")" && pwd)/screens
# What the game's tables of keys and kinds decide, from the program built beside the game: a
# letter that no key of the map takes, and the map's hint line at a width.
sentinels="$(dirname "$city")/screen_sentinels"
free_key=$("$sentinels" free-key) || {
  echo "cannot run screen_sentinels beside $city"
  exit 1
}
hints() {
  "$sentinels" hints "$@"
}
hint_pages() {
  "$sentinels" hint-pages "$1"
}

work=$(mktemp -d)
# Each terminal a tmux server of its own, with its socket in the scenario's folder, so that one
# scenario can start a second game after the first one's terminal is gone.
terminals=0
socket="$work/tmux-0"
# The deadline of each wait, in seconds: long enough for a sanitized game on a loaded machine,
# where each step is only slower; the quick loop sets a shorter one (CMakePresets.json), so that
# a scenario that fails does so at once.
deadline=${SCREEN_TEST_DEADLINE:-60}

tmux_() {
  tmux ${TMUX_FLAGS:-} -S "$socket" -f /dev/null "$@"
}
cleanup() {
  tmux_ kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

screen() {
  tmux_ capture-pane -p -t game
}
fail() {
  echo "FAILED in $scenario: $*"
  echo "--- the screen:"
  screen
  echo "--- the game's standard error:"
  cat "$work/err" 2>/dev/null
  exit 1
}

# Waits until the screen shows a line containing the text.
wait_for() {
  local text=$1 start=$SECONDS
  until screen | grep -qF -- "$text"; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "waited in vain for: $text"
    sleep 0.05
  done
}
# Waits until no line of the screen contains the text.
wait_for_no() {
  local text=$1 start=$SECONDS
  while screen | grep -qF -- "$text"; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "waited in vain for the end of: $text"
    sleep 0.05
  done
}
# Waits until line N of the screen is the text, whole.
expect_line() {
  local number=$1 text=$2 start=$SECONDS
  until [ "$(screen | sed -n "${number}p")" = "$text" ]; do
    [ $((SECONDS - start)) -lt "$deadline" ] ||
      fail "line $number is '$(screen | sed -n "${number}p")', not '$text'"
    sleep 0.05
  done
}
# Waits until the whole screen is the one in tests/screens/NAME.screen.
expect_screen() {
  local name=$1 start=$SECONDS
  if [ "$record" = "--record" ]; then
    sleep 1
    screen >"$screens/$name.screen"
    return
  fi
  until screen | cmp -s - "$screens/$name.screen"; do
    if [ $((SECONDS - start)) -ge "$deadline" ]; then
      screen | diff -u "$screens/$name.screen" -
      fail "the screen is not $name.screen"
    fi
    sleep 0.05
  done
}
# Waits until the terminal's cursor stands at the column and row, counted from 0.
expect_cursor() {
  local place="$1 $2" start=$SECONDS
  until [ "$(tmux_ display-message -p -t game '#{cursor_x} #{cursor_y}')" = "$place" ]; do
    [ $((SECONDS - start)) -lt "$deadline" ] ||
      fail "the cursor is at $(tmux_ display-message -p -t game '#{cursor_x} #{cursor_y}'), not $place"
    sleep 0.05
  done
}
keys() {
  tmux_ send-keys -t game "$@"
}
# Types the text as it is, without reading key names in it.
type_text() {
  tmux_ send-keys -t game -l -- "$1"
}

window_modes() {
  tmux_ display-message -p -t game \
    'alternate #{alternate_on} cursor #{cursor_flag} keypad #{keypad_flag} #{keypad_cursor_flag} mouse #{mouse_any_flag} #{mouse_standard_flag} insert #{insert_flag} wrap #{wrap_flag} origin #{origin_flag}'
}

# Starts the shell in a new window and, from it, the game with the arguments given; waits for
# the game's first screen to show `first`. The game runs from a script that notes the terminal's
# modes before and after it and its exit status, and survives the game's signals: it traps
# SIGINT, SIGQUIT and SIGTERM, which the terminal's Ctrl-C and Ctrl-\ and the shell's `kill %1`
# send it too (traps, not ignored signals, so that the game gets each signal's default action),
# and Ctrl-Z stops it and the game together.
start_game() {
  local first=$1
  shift
  tmux_ kill-server 2>/dev/null
  socket="$work/tmux-$((++terminals))"
  rm -f "$work/status" "$work/stty.before" "$work/stty.after" "$work/stty-a.before" \
    "$work/stty-a.after" "$work/err"
  {
    echo 'trap : INT QUIT TERM'
    echo "${SCRIPT_PRELUDE:-}"
    echo 'echo $$ >script.pid'
    echo 'stty -g >stty.before'
    echo 'stty -a >stty-a.before'
    [ -z "${GAME_PREFIX:-}" ] || printf '%s ' "$GAME_PREFIX"
    printf '%q --screen' "$city"
    [ $# -eq 0 ] || printf ' %q' "$@"
    echo ' 2>err'
    echo 'echo "exit $?" >status'
    echo 'stty -g >stty.after'
    echo 'stty -a >stty-a.after'
    echo 'clear'
    echo 'echo GAME OVER'
  } >"$work/game.sh"
  # The games of a scenario keep their journals in a state folder of its own.
  tmux_ new-session -d -s game -x 80 -y 24 -c "$work" \
    "env PS1='$ ' TERM=screen XDG_STATE_HOME='$work/state' ${GAME_ENV:-} bash --norc --noprofile"
  wait_for '$'
  modes_before=$(window_modes)
  type_text "clear; bash game.sh"
  keys Enter
  wait_for "$first"
}

# The game's process.
game_pid() {
  pgrep -P "$(cat "$work/script.pid")" || fail "the game's process is not found"
}
# The state of a process as one letter (T: stopped), without what ps adds after it, such as N
# for a process run under nice.
process_state() {
  local state
  state=$(ps -o stat= -p "$1")
  printf '%s' "${state:0:1}"
}

# Waits for the game to end and checks the exit status (the one given, or any of those given)
# and that the terminal is as the game found it.
expect_end() {
  wait_for "GAME OVER"
  local ended status
  ended=$(cat "$work/status")
  for status in "$@"; do
    [ "$ended" = "exit $status" ] && break
  done
  [ "$ended" = "exit $status" ] || fail "exit status: $ended, not ${*// / or }"
  cmp -s "$work/stty.before" "$work/stty.after" ||
    fail "terminal modes before: $(cat "$work/stty.before") after: $(cat "$work/stty.after")"
  local modes_after
  modes_after=$(window_modes)
  [ "$modes_after" = "$modes_before" ] || fail "window modes before: $modes_before after: $modes_after"
}
expect_no_errors() {
  [ ! -s "$work/err" ] || fail "the game wrote on standard error"
}
expect_file() {
  local name=$1 expected=$2
  [ -f "$work/$name" ] || fail "no file '$name'"
  printf '%s' "$expected" | cmp -s - "$work/$name" || {
    diff -u <(printf '%s' "$expected") "$work/$name"
    fail "'$name' is not as expected"
  }
}
# The lines of a saved city: the size, the budget, the turn, then the cells given as
# "x y line" (e.g. "2 5 5 0" for a House of no inhabitants at (2,5)), every other cell empty.
city_text() {
  local size=$1 budget=$2 turn=$3
  shift 3
  local x y
  printf '%s\n%s\n%s\n' "$size" "$budget" "$turn"
  for ((x = 0; x < size; x++)); do
    for ((y = 0; y < size; y++)); do
      local line=0 cell
      for cell in "$@"; do
        read -r cx cy rest <<<"$cell"
        if [ "$cx" = "$x" ] && [ "$cy" = "$y" ]; then
          line=$rest
        fi
      done
      printf '%s\n' "$line"
    done
  done
}

# A new city, a House and a Clinic, a click, a turn, saved under a name with a space, quit. In
# the C locale, so that the screen is the same wherever it is played: the preview's arrows are
# ASCII.
scenario_short_game() {
  GAME_ENV="LC_ALL=C" start_game "n  found a new city"
  keys n
  wait_for "Size of the new city (an even number from 10 to 20):"
  type_text 10
  keys Enter
  wait_for "A new city of 10 by 10, with \$150 to spend"
  keys Right Right Down Down Down Down Down e
  wait_for "Built a House at (2,5) for \$50"
  keys Up c
  wait_for "Built a Clinic at (2,4) for \$50"
  # A click on the cell (6,7), as the terminal reports one: ESC [ M, then the button, the
  # column and the row, each plus 32, counted from 1. The map's cells begin at column 3 and row 1,
  # counted from 0.
  type_text $'\e[M *)'
  type_text $'\e[M#*)'
  wait_for "At (6,7):"
  keys n
  wait_for "Turn 2 begins; the last one brought \$0"
  keys w
  wait_for "Save to:"
  type_text "my city.sav"
  keys Enter
  wait_for "Saved to my city.sav"
  keys Up Up Up Left Left Left Left l
  expect_screen short_game
  keys q
  expect_end 0
  expect_no_errors
  expect_file "my city.sav" "$(city_text 10 50 2 "2 4 1" "2 5 5 6")
"
}

# Every refusal, each with its reason; none changes the city or its file.
scenario_refusals() {
  city_text 10 60 1 "3 3 4" >"$work/city.sav"
  mkdir "$work/folder"
  start_game "Cannot load missing.sav: no such file or directory" missing.sav
  keys l
  wait_for "Load the city saved in:"
  type_text city.sav
  keys Enter
  wait_for "Loaded city.sav"
  keys j
  type_text "3 3"
  keys Enter
  wait_for "At (3,3):"
  keys e
  wait_for "Cannot construct at (3,3): a Gold Mine stands there"
  keys Right H
  wait_for "Not enough budget: a Hospital costs \$500, the budget is \$60"
  keys d
  wait_for "Cannot demolish at (4,3): the cell is empty"
  keys "$free_key"
  wait_for "No such key: ? shows the keys"
  keys j
  type_text "10 3"
  keys Enter
  wait_for 'Cannot jump to "10 3": give x y, each from 0 to 9'
  keys w BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  type_text folder
  keys Enter
  wait_for "Cannot save to folder: it is a directory"
  # A name too long for the line is cut in the middle: its reason stays in view, whole.
  keys w C-u
  type_text "no such folder/$(printf 'x%.0s' {1..150})y.sav"
  keys Enter
  wait_for "Cannot save to no such folder/xxx"
  wait_for "xxy.sav: no such file or directory"
  keys q
  expect_end 0
  expect_no_errors
  expect_file city.sav "$(city_text 10 60 1 "3 3 4")
"
}

# A changed city asks before quitting: Esc goes back, n quits without saving; y asks for a
# name and saves, and a refused save keeps the game going.
scenario_quit_question() {
  start_game "n  found a new city"
  keys n
  type_text 12
  keys Enter
  wait_for "A new city of 12 by 12"
  keys s q
  wait_for "Save before quitting? (y/n/Esc)"
  keys Escape
  wait_for_no "Save before quitting?"
  keys q
  wait_for "Save before quitting? (y/n/Esc)"
  keys n
  expect_end 0
  [ "$(find "$work" -name '*.sav' | wc -l)" = 0 ] || fail "a file was saved"

  start_game "n  found a new city"
  keys n
  type_text 12
  keys Enter
  wait_for "A new city of 12 by 12"
  keys s q y
  wait_for "Save to:"
  type_text "no such folder/x.sav"
  keys Enter
  wait_for "Cannot save to no such folder/x.sav: no such file or directory"
  keys q y
  wait_for "Save to:"
  type_text "saved city.sav"
  keys Enter
  expect_end 0
  expect_no_errors
  expect_file "saved city.sav" "$(city_text 12 100 1 "0 0 3")
"
}

# The largest city, scrolled to its far corner: the labels show the real numbers.
scenario_large_city() {
  [ -x "$make_city" ] || fail "no program to make the large city"
  "$make_city" 1000 "$work/big.sav" || fail "cannot make the large city"
  start_game "Loaded big.sav" big.sav
  keys j
  type_text "999 999"
  keys Enter
  expect_screen large_city_corner
  keys PPage Home
  wait_for "At (0,979):"
  keys q
  expect_end 0
  expect_no_errors
}

# A resize redraws at the new size; a terminal too small says so, and keys wait for a larger one.
scenario_resize() {
  start_game "n  found a new city"
  keys n
  type_text 20
  keys Enter
  wait_for "A new city of 20 by 20"
  # The hint line of each width, as the layout fits it (screen_layout_test holds what it keeps).
  tmux_ resize-window -t game -x 120 -y 30
  wait_for "19|                    |"
  expect_line 30 "$(hints 120)"
  tmux_ resize-window -t game -x 80 -y 24
  expect_line 24 "$(hints 80)"
  # A terminal too small hears so in the longest words that fit it whole.
  tmux_ resize-window -t game -x 50 -y 10
  expect_line 1 "The game needs a terminal of at least 60 x 16;"
  expect_line 2 "this one is 50 x 10."
  tmux_ resize-window -t game -x 20 -y 5
  expect_screen notice_20x5
  tmux_ resize-window -t game -x 12 -y 3
  expect_screen notice_12x3
  keys e
  tmux_ resize-window -t game -x 80 -y 24
  wait_for "At (0,0):"
  wait_for "Empty cell (0,0)"
  keys q
  expect_end 0
  expect_no_errors
}

# Ctrl-Z suspends the game and gives the terminal back; fg brings the game back, redrawn.
scenario_suspend() {
  start_game "n  found a new city"
  keys n
  type_text 10
  keys Enter
  wait_for "A new city of 10 by 10"
  suspend_and_resume "Budget: \$150"
  keys e
  wait_for "Built a House at (0,0) for \$50"
  keys q n
  expect_end 0
  expect_no_errors
}

# A signal that ends the game gives the terminal back first; the game then ends as the signal
# ends a program.
signal_scenario() {
  local signal=$1 status=$2
  start_game "n  found a new city"
  keys n
  type_text 10
  keys Enter
  wait_for "A new city of 10 by 10"
  keys e
  wait_for "Built a House"
  kill -s "$signal" "$(game_pid)"
  expect_end "$status"
}
scenario_sigterm() { signal_scenario TERM 143; }
scenario_sighup() { signal_scenario HUP 129; }

# Ctrl-C is a key of the game, as q is: it asks before a changed city is lost, and a second
# Ctrl-C at that question quits without saving.
scenario_ctrl_c() {
  new_city
  keys e
  wait_for "Built a House"
  keys C-c
  wait_for "Save before quitting? (y/n/Esc)"
  keys C-c
  expect_end 0
  expect_no_errors
}

# A terminal that goes away ends the game.
scenario_terminal_gone() {
  start_game "n  found a new city"
  local game
  game=$(game_pid)
  tmux_ kill-server
  local start=$SECONDS
  while kill -0 "$game" 2>/dev/null; do
    [ $((SECONDS - start)) -lt "$deadline" ] || {
      echo "FAILED in $scenario: the game outlived its terminal"
      kill -s KILL "$game"
      exit 1
    }
    sleep 0.05
  done
}

# With hangups ignored, as under nohup, the game sees the terminal fail it, and ends too. The
# shell that loses its terminal sends its jobs SIGCONT as well; arriving while the leak checker
# of a sanitized build stops the game's threads at exit, it cancels their stop and leaves the
# checker waiting for ever. The leak check is left out here: the game ends as it does after q.
scenario_terminal_gone_under_nohup() {
  SCRIPT_PRELUDE="trap '' HUP; export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    scenario_terminal_gone
}

# Without colour, the cursor is still in reverse video; with it, each category has a colour of
# its own, and none is green: health buildings cyan (36), mines yellow (33), homes magenta (35).
scenario_colour() {
  GAME_ENV="NO_COLOR=1" start_game "n  found a new city"
  keys n
  type_text 10
  keys Enter
  wait_for "A new city"
  keys c Right
  wait_for "Built a Clinic"
  local painted
  painted=$(tmux_ capture-pane -p -e -t game | sed -n 2p)
  case "$painted" in
  *$'\e[3'[0-7]*) fail "colour despite NO_COLOR: $(printf '%q' "$painted")" ;;
  esac
  case "$painted" in
  *$'\e[7m'*) ;;
  *) fail "no reverse video for the cursor: $(printf '%q' "$painted")" ;;
  esac
  keys q n
  expect_end 0

  start_game "n  found a new city"
  keys n
  type_text 10
  keys Enter
  wait_for "A new city"
  keys c Right s Right e Right
  wait_for "Built a House"
  painted=$(tmux_ capture-pane -p -e -t game | sed -n 2p)
  for colour in 36 33 35; do
    case "$painted" in
    *$'\e['"$colour"m*) ;;
    *) fail "no colour $colour: $(printf '%q' "$painted")" ;;
    esac
  done
  case "$painted" in
  *$'\e[32m'*) fail "green on the map: $(printf '%q' "$painted")" ;;
  esac
  keys q n
  expect_end 0
}

# The help screen, and back to the map.
scenario_help() {
  start_game "n  found a new city"
  keys n
  type_text 10
  keys Enter
  wait_for "A new city"
  keys '?'
  expect_screen help
  keys Escape
  wait_for "At (0,0):"
  keys q
  expect_end 0
  expect_no_errors
}

# The terminal's modes as the game has them while it plays, read from outside.
playing_modes() {
  stty -a <"$(tmux_ display-message -p -t game '#{pane_tty}')"
}
expect_game_modes() {
  local modes
  modes=$(playing_modes)
  for mode in -icanon -echo -ixon; do
    [[ " $(echo $modes) " == *" $mode "* ]] || fail "while playing, the terminal is not $mode: $modes"
  done
}
new_city() {
  start_game "n  found a new city" "$@"
  keys n
  type_text 10
  keys Enter
  wait_for "A new city of 10 by 10"
}

# SIGSTOP, then SIGCONT as a shell's fg sends it: the game sets its modes again and redraws,
# whatever the shell did to the terminal meanwhile, and keys act as before.
scenario_stop_and_continue() {
  new_city
  local game start=$SECONDS
  game=$(game_pid)
  kill -s STOP "$game"
  until [[ "$(ps -o stat= -p "$game")" == T* ]]; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "the game did not stop"
    sleep 0.05
  done
  # As a shell does when its job stops: its own modes back, the screen written over.
  stty sane <"$(tmux_ display-message -p -t game '#{pane_tty}')"
  tmux_ send-keys -t game C-l
  kill -s CONT "$game"
  wait_for "Budget: \$150"
  keys Right e
  wait_for "Built a House at (1,0) for \$50"
  expect_game_modes
  keys q n
  expect_end 0
  expect_no_errors
}

# A terminal that another program left non-blocking is waited on, not taken for gone.
scenario_non_blocking_terminal() {
  SCRIPT_PRELUDE="python3 -c 'import fcntl, os; fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)'" \
    new_city
  local flags
  flags=$(awk '/^flags:/ {print $2}' "/proc/$(game_pid)/fdinfo/0")
  (((8#$flags & 8#4000) != 0)) || fail "the terminal is not non-blocking: flags $flags"
  keys e
  wait_for "Built a House at (0,0) for \$50"
  keys q n
  expect_end 0
  expect_no_errors
}

# A terminal that cannot place the cursor is refused before anything is written to it.
scenario_dumb_terminal() {
  GAME_ENV="TERM=dumb" start_game "GAME OVER"
  expect_end 2
  [ "$(cat "$work/err")" = "city: this terminal cannot show a full screen; city without --screen plays in any terminal" ] ||
    fail "not the refusal expected"
}

# Flow control is off while the game plays: Ctrl-S freezes nothing, and is restored after.
scenario_flow_control() {
  new_city
  keys C-s
  keys e
  wait_for "Built a House at (0,0) for \$50"
  expect_game_modes
  keys q n
  expect_end 0
  expect_no_errors
  [[ " $(echo $(playing_modes)) " == *" ixon "* ]] || fail "flow control not restored"
}

# Every signal that ends the game gives the terminal back first (its modes, as `stty -a` shows
# them, the main screen, mouse reports off, the cursor shown) and leaves no temporary file; the
# game then ends as the signal ends a program, a crash with its core dump (none is written:
# `ulimit -c 0`). A crash makes no save; any other signal saves the unsaved House first. The
# sanitizers' own handlers of crashes are turned off, so that the game meets a crash as a build
# without them does. Kept fast: a small city, the signal as soon as it stands.
ending_signal_scenario() {
  local signal=$1 number
  number=$(kill -l "$signal")
  local no_crash_handlers=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0
  SCRIPT_PRELUDE="ulimit -c 0; export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}$no_crash_handlers" \
    new_city
  keys e
  wait_for "Built a House"
  kill -s "$signal" "$(game_pid)"
  case $signal in
  INT)
    # SIGINT is Ctrl-C, a key of the game: it asks first, and a second one quits.
    wait_for "Save before quitting? (y/n/Esc)"
    kill -s "$signal" "$(game_pid)"
    expect_end 0
    ;;
  SEGV | ABRT)
    expect_end $((128 + number))
    expect_no_errors
    [ ! -e "$work/city.save" ] || fail "a crash saved the city"
    ;;
  *)
    expect_end $((128 + number))
    expect_saved_to city.save
    ;;
  esac
  cmp -s "$work/stty-a.before" "$work/stty-a.after" ||
    fail "stty -a before: $(cat "$work/stty-a.before") after: $(cat "$work/stty-a.after")"
  [ -z "$(find "$work" -name 'city-save-*')" ] || fail "a temporary file is left"
}
for signal in INT TERM HUP QUIT PIPE USR1 USR2 ALRM XCPU XFSZ VTALRM PROF SEGV ABRT IO RTMIN; do
  eval "scenario_ending_${signal,,}() { ending_signal_scenario $signal; }"
done

# Standard error names the file, and then says what else it must (a second argument), if anything.
expect_saved_to() {
  local name=$1 more=${2:+$'\n'$2}
  [ "$(cat "$work/err")" = "city: the city was saved to $name$more" ] ||
    fail "not the line naming $name on standard error"
}
# A House at (0,0) and a Clinic at (1,0), unsaved, in the city `new_city` founds.
play_unsaved() {
  keys e Right c
  wait_for "Built a Clinic at (1,0) for \$50"
}
PLAYED=$(city_text 10 50 1 "0 0 5 0" "1 0 1")
# Kills the terminal and waits until the game is gone with it.
kill_terminal() {
  local game start=$SECONDS
  game=$(game_pid)
  tmux_ kill-server
  while kill -0 "$game" 2>/dev/null; do
    [ $((SECONDS - start)) -lt "$deadline" ] || {
      kill -s KILL "$game"
      fail "the game outlived its terminal"
    }
    sleep 0.05
  done
}
# A hang-up, SIGTERM or a terminal gone ends a game that the player cannot be asked about: a
# city with unsaved changes is first saved to a file of its own, never over one, and the game
# names it on standard error before it ends as the signal would.
emergency_scenario() {
  local signal=$1 number
  number=$(kill -l "$signal")
  new_city
  play_unsaved
  kill -s "$signal" "$(game_pid)"
  expect_end $((128 + number))
  expect_saved_to city.save
  expect_file city.save "$PLAYED
"
  [ -z "$(find "$work" -name 'city-save-*')" ] || fail "a temporary file is left"
  # The next game offers the game back first, with its emergency save; Esc goes on to the file.
  # The file is a city as the game saves one: loaded and saved again, it is the same.
  start_game "It was saved in an emergency to city.save" city.save
  keys Escape
  wait_for "Loaded city.save"
  keys w BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  type_text "again.sav"
  keys Enter
  wait_for "Saved to again.sav"
  keys q
  expect_end 0
  cmp -s "$work/city.save" "$work/again.sav" || fail "city.save saved again differs"
}
scenario_emergency_sighup() { emergency_scenario HUP; }
scenario_emergency_sigterm() { emergency_scenario TERM; }

# A city as it was founded or loaded leaves no file.
scenario_emergency_unchanged() {
  city_text 10 60 1 "3 3 4" >"$work/a.sav"
  new_city
  kill -s HUP "$(game_pid)"
  expect_end 129
  start_game "Loaded a.sav" a.sav
  kill -s TERM "$(game_pid)"
  expect_end 143
  expect_no_errors
  [ -z "$(find "$work" -name '*.save*')" ] || fail "an unchanged city was saved"
}

# A city loaded from a.sav goes to a.sav.save, and the next time, with that name taken, to
# a.sav.save.1; a.sav itself is never touched.
scenario_emergency_numbered() {
  local loaded name
  loaded=$(city_text 10 160 4 "3 3 4")
  printf '%s\n' "$loaded" >"$work/a.sav"
  for name in a.sav.save a.sav.save.1; do
    # The second game offers the first one back, which Esc leaves for later.
    if [ "$name" = a.sav.save ]; then
      start_game "Loaded a.sav" a.sav
    else
      start_game "It was saved in an emergency to a.sav.save" a.sav
      keys Escape
      wait_for "Loaded a.sav"
    fi
    keys e
    wait_for "Built a House at (0,0) for \$50"
    kill -s HUP "$(game_pid)"
    expect_end 129
    expect_saved_to "$name"
  done
  for name in a.sav.save a.sav.save.1; do
    expect_file "$name" "$(city_text 10 110 4 "0 0 5 0" "3 3 4")
"
  done
  expect_file a.sav "$loaded
"
}

# A terminal that goes away with the city unsaved: whether the hang-up or the failing terminal
# ends the game, the city is saved first.
scenario_emergency_terminal_gone() {
  new_city
  play_unsaved
  kill_terminal
  # The hang-up or the failing terminal may come first: the file is named first either way.
  [ "$(head -n 1 "$work/err")" = "city: the city was saved to city.save" ] ||
    fail "not the line naming city.save on standard error"
  expect_file city.save "$PLAYED
"
}
# As under nohup: the terminal fails the game, with no hang-up; the leak check is left out as
# in terminal_gone_under_nohup. The hang-up, ignored in the game's own process, stays ignored
# there: sent to the game itself, it ends nothing.
scenario_emergency_terminal_gone_under_nohup() {
  SCRIPT_PRELUDE="trap '' HUP; export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    new_city
  kill -s HUP "$(game_pid)"
  play_unsaved
  kill_terminal
  expect_saved_to city.save "city: the terminal went away; the game ended"
  expect_file city.save "$PLAYED
"
}

# Ctrl-\ ends the game with no one asked, so the city is saved first: the file is the one `w`
# writes of it (PLAYED, as emergency_scenario shows).
scenario_emergency_ctrl_backslash() {
  SCRIPT_PRELUDE="ulimit -c 0" new_city
  play_unsaved
  keys 'C-\'
  expect_end $((128 + $(kill -l QUIT)))
  expect_saved_to city.save
  expect_file city.save "$PLAYED
"
}

# `kill %1` on a game stopped by Ctrl-Z sends SIGTERM, then SIGCONT: the game saves and ends,
# without taking back the terminal, which is the shell's by then (its modes stay the shell's),
# and without being stopped for touching it.
scenario_emergency_stopped_kill() {
  new_city
  play_unsaved
  local game start=$SECONDS
  game=$(game_pid)
  keys C-z
  until [ "$(process_state "$game")" = T ] && [ "$(window_modes)" = "$modes_before" ]; do
    [ $((SECONDS - start)) -lt "$deadline" ] ||
      fail "suspended, the game is '$(ps -o stat= -p "$game")', the window's modes $(window_modes)"
    sleep 0.05
  done
  # The shell has the terminal, and reads a line with its own modes: an empty line first, since
  # the shell may have set them for its prompt before the game gave the terminal back.
  local shell shell_modes
  shell=$(tmux_ display-message -p -t game '#{pane_pid}')
  keys Enter
  start=$SECONDS
  until [ "$(ps -o tpgid= -p "$shell" | tr -d ' ')" = "$shell" ] &&
    [[ " $(echo $(playing_modes)) " == *" -icanon "* ]]; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "the shell did not take the terminal back"
    sleep 0.05
  done
  shell_modes=$(playing_modes)
  type_text "kill %1"
  keys Enter
  wait_for "GAME OVER"
  [ "$(cat "$work/status")" = "exit $((128 + $(kill -l TERM)))" ] ||
    fail "exit status: $(cat "$work/status")"
  # Back at the shell's prompt, the modes are the shell's own, which the game left alone.
  start=$SECONDS
  until [ "$(playing_modes)" = "$shell_modes" ]; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "the game set the shell's terminal modes"
    sleep 0.05
  done
  [ "$(window_modes)" = "$modes_before" ] || fail "window modes after: $(window_modes)"
  expect_saved_to city.save
  expect_file city.save "$PLAYED
"
  [ -z "$(find "$work" -name 'city-save-*')" ] || fail "a temporary file is left"
}

# SIGTERM, then at once SIGUSR1, on the 1000 by 1000 city: the second signal waits until the
# city is written, and the game ends by the first. The file is the city as loaded but for the
# building demolished at (0,0): the first cell's line, the fourth, is 0.
scenario_emergency_large_city_two_signals() {
  [ -x "$make_city" ] || fail "no program to make the large city"
  "$make_city" 1000 "$work/big.sav" || fail "cannot make the large city"
  start_game "Loaded big.sav" big.sav
  keys d
  wait_for "Demolished a"
  local game
  game=$(game_pid)
  kill -s TERM "$game"
  kill -s USR1 "$game"
  # The game ends as the first of the two it takes: where both are pending before it runs again
  # (a busy machine), the kernel hands it the lower-numbered first, SIGUSR1.
  expect_end $((128 + $(kill -l TERM))) $((128 + $(kill -l USR1)))
  expect_saved_to big.sav.save
  sed '4s/.*/0/' "$work/big.sav" | cmp -s - "$work/big.sav.save" ||
    fail "big.sav.save is not big.sav without the building at (0,0)"
  [ -z "$(find "$work" -name 'city-save-*')" ] || fail "a temporary file is left"
}

# The full screen cannot start without a descriptor for its signals' pipe: it says so in one
# line, and leaves the terminal as it was. The game may have four descriptors: its three
# streams, and one for the terminal's description.
scenario_no_descriptor_left() {
  GAME_PREFIX="prlimit --nofile=4 --" start_game "GAME OVER"
  expect_end 2
  [ "$(cat "$work/err")" = "city: cannot start the full screen: cannot make the pipe that signals come through: too many open files" ] ||
    fail "not the refusal expected"
}

# What a key may change of the city, as the screen shows it: the turn and the figures beside the
# top of the map, and the whole map of a city of 10 by 10 (the words about the cell under the
# cursor left out, so that the cursor may move).
city_figures() {
  local shown
  shown=$(screen)
  sed -n 1,7p <<<"$shown"
  sed -n 8,14p <<<"$shown" | cut -c1-14
}
# Notes the figures, to be compared with expect_same_figures once the keys under test are read
# (wait for what a later key shows first, since keys are read in order).
note_figures() {
  noted_figures=$(city_figures)
}
expect_same_figures() {
  local now
  now=$(city_figures)
  [ "$now" = "$noted_figures" ] || {
    diff -u <(echo "$noted_figures") <(echo "$now")
    fail "the city changed: $*"
  }
}
# Types raw bytes, given in hexadecimal.
bytes() {
  tmux_ send-keys -t game -H "$@"
}
# Pastes the text as a terminal does, between the bracketed paste's markers, which tmux sends
# since the game asked for them.
paste_text() {
  printf '%s' "$1" >"$work/pasted"
  tmux_ load-buffer "$work/pasted"
  tmux_ paste-buffer -p -d -t game
}
# A city of 10 by 10 with $1000 to spend and a House at (9,0), so that a stray letter could
# afford anything and a stray d would have something to demolish.
RICH_CITY=$(city_text 10 1000 1 "9 0 5 0")
rich_city() {
  printf '%s\n' "$RICH_CITY" >"$work/rich.sav"
  start_game "Loaded rich.sav" rich.sav
}
# Quitting a city that no key changed does not ask first: the game ends at once.
quit_unchanged() {
  keys q
  expect_end 0
  expect_no_errors
}

# A byte that is no text in the locale is dropped alone: 0xFF, a UTF-8 lead byte cut short by
# an ASCII key, and under the C locale the two bytes of an é. The keys after each still act.
scenario_invalid_bytes() {
  # tmux itself reads and sends the é as UTF-8.
  export LC_ALL=C.UTF-8
  GAME_ENV="LC_ALL=C.UTF-8" new_city
  note_figures
  bytes ff
  keys Right
  wait_for "At (1,0):"
  bytes c3
  keys d
  wait_for "Cannot demolish at (1,0): the cell is empty"
  keys Right
  wait_for "At (2,0):"
  expect_same_figures "after 0xFF and a cut UTF-8 character"
  quit_unchanged

  GAME_ENV="LANG=C LC_ALL=C" new_city
  note_figures
  type_text "é"
  keys Right
  wait_for "At (1,0):"
  keys e
  wait_for "Built a House at (1,0) for \$50"
  keys q n
  expect_end 0
  expect_no_errors
}

# tmux sends the keypad as SS3 sequences (ESC O and a letter). On the map they move the cursor,
# 1 3 7 9 diagonally, and none of their letters acts: q quits, n plays a turn, s builds, w saves.
# In a prompt the keypad types its digits.
scenario_keypad() {
  new_city
  note_figures
  keys Right Right
  wait_for "At (2,0):"
  bytes 1b 4f 71 # 1: down and left
  wait_for "At (1,1):"
  bytes 1b 4f 73 # 3: down and right
  wait_for "At (2,2):"
  bytes 1b 4f 77 # 7: up and left
  wait_for "At (1,1):"
  bytes 1b 4f 6e # the point
  keys Down
  wait_for "At (1,2):"
  expect_same_figures "after the keypad's 1, 3, 7 and point"
  keys j
  wait_for "Jump to x y:"
  bytes 1b 4f 71 # 1
  keys Space
  bytes 1b 4f 73 # 3
  keys Enter
  wait_for "At (1,3):"
  expect_same_figures "after the keypad typed into the jump prompt"
  quit_unchanged
}

# The Linux console's terminal description lists no Ctrl-arrows, yet terminals send them: they
# move ten cells, and their letters build no Apartment and demolish nothing.
scenario_linux_console_keys() {
  GAME_ENV="TERM=linux" rich_city
  note_figures
  bytes 1b 5b 31 3b 35 41 # Ctrl-Up, on the empty (0,0)
  keys End
  wait_for "At (9,0):"
  bytes 1b 5b 31 3b 35 44 # Ctrl-Left, on the House
  wait_for "At (0,0):"
  expect_same_figures "after Ctrl-Up and Ctrl-Left"
  grep -q "Budget: \$1000" <<<"$noted_figures" || fail "not the budget of rich.sav"
  quit_unchanged
}

# A paste on the map is refused whole, though the city could afford the Hospital of its h; a
# paste into a prompt is its answer.
scenario_paste() {
  rich_city
  note_figures
  paste_text "hello"
  wait_for "Pasted text is not played as keys: type the keys one by one"
  keys Right
  wait_for "At (1,0):"
  expect_same_figures "after a paste of hello"
  keys w BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  wait_for "Save to:"
  wait_for_no "Save to: r"
  paste_text "pasted city.sav"
  wait_for "Save to: pasted city.sav"
  # More than an answer holds is refused whole, with the limit in words.
  paste_text "$(printf 'z%.0s' {1..5000})"
  wait_for "Not pasted: an answer holds at most 4096 bytes"
  wait_for "Save to: pasted city.sav"
  keys Enter
  wait_for "Saved to pasted city.sav"
  # A paste whose end never comes is ended after a second of quiet, and says so; the key after
  # it acts.
  bytes 1b 5b 32 30 30 7e 71 6e 64
  wait_for "Paste with no end, ended after a second: not played as keys"
  keys Right
  wait_for "At (2,0):"
  quit_unchanged
  expect_file "pasted city.sav" "$RICH_CITY
"
}

# A terminal's reply to a query (here, its device attributes) is no key at all.
scenario_device_reply() {
  new_city
  note_figures
  type_text $'\e[?1;2c'
  keys Right
  wait_for "At (1,0):"
  expect_same_figures "after a device reply ending in c"
  quit_unchanged
}

# Ctrl-Z, then fg: waits until the game is stopped with the window's modes given back, and
# until it shows the city again. The shell's "Stopped" may land on the game's screen, which
# leaves with the game: the game is known stopped by its process state, and the window's modes
# must be back by then.
suspend_and_resume() {
  local shown=$1 game start=$SECONDS
  game=$(game_pid)
  keys C-z
  until [ "$(process_state "$game")" = T ] && [ "$(window_modes)" = "$modes_before" ]; do
    [ $((SECONDS - start)) -lt "$deadline" ] ||
      fail "suspended, the game is '$(ps -o stat= -p "$game")', the window's modes $(window_modes)"
    sleep 0.05
  done
  type_text "fg"
  keys Enter
  wait_for "$shown"
}
# After Ctrl-Z and fg the arrows are read as arrows from the first one on: the letters of their
# sequences build no Apartment (Up) or Clinic (Right), and demolish nothing (Left).
scenario_suspend_keys() {
  rich_city
  keys End Left Down
  wait_for "At (8,1):"
  note_figures
  suspend_and_resume "At (8,1):"
  keys Up
  wait_for "At (8,0):"
  suspend_and_resume "At (8,0):"
  keys Right
  wait_for "At (9,0):"
  suspend_and_resume "At (9,0):"
  keys Left
  wait_for "At (8,0):"
  expect_same_figures "after the arrows that followed fg"
  quit_unchanged
}

# 10,000 pasted characters, every command's letter among them, change nothing and quit nothing.
scenario_long_paste() {
  new_city
  note_figures
  local letters="qQnNdDcChHsSgGeEaAwWlLj? " text="" i
  RANDOM=21
  for ((i = 0; i < 10000; i++)); do
    text+=${letters:RANDOM % ${#letters}:1}
  done
  paste_text "$text"
  wait_for "Pasted text is not played as keys: type the keys one by one"
  keys Right
  wait_for "At (1,0):"
  expect_same_figures "after 10,000 pasted characters"
  quit_unchanged
}

# On a terminal too small for the game, q still quits, and asks first when the city changed.
scenario_small_terminal_quit() {
  new_city
  tmux_ resize-window -t game -x 50 -y 10
  wait_for "The game needs a terminal"
  wait_for "q quits"
  quit_unchanged

  new_city
  keys e
  wait_for "Built a House at (0,0) for \$50"
  tmux_ resize-window -t game -x 59 -y 15
  wait_for "59 x 15."
  keys q
  wait_for "Save before quitting? (y/n/Esc)"
  keys n
  expect_end 0
  expect_no_errors
}


# Saves under a new name, clearing the one offered first.
save_as() {
  local name=$1
  keys w
  wait_for "Save to:"
  keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  type_text "$name"
  keys Enter
  wait_for "Saved to $name"
}
# A city with a Clinic, a House, a Silver Mine and a Gold Mine, saved before the action; the
# action with the keys given, its undo and a save that must be that file byte for byte; then the
# redo and a save that must be the one the action made.
undo_scenario() {
  local done_message=$1 undone=$2 redone=$3
  shift 3
  city_text 10 600 3 "2 2 1" "2 3 5 8" "3 3 3" "5 5 4" >"$work/before.sav"
  start_game "Loaded before.sav" before.sav
  keys "$@"
  wait_for "$done_message"
  save_as action.sav
  keys u
  wait_for "$undone"
  wait_for "Unsaved changes"
  save_as undone.sav
  cmp -s "$work/before.sav" "$work/undone.sav" || fail "the undone city is not the one before"
  keys r
  wait_for "$redone"
  wait_for "Unsaved changes"
  save_as redone.sav
  cmp -s "$work/action.sav" "$work/redone.sav" || fail "the redone city is not the one after"
  # Undone and redone back to the city as last saved: quitting asks nothing.
  keys u
  wait_for "$undone"
  wait_for "Unsaved changes"
  keys r
  wait_for "$redone"
  wait_for "No unsaved changes"
  keys q
  expect_end 0
  expect_no_errors
}
scenario_undo_build() {
  undo_scenario "Built a House at (0,0) for \$50" "Undid the House built at (0,0)" \
    "Redid the House built at (0,0)" e
}
scenario_undo_demolition() {
  undo_scenario "Demolished a Gold Mine at (5,5)" "Undid the demolition of the Gold Mine at (5,5)" \
    "Redid the demolition of the Gold Mine at (5,5)" j 5 Space 5 Enter d
}
scenario_undo_turn() {
  undo_scenario "Turn 4 begins" "Undid the turn: back to turn 3" "Redid the turn: now turn 4" n
}

# A few turns, then the chart of them, and any key back to the map.
scenario_chart() {
  city_text 10 600 1 "2 2 1" "2 3 5 8" "3 3 3" >"$work/city.sav"
  start_game "Loaded city.sav" city.sav
  keys n n n n
  wait_for "Turn 5 begins"
  keys t
  wait_for "Turn 5, the 5th of the 5 turns in the chart"
  wait_for "any other key goes back to the map"
  wait_for "Budget as it began: \$"
  # Blocks in a UTF-8 locale, '#' in any other.
  screen | grep -qE '#|█' || fail "the chart draws no bar"
  # The figures labelled are the city's: its budget at the last turn is the chart's latest.
  local budget
  budget=$(screen | sed -n 's/^Budget as it began: \$\([0-9-]*\)$/\1/p')
  [ -n "$budget" ] || fail "the chart's budget has no figure"
  keys "$free_key"
  wait_for "Budget: \$$budget"
  wait_for "Turn: 5"
  keys u t
  wait_for "Turn 4, the 4th of the 4 turns in the chart"
  keys Escape
  wait_for "Turn: 4"
  # Every turn of the session is in reach, however many: 196 more, and the chart back to the
  # first. (Each one a key: a paste is not played.)
  local turns=()
  for ((i = 0; i < 196; i++)); do turns+=(n); done
  keys "${turns[@]}"
  wait_for "Turn 200 begins"
  keys t
  wait_for "Turn 200, the 200th of the 200 turns in the chart"
  keys Home
  wait_for "Turn 1, the 1st of the 200 turns in the chart"
  wait_for "Turn  1 "
  keys Right
  wait_for "Turn 2, the 2nd of the 200 turns in the chart"
  keys Escape
  wait_for "Turn: 200"
  keys q
  wait_for "Save before quitting?"
  keys n
  expect_end 0
  expect_no_errors
}

# An empty cell lists what each kind would make of the city's figures there, neighbours and all;
# a building, what demolishing it would. Beside a Clinic, a Hospital adds 180 and takes 30 from
# the Clinic, and the House beside the Clinic grows faster: what the preview says is what the
# status says once it is built. In the C locale, whose arrows are ASCII.
scenario_preview() {
  city_text 10 1000 1 "0 0 5 0" "1 0 1" >"$work/city.sav"
  GAME_ENV="LC_ALL=C" start_game "Loaded city.sav" city.sav
  wait_for "Demolishing: population change 6 -> 0"
  keys Right Right
  wait_for "At (2,0):"
  wait_for "Built here:"
  wait_for 'c Clinic $50: no other change'
  wait_for 'h Hospital $500: rate +150, change +15'
  wait_for 'e House $50: change +6, room +50'
  keys h
  wait_for "Built a Hospital at (2,0) for \$500"
  wait_for "Budget: \$500"
  wait_for "Population Change: 21"
  wait_for "Population Growth Rate: 210"
  keys q
  wait_for "Save before quitting?"
  keys n
  expect_end 0
  expect_no_errors
}

# Waits until the terminal's cursor stands on the map's cell (x, y), the view's first cell at
# (left, top): the cells begin at the fourth column, past the row numbers and the frame, and at
# the second row, below the frame's top edge.
expect_cursor_on() {
  local x=$1 y=$2 left=${3:-0} top=${4:-0} start=$SECONDS
  local expected="$((3 + x - left)) $((1 + y - top))"
  until [ "$(tmux_ display-message -p -t game '#{cursor_x} #{cursor_y}')" = "$expected" ]; do
    [ $((SECONDS - start)) -lt "$deadline" ] ||
      fail "the cursor is at $(tmux_ display-message -p -t game '#{cursor_x} #{cursor_y}'), not $expected"
    sleep 0.05
  done
}

# The city of turn 36 whose growth stopped because its inhabitants used up the growth rate: the
# advisor says so, with a Hospital's figure; the terminal's cursor follows the map's after every
# move; Tab shows every page of the hint line; the Hospital's overlay, the list of best cells and
# its jump; and once the Hospital stands, the city grows and the advisor has nothing to say.
scenario_advisor() {
  cp "$(dirname "$0")/cities/growth_stopped.sav" "$work/turn36.sav"
  GAME_ENV="LC_ALL=C" start_game "Loaded turn36.sav" turn36.sav
  wait_for "Population Growth Rate: 8"
  wait_for "No growth: rate 8 used up; Hospital (4,5) +325"
  expect_screen advisor_loaded
  expect_cursor_on 0 0
  local move x y
  for move in "Right 1 0" "Down 1 1" "Down 1 2" "End 19 2" "NPage 19 19" "Home 0 19" "PPage 0 0" \
    "Right 1 0"; do
    read -r move x y <<<"$move"
    keys "$move"
    wait_for "At ($x,$y):"
    expect_cursor_on "$x" "$y"
  done
  local page pages
  pages=$(hint_pages 80)
  [ "$pages" -gt 1 ] || fail "the hint line holds every key at 80 columns: no page to turn"
  for ((page = 0; page < pages; page++)); do
    expect_line 24 "$(hints 80 "$page")"
    keys Tab
  done
  expect_line 24 "$(hints 80 0)"
  keys o o
  wait_for "Hospital here: 1-9 up to +325, . none, - fewer"
  expect_screen advisor_overlay
  expect_cursor_on 1 0
  keys b
  wait_for "Best cells of the whole city:"
  wait_for "  h Hospital \$500 at (4,5): +325 people"
  keys Down
  wait_for "> h Hospital \$500 at (4,5): +325 people"
  expect_screen advisor_best_cells
  keys Enter
  wait_for "At (4,5):"
  expect_cursor_on 4 5
  keys h
  wait_for "Built a Hospital at (4,5) for \$500"
  wait_for_no "No growth"
  wait_for "Next turn: population +325, budget 0"
  keys q
  wait_for "Save before quitting?"
  keys n
  expect_end 0
  expect_no_errors
}

# A 20 x 20 city, the largest a new game offers: whole at 80 x 24, framed all round; on the
# smallest terminal the game takes, its frame says where the map goes on, and the terminal's
# cursor stays on the map's cursor as the view scrolls.
scenario_map_goes_on() {
  start_game "n  found a new city"
  keys n
  type_text 20
  keys Enter
  wait_for "A new city of 20 by 20"
  expect_line 1 "  +0---------10--------+  Turn: 1"
  wait_for "19|                    |"
  wait_for "  +--------------------+  "
  expect_cursor_on 0 0
  tmux_ resize-window -t game -x 60 -y 16
  wait_for "11|          >"
  expect_screen map_goes_on
  expect_cursor_on 0 0
  keys End NPage
  wait_for "At (19,12):"
  expect_cursor_on 19 12 10 1
  keys NPage
  wait_for "At (19,19):"
  wait_for "19<          |"
  expect_line 1 "  +10^^^^^^^^+  Turn: 1"
  expect_cursor_on 19 19 10 8
  keys q
  expect_end 0
  expect_no_errors
}

# At the smallest terminal the game takes, the help scrolls with Page Down to its last line, and
# back with Page Up; any other key goes back.
scenario_help_small() {
  start_game "n  found a new city"
  tmux_ resize-window -t game -x 60 -y 16
  wait_for "? help"
  keys '?'
  # Every line whole, its words broken where it is too long for 60 columns.
  expect_screen help_60x16
  local i
  for i in 1 2 3 4 5 6 7 8; do
    keys NPage
  done
  local start=$SECONDS
  until screen | grep -qE '^[0-9]+-([0-9]+) of \1 '; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "the help does not reach its end"
    sleep 0.05
  done
  wait_for "A  Apartment"
  keys PPage PPage PPage PPage PPage PPage PPage PPage
  wait_for "1-15 of"
  wait_for "arrow keys"
  keys "$free_key"
  wait_for "n  found a new city"
  keys q
  expect_end 0
  expect_no_errors
}

# Saving under the name of another file asks first: n goes back to the name, and the file stays
# as it was; y replaces it.
scenario_replace_file() {
  echo "my notes" >"$work/notes.txt"
  new_city
  keys e w C-u
  type_text notes.txt
  keys Enter
  wait_for "notes.txt exists. Replace it? (y/n)"
  wait_for "y replaces it  any other key goes back to the name"
  keys n
  wait_for "Save to: notes.txt"
  [ "$(cat "$work/notes.txt")" = "my notes" ] || fail "notes.txt was touched"
  keys Enter
  wait_for "notes.txt exists. Replace it? (y/n)"
  keys y
  wait_for "Saved to notes.txt"
  keys q
  expect_end 0
  expect_no_errors
  expect_file notes.txt "$(city_text 10 100 1 "0 0 5 0")
"
}

# A prompt holding wide characters is edited in place: the caret moves over each whole, and
# what is typed goes in where it stands.
scenario_wide_prompt() {
  TMUX_FLAGS=-u GAME_ENV="LANG=C.UTF-8 LC_ALL=C.UTF-8" new_city
  keys w C-u
  type_text "漢字.sav"
  wait_for "Save to: 漢字.sav"
  keys Left Left Left Left BSpace
  type_text "市"
  wait_for "Save to: 漢市.sav"
  keys Home
  type_text "新"
  wait_for "Save to: 新漢市.sav"
  keys Delete
  wait_for "Save to: 新市.sav"
  keys C-a C-k
  wait_for_no "新市"
  type_text "x.sav"
  keys C-a
  type_text "新漢市"
  keys C-e BSpace BSpace BSpace BSpace C-u
  wait_for_no "新漢市"
  type_text "新漢市.sav"
  keys Enter
  wait_for "Saved to 新漢市.sav"
  expect_file "新漢市.sav" "$(city_text 10 150 1)
"
  keys q
  expect_end 0
  expect_no_errors
}

# A name of wide characters (two columns each) and of letters with combining accents (one column,
# two characters) is measured alike wherever it shows, by the columns the terminal gives it: cut
# in the middle in the panel and on the message line, each line aligned, and edited in the
# question a whole character at a time, the view scrolled by columns.
scenario_wide_name() {
  export LC_ALL=C.UTF-8
  local accented=$'e\u0301' accents="" wide="" i
  for ((i = 0; i < 20; i++)); do accents+=$accented; done
  for ((i = 0; i < 30; i++)); do wide+="漢"; done
  local name="新しい町${accents}${wide}.sav"
  # The cursor starts on the House: the panel's preview is its demolition alone.
  city_text 10 150 1 "0 0 5 3" >"$work/$name"
  TMUX_FLAGS=-u GAME_ENV="LANG=C.UTF-8 LC_ALL=C.UTF-8" start_game "Loaded 新しい町" "$name"
  wait_for "File: 新しい町"
  expect_screen wide_name_loaded
  # The question offers the name, its end in view: Backspace takes the last wide character
  # before ".sav", and what is typed goes in where the caret stands.
  keys w
  wait_for "Save to: "
  keys Left Left Left Left BSpace
  type_text "市"
  keys Home Right Right
  type_text "古"
  expect_screen wide_name_question
  # After "Save to: " and three wide characters.
  expect_cursor 15 22
  # Back from the end over ".sav", 市 and the 29 wide characters: the caret stands after the last
  # accented letter, and two Backspaces take two of them, each with its accent.
  keys End
  for ((i = 0; i < 34; i++)); do keys Left; done
  keys BSpace BSpace
  expect_screen wide_name_scrolled
  # After the six accented letters in view, each one column.
  expect_cursor 15 22
  keys Enter
  local saved="新し古い町"
  for ((i = 0; i < 18; i++)); do saved+=$accented; done
  saved+="${wide:0:29}市.sav"
  wait_for "Saved to 新し古い町"
  expect_screen wide_name_saved
  keys q
  expect_end 0
  expect_no_errors
  expect_file "$saved" "$(city_text 10 150 1 "0 0 5 3")
"
}

# The wheel scrolls the map by rows; a click at column 300 of a wide terminal lands on its cell.
scenario_mouse_wide() {
  { printf '600\n150\n1\n'; yes 0 | head -n 360000; } >"$work/wide.sav"
  start_game "Loaded wide.sav" wide.sav
  tmux_ resize-window -t game -x 400 -y 40
  wait_for "At (0,0):"
  # The wheel down, three times, in the terminal's SGR form: 64 + 1, at column 10, row 10.
  local wheel_down=(1b 5b 3c 36 35 3b 31 30 3b 31 30 4d)
  tmux_ send-keys -t game -H "${wheel_down[@]}" "${wheel_down[@]}" "${wheel_down[@]}"
  wait_for "At (0,9):"
  wait_for " 9|"
  # A left press at column 300 (301 counting from 1), row 20 (21): the cells begin at column 4,
  # past the row numbers and the frame, and at row 1, below the frame's top edge.
  tmux_ send-keys -t game -H 1b 5b 3c 30 3b 33 30 31 3b 32 31 4d 1b 5b 3c 30 3b 33 30 31 3b 32 31 6d
  wait_for "At (296,28):"
  keys q
  expect_end 0
  expect_no_errors
}


# The journal and the story (each issue of keeping the city a scenario). The console's save
# after the same actions: its answers, then a save to the file named and a quit.
console_saves() {
  local file=$1 answers=$2
  (cd "$work" && printf '%s8\n%s\n9\n' "$answers" "$file" | "$city" >/dev/null 2>&1) ||
    fail "the console could not save $file"
}
# Waits until the game's script has written its exit status, as after a game killed, which
# gives nothing back to the terminal.
wait_for_status() {
  local status=$1 start=$SECONDS
  until [ "$(cat "$work/status" 2>/dev/null)" = "exit $status" ]; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "the game did not end with status $status"
    sleep 0.05
  done
}
# The games the state folder can give back, as `city --recover` lists them.
recoverable() {
  (cd "$work" && XDG_STATE_HOME="$work/state" "$city" --recover)
}
expect_no_journal() {
  [ -z "$(find "$work/state" -name '*.journal' 2>/dev/null)" ] ||
    fail "a journal is left: $(find "$work/state" -name '*.journal')"
}

# A House and a Silver Mine, three turns, never saved, then kill -9: the next game offers the
# city back and recovers it, its history with it; saved, it is the console's city after the
# same actions.
scenario_journal_kill() {
  new_city
  keys e Right s n n n
  wait_for "Turn 4 begins"
  kill -s KILL "$(game_pid)"
  wait_for_status 137
  start_game "A game of a new city, never saved, ended at"
  wait_for "turn 4, 5 actions"
  wait_for "r recover  d discard  Esc go on"
  keys r
  wait_for "Recovered the new city at turn 4, with 5 actions since it was founded"
  wait_for "Turn: 4"
  wait_for "Unsaved changes"
  keys u
  wait_for "Undid the turn: back to turn 3"
  keys r
  wait_for "Redid the turn: now turn 4"
  keys w
  type_text recovered.sav
  keys Enter
  wait_for "Saved to recovered.sav"
  keys q
  expect_end 0
  expect_no_errors
  expect_no_journal
  console_saves console.sav $'1\n10\n1\n5\n0 0\n1\n3\n1 0\n7\n7\n7\n'
  cmp -s "$work/recovered.sav" "$work/console.sav" || fail "the recovered city is not the console's"
}

# After a hang-up the game saves city.save: `city --recover` lists the game, and the next game
# offers it back with its emergency save; d discards both.
scenario_journal_hangup() {
  new_city
  play_unsaved
  kill -s HUP "$(game_pid)"
  expect_end 129
  expect_saved_to city.save
  local listed
  listed=$(recoverable)
  [[ "$listed" == "a new city, never saved: turn 1, 2 actions since it was founded, "*"; saved in an emergency to $work/city.save" ]] ||
    fail "city --recover lists: $listed"
  start_game "It was saved in an emergency to city.save"
  wait_for "A game of a new city, never saved, ended at"
  keys d
  wait_for "Discarded the game of a new city"
  wait_for "n new city"
  keys q
  expect_end 0
  [ ! -e "$work/city.save" ] || fail "city.save was not discarded"
  [ "$(recoverable)" = "Nothing to recover" ] || fail "still to recover: $(recoverable)"
}

# A city saved after five turns and loaded again goes on with its chart and its undo; once the
# console has saved the file again, they begin anew, and the game says so.
scenario_journal_story() {
  new_city
  keys e n n n n n
  wait_for "Turn 6 begins"
  keys w
  type_text story.sav
  keys Enter
  wait_for "Saved to story.sav"
  keys q
  expect_end 0
  start_game "Loaded story.sav, its chart and undo going on" story.sav
  keys t
  wait_for "Turn 6, the 6th of the 6 turns in the chart"
  keys Escape
  wait_for "File: story.sav"
  keys u
  wait_for "Undid the turn: back to turn 5"
  wait_for "Unsaved changes"
  keys r
  wait_for "No unsaved changes"
  keys q
  expect_end 0
  (cd "$work" && printf '2\nstory.sav\n7\n8\nstory.sav\n9\n' | "$city" >/dev/null 2>&1) ||
    fail "the console could not play the file"
  start_game "changed since the game saved it: chart and undo begin anew" story.sav
  keys t
  wait_for "Turn 7 only"
  keys Escape
  wait_for "File: story.sav"
  keys u
  wait_for "Nothing to undo"
  keys q
  expect_end 0
  expect_no_errors
}

# A file that another program writes while the game plays it is not replaced without a question;
# a second game of the same city hears at its start that the first is playing it.
scenario_journal_changed_file() {
  city_text 10 600 1 "3 3 4" >"$work/a.sav"
  start_game "Loaded a.sav" a.sav
  keys e
  wait_for "Built a House at (0,0) for \$50"
  local first start
  first=$(game_pid)
  tmux_ new-session -d -s second -x 80 -y 24 -c "$work" \
    "env TERM=screen XDG_STATE_HOME='$work/state' $(printf '%q' "$city") --screen a.sav"
  start=$SECONDS
  until tmux_ capture-pane -p -t second | grep -qF "another game is playing it too (process $first)"; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "the second game was not told of the first"
    sleep 0.05
  done
  tmux_ send-keys -t second q
  while tmux_ has-session -t second 2>/dev/null; do
    [ $((SECONDS - start)) -lt "$deadline" ] || fail "the second game did not quit"
    sleep 0.05
  done
  city_text 10 999 5 >"$work/a.sav.new"
  mv "$work/a.sav.new" "$work/a.sav"
  keys w Enter
  wait_for "a.sav has changed since it was loaded. Replace it? (y/n)"
  keys n
  wait_for "Save to: a.sav"
  expect_file a.sav "$(city_text 10 999 5)
"
  keys Enter
  wait_for "a.sav has changed since it was loaded. Replace it? (y/n)"
  keys y
  wait_for "Saved to a.sav"
  keys q
  expect_end 0
  expect_no_errors
  expect_file a.sav "$(city_text 10 550 1 "0 0 5 0" "3 3 4")
"
}

# While "b.sav exists. Replace it?" waits, b.sav becomes a link to another file: y asks again,
# naming the file it would replace, which stays as it was.
scenario_journal_replace_link() {
  city_text 10 70 1 >"$work/b.sav"
  echo "my notes" >"$work/notes.txt"
  new_city
  keys e w C-u
  type_text b.sav
  keys Enter
  wait_for "b.sav exists. Replace it? (y/n)"
  rm "$work/b.sav"
  ln -s notes.txt "$work/b.sav"
  keys y
  wait_for "b.sav, a link to $work/notes.txt, exists. Replace it? (y/n)"
  [ "$(cat "$work/notes.txt")" = "my notes" ] || fail "notes.txt was replaced unasked"
  keys n
  wait_for "Save to: b.sav"
  keys Escape
  wait_for_no "Save to:"
  keys q n
  expect_end 0
  expect_no_errors
  [ "$(cat "$work/notes.txt")" = "my notes" ] || fail "notes.txt was touched"
}

# "Unsaved changes" only while the city differs from its file: a build undone and made again,
# a turn undone and played again, leave it as saved, and q quits at once.
scenario_journal_unsaved() {
  new_city
  keys e w C-u
  type_text same.sav
  keys Enter
  wait_for "Saved to same.sav"
  wait_for "No unsaved changes"
  keys u
  wait_for "Unsaved changes"
  keys e
  wait_for "Built a House at (0,0)"
  wait_for "No unsaved changes"
  keys n w Enter
  wait_for "Saved to same.sav"
  keys u
  wait_for "Unsaved changes"
  keys n
  wait_for "Turn 2 begins"
  wait_for "No unsaved changes"
  keys q
  expect_end 0
  expect_no_errors
  expect_no_journal
}

# A state folder that others may write in is refused: the game says once, on the message line,
# that a crash would lose what is not saved, and plays on.
scenario_journal_unwritable() {
  mkdir -p "$work/state/city"
  chmod 0777 "$work/state/city"
  start_game "A crash would now lose the changes since the last save: the journal fails"
  keys n
  type_text 10
  keys Enter
  wait_for "A new city of 10 by 10"
  keys e
  wait_for "Built a House at (0,0) for \$50"
  wait_for_no "A crash would now lose"
  keys q n
  expect_end 0
  expect_no_errors
  [ -z "$(ls -A "$work/state/city")" ] || fail "the refused folder was written in"
}

"scenario_$scenario"
echo "passed: $scenario"
