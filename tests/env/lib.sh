# shellcheck shell=bash
# Sourced by the test environment's scripts (tests/env: start, stop, wine-run, each-fresh,
# isolation.sh, display_picker.sh), the shell tests that drive the program (tests/e2e/no_display.sh,
# tests/docs/readme_recipes.sh), scripts/run.sh and scripts/debian-root.sh; bench/run reads its
# table: private X displays and private Wine prefixes (32-bit and 64-bit) with a virtual desktop,
# for the tests, the run command and the benchmark alike. Every process started here is detached and recorded by pid, so that it can
# be stopped exactly and never holds a caller's pipe.

# Wine 10's wineboot aborts whenever TMPDIR is set, even to /tmp; no Wine here needs it.
unset TMPDIR

ORVA_ENV_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ORVA_SCREEN=1280x1024x24
ORVA_DESKTOP_NAME=Orva
ORVA_DESKTOP_SIZE=1280x1024
# Mono and Gecko are never needed and cost a download prompt; winemenubuilder would write
# menu entries into the user's home.
ORVA_DLL_OVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
# Quiet, but a DLL that fails to load is still named (otherwise exit status 53 is the only sign).
ORVA_WINEDEBUG_DEFAULT='-all,err+module'

orva_log() { printf '%s: %s\n' "${ORVA_TOOL:-orva-env}" "$*" >&2; }
orva_die() { orva_log "$*"; exit 1; }

orva_now() { date +%s.%N; }
orva_elapsed() { awk -v a="$1" -v b="$(orva_now)" 'BEGIN { printf "%.1f", b - a }'; }

# Closes every descriptor above 2 of the current (sub)shell. CTest, and whatever started it,
# waits for end-of-file on its pipes: a daemon that inherited one would hang the run.
orva_close_fds() {
    local fd
    for fd in "/proc/$BASHPID/fd/"*; do
        fd=${fd##*/}
        if [ "$fd" -gt 2 ] 2>/dev/null; then
            eval "exec $fd>&-" 2>/dev/null || true
        fi
    done
}

# orva_detach LOG COMMAND...: starts COMMAND in its own session, its standard descriptors on
# LOG and /dev/null and no other descriptor of ours; sets ORVA_PID. Without job control a
# background child is no group leader, so setsid execs in place and $! is the command itself.
orva_detach() {
    local log=$1
    shift
    ( orva_close_fds; exec setsid "$@" </dev/null >>"$log" 2>&1 ) &
    ORVA_PID=$!
}

# orva_quiet LOG COMMAND...: runs COMMAND to completion the same way and returns its status.
# Wine's services, started by the first program of a server session, inherit these descriptors.
orva_quiet() {
    local log=$1
    shift
    ( orva_close_fds; exec "$@" </dev/null >>"$log" 2>&1 )
}

# orva_pid_alive PID NAME: PID runs and its command name starts with NAME (guards against a
# recycled pid).
orva_pid_alive() {
    local pid=$1 name=$2 comm
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    comm=$(cat "/proc/$pid/comm" 2>/dev/null) || return 1
    [[ $comm == "$name"* ]] && orva_running "$pid"
}

# orva_running PID: PID exists and has not exited (a child of ours that died stays a zombie
# until we reap it).
orva_running() {
    kill -0 "$1" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]
}

# orva_wait_gone PID SECONDS: waits until PID has exited; returns 1 on timeout.
orva_wait_gone() {
    local pid=$1 tenths=$(( $2 * 10 )) i
    for (( i = 0; i < tenths; i++ )); do
        orva_running "$pid" || return 0
        sleep 0.1
    done
    return 1
}

# orva_read_pidfile FILE: prints the pid recorded on the file's first line.
orva_read_pidfile() { [ -f "$1" ] && head -n 1 "$1"; }

# --- X display ------------------------------------------------------------------------------

# orva_display_taken N: some X server holds display :N, by its lock file, its socket file or
# its abstract socket. An X server outside this file system (the host of a chroot or container
# that shares its network) leaves only the abstract socket in sight.
orva_display_taken() {
    [ -e "/tmp/.X11-unix/X$1" ] || [ -e "/tmp/.X$1-lock" ] ||
        grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

# orva_xvfb_start PIDFILE LOG [FIRST]: starts a private Xvfb on the first free display from
# :FIRST (by default :90) up to :189, waits until it accepts connections (Xvfb writes its number
# to -displayfd only then), records "pid :N" in PIDFILE and sets ORVA_DISPLAY. A number that
# looked free but whose Xvfb ends at once (another server holds it) is passed over for the next.
orva_xvfb_start() {
    local pidfile=$1 log=$2 n i ready=$1.displayfd
    for (( n = ${3:-90}; n < 190; n++ )); do
        orva_display_taken "$n" && continue
        rm -f "$ready"
        ( orva_close_fds
          exec setsid Xvfb ":$n" -screen 0 "$ORVA_SCREEN" -nolisten tcp -displayfd 3 \
              3>"$ready" </dev/null >>"$log" 2>&1 ) &
        ORVA_PID=$!
        for (( i = 0; i < 200; i++ )); do
            [ -s "$ready" ] && break
            orva_running "$ORVA_PID" || break
            sleep 0.05
        done
        if [ -s "$ready" ] && orva_pid_alive "$ORVA_PID" Xvfb; then
            rm -f "$ready"
            ORVA_DISPLAY=:$n
            echo "$ORVA_PID $ORVA_DISPLAY" >"$pidfile"
            return 0
        fi
        # Lost a race for :$n to another server, or it hung: try the next number. The server
        # may have ended already, and then there is nothing to kill.
        orva_log "Xvfb could not take :$n (see $log); trying the next number"
        kill "$ORVA_PID" 2>/dev/null || true
        orva_wait_gone "$ORVA_PID" 5 || kill -KILL "$ORVA_PID" 2>/dev/null || true
        wait "$ORVA_PID" 2>/dev/null || true
    done
    rm -f "$ready"
    orva_log "no free X display in :90-:189 (see $log)"
    return 1
}

orva_xvfb_stop() {
    local pidfile=$1 pid
    pid=$(orva_read_pidfile "$pidfile") || return 0
    pid=${pid%% *}
    if orva_pid_alive "$pid" Xvfb; then
        kill "$pid" 2>/dev/null
        orva_wait_gone "$pid" 5 || kill -KILL "$pid" 2>/dev/null
    fi
    rm -f "$pidfile"
}

# orva_recorded_alive PIDFILE NAME: the process PIDFILE records is still running as NAME.
orva_recorded_alive() {
    local line
    line=$(orva_read_pidfile "$1") || return 1
    orva_pid_alive "${line%% *}" "$2"
}

# orva_display_reachable DISPLAY: an X server answers on DISPLAY.
orva_display_reachable() {
    if command -v xwininfo >/dev/null; then
        timeout 5 xwininfo -root -display "$1" >/dev/null 2>&1
    else
        timeout 5 xwd -root -silent -display "$1" >/dev/null 2>&1
    fi
}

# --- Wine ------------------------------------------------------------------------------------

# orva_prefix_arch PREFIX: the architecture PREFIX was booted as (win32 or win64), as Wine
# noted it in the prefix's registry; for a prefix not booted yet, $ORVA_NEW_ARCH.
orva_prefix_arch() {
    local arch
    arch=$(sed -n '1,10s/^#arch=//p' "$1/system.reg" 2>/dev/null | head -n 1)
    echo "${arch:-${ORVA_NEW_ARCH:-win32}}"
}

# orva_in_prefix PREFIX COMMAND...: runs COMMAND (a program or one of these functions) with
# Wine's environment for PREFIX. Every wineserver and Wine program started here gets the
# prefix's WINEARCH: with wine64 installed, Debian's wineserver wrapper starts the 64-bit
# server unless WINEARCH says win32, and the 32-bit loader then refuses a 32-bit prefix.
orva_in_prefix() {
    local prefix=$1 arch
    shift
    arch=$(orva_prefix_arch "$prefix")
    WINEPREFIX=$prefix WINEARCH=$arch WINEDLLOVERRIDES=$ORVA_DLL_OVERRIDES \
        WINEDEBUG=$ORVA_WINEDEBUG_DEFAULT "$@"
}

# orva_wine PREFIX LOG COMMAND...: runs a Wine command in PREFIX, output to LOG.
orva_wine() {
    local prefix=$1 log=$2
    shift 2
    orva_in_prefix "$prefix" orva_quiet "$log" "$@"
}

# orva_server_start PREFIX LOG PIDFILE: starts a persistent wineserver for PREFIX in the
# foreground of its own session (so its pid is known) and waits until its socket listens.
orva_server_start() {
    local prefix=$1 log=$2 pidfile=$3 i
    orva_in_prefix "$prefix" orva_detach "$log" wineserver --persistent --foreground
    for (( i = 0; i < 100; i++ )); do
        # The server works in its own socket directory; the socket appears once it listens.
        [ -S "/proc/$ORVA_PID/cwd/socket" ] && break
        orva_running "$ORVA_PID" || break
        sleep 0.05
    done
    if ! [ -S "/proc/$ORVA_PID/cwd/socket" ] || ! orva_pid_alive "$ORVA_PID" wineserver; then
        orva_log "wineserver for $prefix did not start (see $log)"
        return 1
    fi
    echo "$ORVA_PID $prefix" >"$pidfile"
}

# orva_server_stop PIDFILE [PREFIX]: stops the server recorded in PIDFILE; with PREFIX, also
# any other server of that prefix. Its Wine processes end with it.
orva_server_stop() {
    local pidfile=$1 prefix=${2:-} line pid=
    if line=$(orva_read_pidfile "$pidfile"); then
        pid=${line%% *}
        [ -n "$prefix" ] || prefix=${line#* }
    fi
    if [ -n "$prefix" ] && [ -d "$prefix" ]; then
        orva_in_prefix "$prefix" wineserver --kill </dev/null >/dev/null 2>&1 || true
    fi
    if [ -n "$pid" ] && orva_pid_alive "$pid" wineserver; then
        orva_wait_gone "$pid" 10 || kill -KILL "$pid" 2>/dev/null
    fi
    rm -f "$pidfile"
}


# Settings of every prefix, as "key|value|type|data": the virtual desktop, Times New Roman
# drawn with its metric twin from fonts-liberation, and no crash
# dialog (winedbg prints the backtrace to the program's stderr instead of waiting for a click
# that never comes).
ORVA_PREFIX_SETTINGS=(
    "HKCU\\Software\\Wine\\Explorer|Desktop|REG_SZ|$ORVA_DESKTOP_NAME"
    "HKCU\\Software\\Wine\\Explorer\\Desktops|$ORVA_DESKTOP_NAME|REG_SZ|$ORVA_DESKTOP_SIZE"
    "HKCU\\Software\\Wine\\WineDbg|ShowCrashDialog|REG_DWORD|0"
    "HKCU\\Software\\Wine\\Fonts\\Replacements|Times New Roman|REG_SZ|Liberation Serif"
)

# orva_registry_set PREFIX LOG "key|value|type|data"...: writes the values with reg add, in
# the running server of PREFIX.
orva_registry_set() {
    local prefix=$1 log=$2 setting key value type data
    shift 2
    for setting in "$@"; do
        IFS='|' read -r key value type data <<<"$setting"
        if ! orva_wine "$prefix" "$log" wine reg add "$key" /v "$value" /t "$type" /d "$data" /f
        then
            orva_log "reg add $key /v $value failed in $prefix (see $log)"
            return 1
        fi
    done
}

# Wine's own fonts (Marlett for the caption buttons, MS Sans Serif, Tahoma, ...), as Debian's
# fonts-wine installs them. Debian's Wine 8 does not look there, so without links in
# C:\windows\Fonts dialogs get Liberation Sans and the caption buttons show letters.
ORVA_WINE_FONTS=/usr/share/wine/fonts

# What a template of architecture ARCH is made from; a template with another stamp is rebuilt.
orva_template_stamp() {
    local fonts
    fonts=$(find "$ORVA_WINE_FONTS" -maxdepth 1 -printf '%f\n' 2>/dev/null | sort | cksum)
    printf '%s\n' "$1" "$(wine --version 2>/dev/null)" "$ORVA_DLL_OVERRIDES" \
        "${ORVA_PREFIX_SETTINGS[@]}" "fonts $fonts" "modules stripped: $(command -v strip >/dev/null && echo yes || echo no)"
}

# orva_template_dir TEMPLATES ARCH: the template of architecture ARCH in the folder TEMPLATES.
orva_template_dir() { echo "$1/template-$2"; }

# orva_template_ensure DIR ARCH LOG: a booted prefix of architecture ARCH with Wine's fonts and
# ORVA_PREFIX_SETTINGS, to be copied; rebuilt when missing, unfinished, or made by another Wine
# or other settings.
orva_template_ensure() {
    local dir=$1 arch=$2 log=$3 stamp t0 font
    stamp=$(orva_template_stamp "$arch")
    if [ -f "$dir/.orva-template" ] && [ "$(cat "$dir/.orva-template")" = "$stamp" ]; then
        return 0
    fi
    t0=$(orva_now)
    orva_log "creating the $arch Wine prefix template $dir (once; later starts copy it)"
    rm -rf "$dir"
    mkdir -p "$dir"
    # Seen by orva_in_prefix until wineboot has noted the architecture in the registry.
    local ORVA_NEW_ARCH=$arch
    orva_server_start "$dir" "$log" "$dir.server.pid" || return 1
    if ! orva_wine "$dir" "$log" wineboot --init; then
        orva_server_stop "$dir.server.pid"
        orva_log "wineboot failed in $dir (see $log)"
        return 1
    fi
    if [ -d "$ORVA_WINE_FONTS" ]; then
        for font in "$ORVA_WINE_FONTS"/*; do
            ln -sf "$font" "$dir/drive_c/windows/Fonts/"
        done
    else
        orva_log "no $ORVA_WINE_FONTS (package fonts-wine): dialogs will use substitute fonts"
    fi
    if ! orva_registry_set "$dir" "$log" "${ORVA_PREFIX_SETTINGS[@]}"; then
        orva_server_stop "$dir.server.pid"
        return 1
    fi
    # Stopping the server writes the registry to disk.
    orva_server_stop "$dir.server.pid"
    orva_template_strip "$dir" "$log"
    echo "$stamp" >"$dir/.orva-template"
    # shellcheck disable=SC2034  # read by tests/env/start
    ORVA_TEMPLATE_MADE=yes
    orva_log "template ready in $(orva_elapsed "$t0") s"
}

# orva_is_wine_module FILE: whether FILE carries the mark Wine puts in its own modules, after
# the DOS header.
orva_is_wine_module() {
    [ "$(dd if="$1" bs=16 skip=4 count=1 2>/dev/null | tr -d '\0')" = "Wine builtin DLL" ]
}

# orva_template_strip DIR LOG: drops the debugging sections from the copies of Wine's own
# modules that wineboot put in the template DIR (system32, syswow64, the program folders),
# nearly two thirds of their bytes. Their code, data and resources stay as they are; only a
# debugger would miss the sections. Only files marked "Wine builtin DLL" are touched (Wine's
# own; its 16-bit placeholders, which strip cannot read, are marked "Wine placeholder" and stay
# whole); binutils' strip reads both PE formats.
orva_template_strip() {
    local dir=$1 log=$2 file
    local -a modules=()
    command -v strip >/dev/null || { orva_log "no strip (binutils): the template keeps Wine's debugging sections"; return 0; }
    while IFS= read -r -d '' file; do
        orva_is_wine_module "$file" && modules+=("$file")
    done < <(find "$dir/drive_c" -type f \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
        -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.ax' -o -iname '*.ds' \) -print0)
    [ ${#modules[@]} -gt 0 ] || return 0
    printf '%s\0' "${modules[@]}" | xargs -0 -n 64 -P "$(nproc 2>/dev/null || echo 2)" strip --strip-debug -p >>"$log" 2>&1 ||
        orva_log "strip failed on some modules of $dir (see $log); they keep their debugging sections"
}

# orva_templates_share TEMPLATES LOG: the templates in the folder TEMPLATES keep one copy of
# each file they hold alike (a 64-bit prefix holds the 32-bit system's files as well, in
# SysWOW64): copy-on-write clones where the file system has them, hard links by content
# elsewhere (util-linux's hardlink). Only the Windows directory and the program folders take
# part, without their .ini files: what a prefix rewrites in place (the registry files at its
# root, C:\windows\*.ini, the user profile) gets private copies in orva_prefix_copy, and must
# not be one file for two templates either.
orva_templates_share() {
    local templates=$1 log=$2 dir t0 method=() sample
    local -a trees=()
    for dir in "$templates"/template-*/drive_c; do
        [ -f "${dir%/drive_c}/.orva-template" ] || continue
        trees+=("$dir/windows")
        for sample in "$dir/Program Files" "$dir/Program Files (x86)" "$dir/ProgramData"; do
            [ -d "$sample" ] && trees+=("$sample")
        done
    done
    [ ${#trees[@]} -gt 0 ] || return 0
    command -v hardlink >/dev/null || { orva_log "no hardlink (util-linux): the templates share nothing"; return 0; }
    sample=${trees[0]%/windows}/../system.reg
    if cp --reflink=always "$sample" "$templates/.reflink-probe" 2>/dev/null; then
        method=(--reflink=always)
    fi
    rm -f "$templates/.reflink-probe"
    t0=$(orva_now)
    if ! hardlink --content "${method[@]}" --exclude '\.ini$' "${trees[@]}" >>"$log" 2>&1; then
        orva_log "hardlink failed on the templates (see $log); they share nothing more"
        return 0
    fi
    orva_log "the templates share their identical files (${method[*]:-hard links}) in $(orva_elapsed "$t0") s"
}

# orva_prefix_copy TEMPLATE PREFIX: a new PREFIX with TEMPLATE's contents. Where the file
# system has reflinks every file is a copy-on-write clone. Elsewhere PREFIX shares TEMPLATE's
# files through hard links, except those that Wine rewrites in place while it runs, which get
# private copies: the files at the prefix's root (the registry, which the server saves into the
# same file), the Windows directory's .ini files and the user profile. Over a full test run and
# a run of the dialog, those are the only files of a template that changed; a hard link to one
# of them would carry a change back into the template and every other prefix.
orva_prefix_copy() {
    local template=$1 prefix=$2 file
    rm -rf "$prefix" "$prefix.reflink"
    if cp --reflink=always "$template/system.reg" "$prefix.reflink" 2>/dev/null; then
        rm -f "$prefix.reflink"
        cp -a --reflink=always "$template" "$prefix"
        return
    fi
    rm -f "$prefix.reflink"
    cp -al "$template" "$prefix" || return 1
    for file in "$template"/* "$template"/.[!.]* "$template"/drive_c/windows/*.ini; do
        if [ -f "$file" ] && [ ! -L "$file" ]; then
            cp -a --remove-destination "$file" "$prefix/${file#"$template"/}" || return 1
        fi
    done
    rm -rf "$prefix/drive_c/users"
    cp -a "$template/drive_c/users" "$prefix/drive_c/users"
}

# orva_prefix_create PREFIX DPI TEMPLATE LOG [WINDOWS]: a copy of TEMPLATE at display density
# DPI; with WINDOWS (a name winecfg knows, e.g. winxp), reporting that Windows version.
orva_prefix_create() {
    local prefix=$1 dpi=$2 template=$3 log=$4 windows=${5:-}
    orva_prefix_copy "$template" "$prefix" || return 1
    rm -f "$prefix/.orva-template"
    orva_server_start "$prefix" "$log" "$prefix.server.pid" || return 1
    if ! orva_registry_set "$prefix" "$log" "HKCU\\Control Panel\\Desktop|LogPixels|REG_DWORD|$dpi"
    then
        orva_server_stop "$prefix.server.pid"
        return 1
    fi
    if [ -n "$windows" ] && ! orva_wine "$prefix" "$log" wine winecfg -v "$windows"; then
        orva_log "winecfg -v $windows failed in $prefix (see $log)"
        orva_server_stop "$prefix.server.pid"
        return 1
    fi
    # The density takes effect in the next server session; stopping also writes it to disk.
    orva_server_stop "$prefix.server.pid"
    orva_prefix_stamp "$dpi" "$template" >"$prefix/.orva-prefix"
}

# The face that a substitute-font prefix draws MS Sans Serif with: Liberation Sans (from
# fonts-liberation), renamed. Its text height at 8 points is not the design's 13.
ORVA_SUBSTITUTE_SOURCES=(/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
                         /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf)

# orva_prefix_substitute_fonts PREFIX LOG: the prefix draws MS Sans Serif with another face than
# Wine's own, as a bare install without Wine's fonts would. Removing the template's links to
# Wine's fonts is enough for Wine 8 (it then falls back to Liberation Sans, and Marlett too);
# Wine 10 finds its own fonts without the links, and a family found by its name always wins
# over a substitution, so the prefix's Fonts folder also gets faces of Liberation Sans that call
# themselves MS Sans Serif.
orva_prefix_substitute_fonts() {
    local prefix=$1 log=$2 source fonts=$1/drive_c/windows/Fonts
    find "$fonts" -maxdepth 1 -type l -lname "$ORVA_WINE_FONTS/*" -delete
    for source in "${ORVA_SUBSTITUTE_SOURCES[@]}"; do
        if ! /usr/bin/python3 "$ORVA_ENV_DIR/rename-font.py" "$source" "MS Sans Serif" \
                "$fonts/orva-substitute-${source##*/}" >>"$log" 2>&1; then
            orva_log "cannot make a substitute MS Sans Serif from $source (see $log)"
            return 1
        fi
    done
}

orva_prefix_stamp() { printf 'dpi %s\n%s\n' "$1" "$(cat "$2/.orva-template")"; }

# orva_prefix_current PREFIX DPI TEMPLATE: PREFIX was made at DPI from TEMPLATE as it is now.
orva_prefix_current() {
    [ -f "$1/.orva-prefix" ] && [ -f "$3/.orva-template" ] &&
        [ "$(cat "$1/.orva-prefix")" = "$(orva_prefix_stamp "$2" "$3")" ]
}

# orva_prefix_serve PREFIX DPI PROBE LOG PIDFILE [VERSION]: starts PREFIX's persistent server and
# warms it up with the probe, which starts Wine's services and the virtual desktop now
# (detached from any caller's pipes) and checks the desktop size and density, and the Windows
# VERSION (MAJOR.MINOR) when given; a second probe then holds the desktop open until the server
# stops.
orva_prefix_serve() {
    local prefix=$1 dpi=$2 probe=$3 log=$4 pidfile=$5 version=${6:-}
    orva_server_start "$prefix" "$log" "$pidfile" || return 1
    if ! orva_wine "$prefix" "$log" wine "$probe" check "$dpi" \
            "${ORVA_DESKTOP_SIZE%x*}" "${ORVA_DESKTOP_SIZE#*x}" ${version:+"$version"}; then
        orva_log "the probe rejected $prefix:"
        tail -n 5 "$log" >&2
        return 1
    fi
    orva_in_prefix "$prefix" orva_detach "$log" wine "$probe" hold
}

# --- The test environment of tests/env/start ----------------------------------------------

# The test prefixes, a row each: the name (a name only: nothing is read from it), the
# architecture (win32, or win64, where the 32-bit program runs under WOW64), the density, the
# face that draws MS Sans Serif ("wine", Wine's own, or "substitute", a face of another text
# height: orva_prefix_substitute_fonts) and the Windows version reported ("default", Wine's, or
# winecfg's name and MAJOR.MINOR: winxp:5.1, the oldest the program supports). Each prefix has
# its own display: two virtual desktops on one screen would lie on top of each other, and the
# hidden one reads back black and gets no X input focus. The README's table of test prefixes
# is this one (the test readme_prefixes compares them).
ORVA_PREFIX_TABLE=(
    # name        arch   dpi  face        windows
    "96           win32  96   wine        default"
    "144          win32  144  wine        default"
    "96substitute win32  96   substitute  default"
    "96winxp      win32  96   wine        winxp:5.1"
    "96win64      win64  96   wine        default"
    "144win64     win64  144  wine        default"
)
# shellcheck disable=SC2034  # read by tests/env/start
mapfile -t ORVA_TESTENV_PREFIXES < <(printf '%s\n' "${ORVA_PREFIX_TABLE[@]}" | awk '{ print $1 }')

# orva_prefix_field NAME COLUMN: column COLUMN (2 architecture, 3 density, 4 face, 5 Windows)
# of prefix NAME's row; nothing, and status 1, for a name not in the table.
orva_prefix_field() {
    printf '%s\n' "${ORVA_PREFIX_TABLE[@]}" | awk -v name="$1" -v column="$2" \
        '$1 == name { print $column; found = 1 } END { exit !found }'
}

orva_prefix_table_arch() { orva_prefix_field "$1" 2; }
orva_prefix_dpi() { orva_prefix_field "$1" 3; }

# orva_prefix_windows NAME: the Windows version prefix NAME reports, as winecfg names it and as
# MAJOR.MINOR; nothing for Wine's default.
orva_prefix_windows() {
    local windows
    windows=$(orva_prefix_field "$1" 5) || return 1
    [ "$windows" = default ] || echo "${windows%%:*} ${windows#*:}"
}

# orva_prefix_start STATE NAME TEMPLATES: brings up STATE/prefix-NAME on $DISPLAY, as its row
# of ORVA_PREFIX_TABLE says: a fresh copy of the template of its architecture in the folder
# TEMPLATES at its density, with the substitute faces of orva_prefix_substitute_fonts where its
# face is "substitute", reporting its Windows version, its persistent server (pid in
# STATE/wineserver-NAME.pid) warmed up by the probe STATE/probe.exe. Log in STATE/prefix-NAME.log.
orva_prefix_start() {
    local state=$1 name=$2 templates=$3 prefix=$1/prefix-$2 log=$1/prefix-$2.log dpi arch windows version
    dpi=$(orva_prefix_dpi "$name") || { orva_log "no test prefix $name in ORVA_PREFIX_TABLE"; return 1; }
    arch=$(orva_prefix_table_arch "$name")
    read -r windows version <<<"$(orva_prefix_windows "$name")" || true
    : >"$log"
    orva_prefix_create "$prefix" "$dpi" "$(orva_template_dir "$templates" "$arch")" "$log" "$windows" ||
        return 1
    if [ "$(orva_prefix_field "$name" 4)" = substitute ]; then
        orva_prefix_substitute_fonts "$prefix" "$log" || return 1
    fi
    orva_prefix_serve "$prefix" "$dpi" "$state/probe.exe" "$log" "$state/wineserver-$name.pid" "$version"
}

# orva_testenv_is_up STATE [NAME]: the environment in STATE is complete and the servers and the
# private displays of all its prefixes (or of prefix NAME) still run. A display that
# tests/env/start did not start (it has no pid file) is the caller's to keep.
orva_testenv_is_up() {
    local state=$1 name names
    [ -f "$state/env" ] || return 1
    # shellcheck source=/dev/null
    names=${2:-$(. "$state/env" && echo "${ORVA_PREFIX_NAMES:-}")}
    [ -n "$names" ] || return 1
    for name in $names; do
        [ -d "$state/prefix-$name" ] &&
            orva_recorded_alive "$state/wineserver-$name.pid" wineserver || return 1
        if [ -f "$state/xvfb-$name.pid" ]; then
            orva_recorded_alive "$state/xvfb-$name.pid" Xvfb || return 1
        fi
    done
}

# orva_prefix_processes PREFIX: pids of Wine's processes (loader or server) in PREFIX; a shell
# that merely has WINEPREFIX set is not one of them, nor is a process under another root
# directory (a chroot's processes and its host's are all in sight, and their prefixes may have
# the same path).
orva_prefix_processes() {
    local environ pid exe own_root
    own_root=$(stat -L -c %d:%i /)
    while read -r environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$(stat -L -c %d:%i "/proc/$pid/root" 2>/dev/null)" = "$own_root" ] || continue
        exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        if [[ ${exe##*/} == wine* ]]; then
            echo "$pid"
        fi
    done < <(grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null || true)
}

# orva_prefix_reap PREFIX: ends what is left of PREFIX's Wine processes once its server is
# gone (they normally exit with it).
orva_prefix_reap() {
    local prefix=$1 i
    local -a pids
    for (( i = 0; i < 30; i++ )); do
        mapfile -t pids < <(orva_prefix_processes "$prefix")
        [ ${#pids[@]} -gt 0 ] || return 0
        sleep 0.1
    done
    orva_log "killing leftover processes of $prefix: ${pids[*]}"
    kill -KILL "${pids[@]}" 2>/dev/null || true
}

# orva_testenv_stop STATE: stops every server and display that tests/env/start recorded in
# STATE, including those of an interrupted start. Prefixes stay on disk for inspection.
orva_testenv_stop() {
    local state=$1 pidfile prefix
    rm -f "$state/env"
    for pidfile in "$state"/wineserver-*.pid "$state"/*.server.pid; do
        if [ -f "$pidfile" ]; then
            orva_server_stop "$pidfile"
        fi
    done
    for prefix in "$state"/prefix-* "$state"/template-*; do
        [ -d "$prefix" ] || continue
        orva_in_prefix "$prefix" wineserver --kill </dev/null >/dev/null 2>&1 || true
        orva_prefix_reap "$prefix"
    done
    for pidfile in "$state"/xvfb*.pid; do
        if [ -f "$pidfile" ]; then
            orva_xvfb_stop "$pidfile"
        fi
    done
}

# --- An environment of its own, for what changes a prefix for good (msiexec) -------------

# orva_shared_testenv: the environment of tests/env/start that ORVA_TESTENV names, once it is up.
orva_shared_testenv() {
    local shared=${ORVA_TESTENV:-}
    if [ -z "$shared" ] || ! orva_testenv_is_up "$shared"; then
        orva_log "the test environment ${shared:-(ORVA_TESTENV unset)} is not up"
        return 1
    fi
    printf '%s\n' "$shared"
}

# orva_fresh_testenv_start SHARED FRESH NAME: FRESH, a new environment of the one prefix NAME
# made from SHARED's templates, with SHARED's probe, on a display of its own.
orva_fresh_testenv_start() {
    rm -rf "$2"
    bash "$ORVA_ENV_DIR/start" --templates "$1" "$2" "$1/probe.exe" "$3"
}

# orva_fresh_testenv_remove FRESH: stops FRESH and removes it.
orva_fresh_testenv_remove() {
    bash "$ORVA_ENV_DIR/stop" "$1"
    rm -rf "$1"
}
