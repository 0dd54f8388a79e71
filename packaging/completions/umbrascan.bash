# SPDX-License-Identifier: MIT
# bash completion for umbrascan
_umbrascan() {
    local cur prev command i
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    command=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
            scan|info|help) command="${COMP_WORDS[i]}"; break ;;
        esac
    done
    local common="--data-dir --config-dir --assets --models --language --threads --small-faces --predictor -v --verbose -q --quiet --help --version"
    local window="--headless --size --dpi --scene --script --frame-stats --camera --video --browser"
    local scan="-o --output -r --recursive --files-from -0 --null --detector --threshold --color --contour --rects --json --report --frames -j --jobs --segments --demo --shard --no-clobber --summary"
    case "$prev" in
        --detector) COMPREPLY=($(compgen -W "haar dlib cat" -- "$cur")); return ;;
        --color) COMPREPLY=($(compgen -W "red green blue cyan yellow magenta pink 0 1 2 3 4 5 6" -- "$cur")); return ;;
        --video) COMPREPLY=($(compgen -W "player capture" -- "$cur")); return ;;
        --browser) COMPREPLY=($(compgen -W "list imgui" -- "$cur")); return ;;
        --language) COMPREPLY=($(compgen -W "English Russian" -- "$cur")); return ;;
        --small-faces) COMPREPLY=($(compgen -W "on off" -- "$cur")); return ;;
        --predictor) COMPREPLY=($(compgen -W "full compact" -- "$cur")); return ;;
        --scene) COMPREPLY=($(compgen -W "UB_MainMenu UB_WebCam UB_FileBrowser UB_ImageViewer UB_VideoPlayer" -- "$cur")); return ;;
        --data-dir|--config-dir|--assets|--models|--report) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        -o|--output|--files-from|--script|--camera) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --size|--dpi|--threshold|--frames|--threads|-j|--jobs|--segments|--shard) return ;;
    esac
    case "$command" in
        scan)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "$scan $common" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        info)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "--json $common" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        help) COMPREPLY=($(compgen -W "scan info" -- "$cur")) ;;
        *)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "$window $common" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "scan info help" -- "$cur") $(compgen -f -- "$cur"))
            fi ;;
    esac
}
complete -o filenames -F _umbrascan umbrascan
