# Set-up shared by the benchmark scripts (sourced from the repository's root, not run):
# the fixtures of scripts/lib/fixtures.sh put together as every benchmark uses them.
. scripts/lib/fixtures.sh

# start_bench BUILD PREFIX [daemon] [display]: sets repo (the repository) and build
# (BUILD, the build directory); makes a work folder named after PREFIX; with "daemon"
# starts an rsync daemon serving $work/server/module as module bench to user bench with
# password bench-password, its actual/ folder made; with "display" starts a virtual
# display. Then lays out $work/home for the current user: sets home and config_file.
start_bench() {
  repo=$(pwd)
  build=$1
  make_work_folder "$2"
  local part
  for part in "${@:3}"; do
    case $part in
      daemon)
        start_rsync_daemon "$work/server" bench bench bench-password
        pids+=("$rsync_daemon_pid")
        mkdir -p "$work/server/module/actual" ;;
      display)
        start_virtual_display "$work/display"
        pids+=("$virtual_display_pid") ;;
      *)
        echo "start_bench: unknown part $part" >&2
        return 1 ;;
    esac
  done
  home="$work/home"
  make_home "$home"
}
