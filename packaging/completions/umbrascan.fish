# SPDX-License-Identifier: MIT
# fish completion for umbrascan
set -l commands scan info help
complete -c umbrascan -f -n "not __fish_seen_subcommand_from $commands" -a scan -d 'scan pictures, videos or cameras'
complete -c umbrascan -f -n "not __fish_seen_subcommand_from $commands" -a info -d 'describe files'
complete -c umbrascan -f -n "not __fish_seen_subcommand_from $commands" -a help -d 'the usage text'
complete -c umbrascan -n "__fish_seen_subcommand_from help" -f -a 'scan info'

# every command
complete -c umbrascan -l data-dir -r -a '(__fish_complete_directories)' -d 'app data folder'
complete -c umbrascan -l config-dir -r -a '(__fish_complete_directories)' -d 'settings folder'
complete -c umbrascan -l assets -r -a '(__fish_complete_directories)' -d 'asset folder or address'
complete -c umbrascan -l models -r -a '(__fish_complete_directories)' -d 'model folder'
complete -c umbrascan -l language -x -a 'English Russian' -d 'texts in this language'
complete -c umbrascan -l threads -x -d 'compute threads for face finding'
complete -c umbrascan -l small-faces -x -a 'on off' -d 'search once more enlarged for small faces'
complete -c umbrascan -l predictor -x -a 'full compact' -d 'the 68-point model'
complete -c umbrascan -l verbose -s v -d 'every log line on standard error'
complete -c umbrascan -l quiet -s q -d 'errors only on standard error'
complete -c umbrascan -l help -s h -d 'the usage text'
complete -c umbrascan -l version -d 'the version'

# the window
set -l window "not __fish_seen_subcommand_from scan info"
complete -c umbrascan -n $window -l headless -d 'no window'
complete -c umbrascan -n $window -l size -x -d 'window size WxH'
complete -c umbrascan -n $window -l dpi -x -d 'screen density'
complete -c umbrascan -n $window -l scene -x -a 'UB_MainMenu UB_WebCam UB_FileBrowser UB_ImageViewer UB_VideoPlayer' -d 'start at this screen'
complete -c umbrascan -n $window -l script -r -F -d 'run the steps of this file'
complete -c umbrascan -n $window -l frame-stats -d 'frame-time figures at exit'
complete -c umbrascan -n $window -l camera -r -F -d 'play this file or device as the camera'
complete -c umbrascan -n $window -l video -x -a 'player capture' -d 'the video screen'
complete -c umbrascan -n $window -l browser -x -a 'list imgui' -d 'the file browser'

# scan
set -l scan "__fish_seen_subcommand_from scan"
complete -c umbrascan -n $scan -s o -l output -r -F -d 'output file or folder'
complete -c umbrascan -n $scan -s r -l recursive -d 'folders: their subfolders too'
complete -c umbrascan -n $scan -l files-from -r -F -d 'also scan the names in this list'
complete -c umbrascan -n $scan -s 0 -l null -d 'the list is NUL-separated'
complete -c umbrascan -n $scan -l detector -x -a 'haar dlib cat' -d 'face finder'
complete -c umbrascan -n $scan -l threshold -x -d 'sensitivity'
complete -c umbrascan -n $scan -l color -x -a 'red green blue cyan yellow magenta pink 0 1 2 3 4 5 6' -d 'overlay colour'
complete -c umbrascan -n $scan -l contour -d 'draw only the face outline'
complete -c umbrascan -n $scan -l rects -d 'also outline the rectangles'
complete -c umbrascan -n $scan -l json -d 'JSON Lines on standard output'
complete -c umbrascan -n $scan -l report -r -a '(__fish_complete_directories)' -d 'write an HTML report to this folder'
complete -c umbrascan -n $scan -l frames -x -d 'scan at most N frames'
complete -c umbrascan -n $scan -s j -l jobs -x -d 'inputs scanned at once'
complete -c umbrascan -n $scan -l segments -x -d 'cut each video into up to N parts scanned at once'
complete -c umbrascan -n $scan -l demo -d 'scan the bundled demo photo'
complete -c umbrascan -n $scan -l shard -x -d 'scan only the K-th of N slices'
complete -c umbrascan -n $scan -l no-clobber -d 'never replace an existing output'
complete -c umbrascan -n $scan -l summary -d 'a summary after each input'
complete -c umbrascan -n "__fish_seen_subcommand_from scan info" -F

# info
complete -c umbrascan -n "__fish_seen_subcommand_from info" -l json -d 'one JSON object per file'
