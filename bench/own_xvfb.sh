# Sourced by the bench scripts that run the app in a window.
#
# start_own_xvfb LOG: starts an Xvfb server on a free display number (Xvfb
# picks it and writes it to a descriptor), its output in LOG; sets xvfb_pid
# and display (the number). Exits 1 when it has not started within 30 s.
start_own_xvfb() {
    local log=$1 fd
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp 2>"$log" &
    xvfb_pid=$!
    display=""
    for _ in $(seq 300); do
        read -r -t 0.1 -u "$fd" display && break
    done
    [[ -n $display ]] || { echo "Xvfb did not start" >&2; exit 1; }
}
