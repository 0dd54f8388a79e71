# Shared by the real-window runs through the photo gallery (sourced).

# put_photos FOLDER DATA NAME...: DATA/NAME.png as FOLDER/Umbrascan_NAME.png.
put_photos() {
  local folder=$1 data=$2 name
  shift 2
  mkdir -p "$folder"
  for name in "$@"; do
    cp "$data/$name.png" "$folder/Umbrascan_$name.png"
  done
}

# run_from_menu APP TEMPLATE WORK [ARGS...]: runs APP from its main menu in a
# 540 x 960 window under Xvfb with the data and settings folders in WORK and
# the script TEMPLATE, its %PHOTO_DIR% replaced by WORK/data/photo; ARGS go
# to APP after the fixed arguments.
run_from_menu() {
  local app=$1 template=$2 work=$3
  shift 3
  sed "s|%PHOTO_DIR%|$work/data/photo|g" "$template" >"$work/script"
  SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$app" --data-dir "$work/data" --config-dir "$work/config" --script "$work/script" \
    --size 540x960 --dpi 160 "$@"
}
