# Sourced by the tests that run ./run.sh itself: a copy of the build's Wine prefix for their runs,
# the build's files linked and its registry copied, so that nothing they write reaches the original.
# Wine's server is keyed on the prefix folder, so the copy gets one of its own.
#   copy_prefix BUILD_DIR COPY
copy_prefix() {
    local build=$1 copy=$2 reg
    cp -al "$build/wineprefix" "$copy" || { echo "cannot copy the prefix"; exit 1; }
    for reg in system.reg user.reg userdef.reg .update-timestamp; do
        [ -f "$build/wineprefix/$reg" ] && cp --remove-destination "$build/wineprefix/$reg" "$copy/$reg"
    done
    export ORVO_BUILD_DIR=$build ORVO_WINEPREFIX=$copy ORVO_KEEP_SECONDS=3
    unset ORVO_AUDIO_FOLDER
}
