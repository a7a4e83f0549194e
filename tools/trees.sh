# The build trees, configured alike by every script that builds them. Source it from the
# repository's top folder.

configure_native() {
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DCMAKE_CXX_COMPILER=g++ >/dev/null
}

# Optimised, so that the fuzzers get through many inputs in their minute.
configure_sanitize() {
    cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARROW_SANITIZE=ON \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
}

configure_win() {
    cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
}

# quarrow-cli.exe is built 64-bit as well, where the analysis runs at the native build's speed.
configure_win64() {
    cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
}
