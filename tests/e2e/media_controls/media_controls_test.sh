#!/bin/sh
# The desktop's media controls, driven as a desktop drives them: the real
# binary on a private session bus, its player's commands sent with dbus-send,
# its playback status and metadata read back, the desktop told of each change,
# and the app's own state in its last shot. Without a bus the app runs quietly
# without the controls; with a bus it cannot reach it says so once.
# Usage: media_controls_test.sh BINARY CONTENT (run under dbus-run-session).
set -eu
bin=$1
content=$2
for tool in dbus-send dbus-monitor; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool missing (package dbus; make test installs it)"; exit 1; }
done
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no private session bus; run under dbus-run-session"; exit 1; }

work=$(mktemp -d)
app_pid=
monitor_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null || true
    [ -n "$monitor_pid" ] && kill "$monitor_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

fail() {
    echo "FAIL: $*"
    [ -f "$work/stderr" ] && sed 's/^/app: /' "$work/stderr"
    exit 1
}

dest=org.mpris.MediaPlayer2.hadith_reader
player=org.mpris.MediaPlayer2.Player
call() { dbus-send --print-reply --reply-timeout=2000 --dest=$dest /org/mpris/MediaPlayer2 "$@"; }
property() { call org.freedesktop.DBus.Properties.Get string:$player string:"$1" 2> /dev/null; }
# Waits up to 5 s for the property's reply to hold the text.
wait_for() {
    i=0
    while [ $i -lt 50 ]; do
        property "$1" | grep -qF "$2" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    fail "$1 never showed '$2'; it is: $(property "$1" | tr -s ' \n' ' ')"
}

# The run opens hadith 1 and waits for 8 s of steps, long enough for the
# commands below; its last shot holds the state they left.
cat > "$work/run.script" << 'SCRIPT'
tap @btn_start
wait 2
tap @btn_hadith01
wait 480
shot end
SCRIPT
dbus-monitor "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'" \
    > "$work/signals" 2>&1 &
monitor_pid=$!
"$bin" --content "$content" --data-dir "$work/data" --script "$work/run.script" --realtime --media-controls \
    --shots "$work" 2> "$work/stderr" &
app_pid=$!

# Hadith 1 shown, stopped: play is active, pause is not, and a Pause does nothing.
wait_for CanPlay "boolean true"
wait_for PlaybackStatus '"Stopped"'
call $player.Pause > /dev/null
call $player.Play > /dev/null
wait_for PlaybackStatus '"Playing"'
meta=$(property Metadata)
for want in '"xesam:title"' '"Hadith 1: ' '"xesam:album"' '"Demo edition (generated placeholder text and tones)"' \
    'object path "/org/hadith_reader/hadith/1"'; do
    echo "$meta" | grep -qF "$want" || fail "Metadata while playing lacks $want: $meta"
done
wait_for CanPause "boolean true"
# Next taps the bar's next segment control: the first segment loops.
call $player.Next > /dev/null
call $player.Pause > /dev/null
wait_for PlaybackStatus '"Paused"'
wait_for CanPlay "boolean true"
property Metadata | grep -qF '"Hadith 1: ' || fail "no title while paused"

wait "$app_pid" || fail "the run ended with status $?"
app_pid=
[ -f "$work/end.json" ] || fail "the run took no shot: the commands took longer than its wait"
for want in '"playing": 101,' '"paused": 1,' '"audio_playing": 0,'; do
    grep -qF "$want" "$work/end.json" || fail "the last shot's state lacks $want"
done
[ ! -s "$work/stderr" ] || fail "the run said something"
kill "$monitor_pid" 2> /dev/null || true
wait "$monitor_pid" 2> /dev/null || true
monitor_pid=
for want in '"Playing"' '"Paused"'; do
    grep -qF "$want" "$work/signals" || fail "the desktop was never told $want"
done

# No session bus at all: the run goes on without a word.
printf 'tap @btn_start\nwait 2\nshot menu\n' > "$work/short.script"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/no-runtime" "$bin" --content "$content" \
    --data-dir "$work/data" --script "$work/short.script" --media-controls --shots "$work" 2> "$work/stderr" ||
    fail "the run without a bus ended with status $?"
[ ! -s "$work/stderr" ] || fail "the run without a bus said something"
# A bus that is named but not there: one line, and the run goes on.
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$bin" --content "$content" --data-dir "$work/data" \
    --script "$work/short.script" --media-controls --shots "$work" 2> "$work/stderr" ||
    fail "the run with an unreachable bus ended with status $?"
[ "$(wc -l < "$work/stderr")" -eq 1 ] && grep -q "no media controls: the session bus cannot be reached" "$work/stderr" ||
    fail "an unreachable bus was not said in one line"

echo "1 passed, 0 failed"
