# Sourced by test.sh and run.sh, with here set to the repository: readies the
# machine (setup.sh), builds everything for Windows in build (TQ7_BUILD_DIR, or
# build/ in the repository) and makes the release zip there, which the demo
# names and one of the tests unpacks.
build=${TQ7_BUILD_DIR:-$here/build}

build_all() {
    bash "$here/scripts/setup.sh"
    cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"$(nproc)"
    (cd "$build" && cpack >/dev/null)
}
