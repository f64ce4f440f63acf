#!/usr/bin/env bash
# The Windows x64 build, made here with Debian's mingw-w64 and tested under wine64.
#   windows.sh RAIZ BUILD                      build, then run the tests under wine64
#   windows.sh RAIZ BUILD fotos DIR [LINUX]    the program's windows under wine64, into DIR
# Qt, SQLite, GoogleTest, libcurl and SQLiteCpp are cross-built from Debian's own sources
# (the versions this machine's Linux build uses) into a cache folder outside the clone;
# a step whose output is there for the same version is skipped. Then the program and its
# tests are built in BUILD; the unit and gui tests run under wine64 in a network namespace
# that holds only loopback, and the lab tests inside the test network's client. The cross
# tools are installed by talvane.sh beforehand.
set -euo pipefail
RAIZ=$1
BUILD=$2
CACHE=${TALVANE_CACHE_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/talvane-windows}
TOOLCHAIN=$RAIZ/tools/windows/mingw64.cmake
PREFIXO=$CACHE/prefixo
QT=$CACHE/qt
FONTES=$CACHE/fontes
TRABALHO=$CACHE/trabalho
JOBS=$(nproc)
mkdir -p "$CACHE" "$PREFIXO" "$FONTES" "$TRABALHO"

# Each step names its time, so a slow one shows.
passo() {
  local nome=$1 inicio=$SECONDS
  shift
  echo "== $nome"
  "$@"
  echo "== $nome: $((SECONDS - inicio)) s"
}

# ----- Debian's sources, through an apt configuration of our own -----

# The machine's Debian entries again as deb-src, in a list, lists folder and cache that
# belong to this folder: the machine's own apt sources stay as they are.
APT=$CACHE/apt
APT_OPCOES=(
  -o Dir::Etc::SourceList="$APT/vazio.list" -o Dir::Etc::SourceParts="$APT/fontes.d"
  -o Dir::State::Lists="$APT/listas" -o Dir::Cache="$APT/cache"
)

preparar_apt() {
  mkdir -p "$APT/fontes.d" "$APT/listas/partial" "$APT/cache/archives/partial"
  : >"$APT/vazio.list"
  {
    [ -f /etc/apt/sources.list ] && grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep debian |
      sed 's/^deb[[:space:]]/deb-src /'
    true
  } >"$APT/fontes.d/debian.list"
  local arquivo
  for arquivo in /etc/apt/sources.list.d/*.sources; do
    [ -e "$arquivo" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)URIs:[^\n]*debian/ && /(^|\n)Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      "$arquivo"
  done >"$APT/fontes.d/debian.sources"
  apt-get "${APT_OPCOES[@]}" update -q
}

# The source of the binary package PACOTE installed here, in the same version; prints its
# folder. Only a source not fetched yet needs apt and the network.
fonte_de() {
  local pacote=$1 origem versao pasta
  origem=$(dpkg-query -W -f='${source:Package}' "$pacote")
  versao=$(dpkg-query -W -f='${source:Version}' "$pacote")
  pasta=$FONTES/${origem}_$versao
  if [ ! -f "$pasta/.pronta" ]; then
    # Lists brought up to date once per run (this runs in a subshell: the mark is a file).
    if [ "$(cat "$APT/atualizado" 2>/dev/null)" != $$ ]; then
      preparar_apt >&2
      echo $$ >"$APT/atualizado"
    fi
    rm -rf "$pasta" "$pasta.tmp"
    mkdir -p "$pasta.tmp"
    (cd "$pasta.tmp" && apt-get "${APT_OPCOES[@]}" source -q "$origem=$versao" >&2)
    mv "$pasta.tmp"/"$origem"-*/ "$pasta"
    rm -rf "$pasta.tmp"
    touch "$pasta/.pronta"
  fi
  echo "$pasta"
}

# A step is done when its mark holds the version it was built from.
feito() { [ "$(cat "$CACHE/marcas/$1" 2>/dev/null)" = "$2" ]; }
marcar() { mkdir -p "$CACHE/marcas" && echo "$2" >"$CACHE/marcas/$1"; }
versao_de() { dpkg-query -W -f='${source:Version}' "$1"; }

cmake_cruzado() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$PREFIXO;$QT" -DCMAKE_PREFIX_PATH="$PREFIXO" "$@"
}

# ----- The libraries -----

# The amalgamation made by SQLite's own build, compiled into a static library.
sqlite() {
  local versao fonte obra
  versao=$(versao_de libsqlite3-dev)
  feito sqlite "$versao" && [ -f "$PREFIXO/lib/libsqlite3.a" ] && return 0
  fonte=$(fonte_de libsqlite3-dev)
  obra=$TRABALHO/sqlite
  rm -rf "$obra" && mkdir -p "$obra"
  (cd "$obra" && "$fonte/configure" >/dev/null && make -s sqlite3.c sqlite3.h)
  mkdir -p "$PREFIXO/lib" "$PREFIXO/include"
  x86_64-w64-mingw32-gcc-posix -O2 -c "$obra/sqlite3.c" -o "$obra/sqlite3.o" \
    -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOAD_EXTENSION
  x86_64-w64-mingw32-ar rcs "$PREFIXO/lib/libsqlite3.a" "$obra/sqlite3.o"
  cp "$obra/sqlite3.h" "$fonte/src/sqlite3ext.h" "$PREFIXO/include/" 2>/dev/null ||
    cp "$obra/sqlite3.h" "$PREFIXO/include/"
  rm -rf "$obra"
  marcar sqlite "$versao"
}

# The modules the program links: Core, Gui, Widgets and Test (its HTTP is libcurl's, its
# database SQLiteCpp's); the host's moc and rcc of the same version do the generating. The
# mark names the modules, so a cache built before with others is rebuilt.
qt() {
  local versao fonte obra
  versao="$(versao_de qt6-base-dev-tools) core gui widgets test"
  feito qt "$versao" && [ -x "$QT/bin/qt-cmake" ] && return 0
  fonte=$(fonte_de qt6-base-dev-tools)
  obra=$TRABALHO/qt
  # The longest step: a build of the same version that was interrupted goes on where it
  # stopped.
  if [ "$(cat "$obra/.versao" 2>/dev/null)" != "$versao" ]; then
    rm -rf "$obra"
    configurar_qt "$fonte" "$obra"
    echo "$versao" >"$obra/.versao"
  fi
  rm -rf "$QT"
  cmake --build "$obra" -j "$JOBS"
  cmake --install "$obra" >/dev/null
  rm -rf "$obra"
  marcar qt "$versao"
}

# Debian's source leaves out the tablet API's header that Windows' platform plugin includes:
# the build goes without tablet events, which the program never asks for. Without OpenGL, its
# run-time choice of OpenGL library goes too. The program shows no JPEG and prints nothing;
# FreeType stays for the offscreen platform, which the gui tests run on as on Linux.
configurar_qt() {
  local fonte=$1 obra=$2
  cmake -S "$fonte" -B "$obra" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$QT" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_textmarkdownreader=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF \
    >"$CACHE/qt-configurar.log"
}

# From the sources Debian installs for its own builds.
googletest() {
  local versao obra=$TRABALHO/googletest
  versao=$(versao_de googletest)
  feito googletest "$versao" && [ -f "$PREFIXO/lib/libgtest.a" ] && return 0
  rm -rf "$obra"
  cmake_cruzado -S /usr/src/googletest -B "$obra" -DCMAKE_INSTALL_PREFIX="$PREFIXO" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$obra" -j "$JOBS"
  cmake --install "$obra" >/dev/null
  rm -rf "$obra"
  marcar googletest "$versao"
}

# libcurl with Windows' own TLS (Schannel) and certificate store, so the core's HTTP code
# is the same on both systems; only HTTP and HTTPS, no compression or extra protocols.
libcurl() {
  local versao fonte obra=$TRABALHO/curl
  versao=$(versao_de libcurl4-openssl-dev)
  feito curl "$versao" && [ -f "$PREFIXO/lib/libcurl.a" ] && return 0
  fonte=$(fonte_de libcurl4-openssl-dev)
  rm -rf "$obra"
  cmake_cruzado -S "$fonte" -B "$obra" -DCMAKE_INSTALL_PREFIX="$PREFIXO" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_DISABLE_LDAP=ON -DHTTP_ONLY=ON -DENABLE_MANUAL=OFF >/dev/null
  cmake --build "$obra" -j "$JOBS"
  cmake --install "$obra" >/dev/null
  rm -rf "$obra"
  marcar curl "$versao"
}

# Against the SQLite above, not the copy SQLiteCpp carries, and like it without loading
# extensions (the mark names that too, so a library built before with them is rebuilt).
sqlitecpp() {
  local versao fonte obra=$TRABALHO/sqlitecpp
  versao="$(versao_de libsqlitecpp-dev) sem extensões"
  feito sqlitecpp "$versao" && [ -f "$PREFIXO/lib/libSQLiteCpp.a" ] && return 0
  fonte=$(fonte_de libsqlitecpp-dev)
  rm -rf "$obra"
  cmake_cruzado -S "$fonte" -B "$obra" -DCMAKE_INSTALL_PREFIX="$PREFIXO" \
    -DSQLITECPP_INTERNAL_SQLITE=OFF -DSQLITECPP_RUN_CPPLINT=OFF -DSQLITECPP_RUN_CPPCHECK=OFF \
    -DSQLITECPP_BUILD_TESTS=OFF -DSQLITECPP_BUILD_EXAMPLES=OFF -DSQLITE_OMIT_LOAD_EXTENSION=ON \
    -DSQLite3_INCLUDE_DIR="$PREFIXO/include" -DSQLite3_LIBRARY="$PREFIXO/lib/libsqlite3.a" >/dev/null
  cmake --build "$obra" -j "$JOBS"
  cmake --install "$obra" >/dev/null
  rm -rf "$obra"
  marcar sqlitecpp "$versao"
}

# ----- The program and its tests -----

# The whole tree: the program, talvane_fotos, the core's, the platform's and the windows'
# tests (or only the targets named). qt-cmake wraps our toolchain file; naming it again keeps
# a moved cache working.
programa() {
  export CCACHE_BASEDIR=$RAIZ
  "$QT/bin/qt-cmake" -S "$RAIZ" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_FIND_ROOT_PATH="$PREFIXO;$QT" -DCMAKE_PREFIX_PATH="$PREFIXO" \
    -DSQLite3_INCLUDE_DIR="$PREFIXO/include" -DSQLite3_LIBRARY="$PREFIXO/lib/libsqlite3.a" \
    -DGTest_DIR="$PREFIXO/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 >/dev/null
  cmake --build "$BUILD" -j "$JOBS" ${1:+--target "$@"}
}

# A Windows path of Wine's drive Z: (the whole file system).
caminho_wine() { printf 'Z:%s' "${1//\//\\}"; }

# The prefix, and with it the user's profile, registry and known folders the tests write to,
# belongs to the build tree, as the Linux tests' home folder does.
ambiente_wine() {
  local runtime
  runtime=$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-libgcc-file-name)")
  export WINEPREFIX=$BUILD/tests/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPATH="$(caminho_wine "$QT/bin");$(caminho_wine "$runtime");$(caminho_wine /usr/x86_64-w64-mingw32/lib)"
  export WINEPATH
  mkdir -p "$WINEPREFIX"
}

# The unit and gui tests in a namespace that holds only loopback; the gui ones draw on Qt's
# offscreen platform, as on Linux.
testes_wine() {
  ambiente_wine
  unshare --net -- sh -c 'ip link set lo up && exec "$@"' testes \
    "$RAIZ/tools/windows/ctest-wine.sh" "$BUILD" "unit|gui" "$JOBS"
}

# The lab tests inside the lab's client, where Wine's server runs too: IP Helper, ICMP and
# the resolver answer from there. The lab is built inside a namespace that holds only
# loopback, as talvane.sh's tests build it, from a delay line compiled for this machine, and
# goes down at the end whatever happens (its watchdog follows the shell that made it).
testes_lab_wine() {
  local atraso=$BUILD/lab_atraso
  g++ -std=c++20 -O2 -o "$atraso" "$RAIZ/tests/lab/atraso/uAtraso.cpp"
  ambiente_wine
  unshare --net -- sh -c '
    ip link set lo up || exit 1
    "$1" --id win down >/dev/null 2>&1
    trap "\"$1\" --id win down >/dev/null 2>&1" EXIT
    timeout 300 "$1" --id win up --atraso "$2" --dono $$ || exit 1
    timeout 1200 "$1" --id win exec cliente "$3" "$4" lab 1' laboratorio \
    "$RAIZ/tests/lab/lab.sh" "$atraso" "$RAIZ/tools/windows/ctest-wine.sh" "$BUILD"
}

# ----- A look at the program -----

# The program's windows as Windows draws them, under wine64 on a private Xvfb: the main
# window and the wizard, light and dark, rendered by talvane_fotos with made-up adapters and
# probe answers (Qt's Windows platform, Wine's fonts); then the program itself started and its
# screen taken, as a user would see it; and, where the Linux build's pictures are given, each
# Windows picture beside its Linux one. Nothing here reaches a network: the namespace holds
# only loopback.
FOTOS_WINDOWS=(principal-inicio-claro principal-inicio-escuro assistente-revisar-claro assistente-revisar-escuro)
fotos_wine() {
  local pasta=$1 linux=${2:-}
  mkdir -p "$pasta"
  ambiente_wine
  unshare --net -- sh -c '
    ip link set lo up || exit 1
    pronto=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$pronto" >/dev/null 2>&1 &
    xvfb=$!
    trap "/usr/lib/wine/wineserver -k 2>/dev/null; kill $xvfb; rm -f $pronto" EXIT
    for _ in $(seq 100); do [ -s "$pronto" ] && break; sleep 0.05; done
    export DISPLAY=:$(cat "$pronto")
    /usr/lib/wine/wineserver -p && /usr/lib/wine/wine64 wineboot >/dev/null 2>&1
    WINEQT_QPA_PLATFORM=windows timeout 600 /usr/lib/wine/wine64 "$1/tests/talvane_fotos.exe" "$2" || exit 1
    # The program itself: its main window once it has read the adapters and painted.
    timeout 120 /usr/lib/wine/wine64 "$1/talvane.exe" &
    programa=$!
    sleep 20
    import -window root "$3/programa.png"
    kill $programa 2>/dev/null
    true' fotos "$BUILD" "$(caminho_wine "$pasta")" "$pasta"
  if [ -n "$linux" ]; then
    local nome
    for nome in "${FOTOS_WINDOWS[@]}"; do
      [ -f "$linux/$nome.png" ] && [ -f "$pasta/$nome.png" ] &&
        convert "$linux/$nome.png" "$pasta/$nome.png" -background white -gravity north +append "$pasta/$nome-linux-windows.png"
    done
  fi
  ls "$pasta"
}

passo "SQLite" sqlite
passo "Qt" qt
passo "GoogleTest" googletest
passo "libcurl" libcurl
passo "SQLiteCpp" sqlitecpp
if [ "${3:-}" = fotos ]; then
  passo "programa" programa talvane talvane_fotos
  passo "fotos sob wine64" fotos_wine "$4" "${5:-}"
  exit
fi
passo "programa e testes" programa
passo "testes sob wine64" testes_wine
passo "testes de laboratório sob wine64" testes_lab_wine
