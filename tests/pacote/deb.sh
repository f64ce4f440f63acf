#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build tree, named
# talvane_<version>_<arch>.deb, with the dependencies dpkg-shlibdeps finds plus the programs
# the program runs, the same files as an installation under /usr and no path of the machine
# that built it. Unpacked into a throwaway root, the program it carries finds its languages,
# fonts and icon there and exits cleanly; installed into another throwaway root with dpkg, it
# goes away again without leaving a file behind. The machine's own root is never touched.
set -uo pipefail
BUILD=$1
FONTES=$2
VERSAO=$3
AQUI=$(dirname "$(readlink -f "$0")")
. "$AQUI/comum.sh"
TEMP=$(mktemp -d)
trap 'rm -rf "$TEMP"' EXIT

if ! cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$TEMP/saida" >"$TEMP/cpack.log" 2>&1; then
  cat "$TEMP/cpack.log" >&2
  echo "FALHA: cpack" >&2
  exit 1
fi
deb=$TEMP/saida/talvane_${VERSAO}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$TEMP/saida" >&2; echo "FALHA: $deb não foi gerado" >&2; exit 1; }

depende=$(dpkg-deb -f "$deb" Depends)
for pacote in 'libqt6widgets6' 'libcurl4' 'libsqlite3-0' 'libc6' 'pkexec' 'iproute2' 'isc-dhcp-client | busybox'; do
  case ", $depende," in *", $pacote"[\ ,\(]*) ;; *) falha "Depends sem '$pacote': $depende" ;; esac
done
[ "$(dpkg-deb -f "$deb" Recommends)" = network-manager ] || falha "Recommends: $(dpkg-deb -f "$deb" Recommends)"

diff <(arquivos_esperados /usr) \
  <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||' | sort) >&2 \
  || falha "arquivos do pacote"

raiz=$TEMP/raiz
dpkg -x "$deb" "$raiz"
[ "$(caminho_da_acao "$raiz/usr/share/polkit-1/actions/com.quimbra.talvane.policy")" = /usr/bin/talvane ] \
  || falha "a ação do polkit do pacote não aponta para /usr/bin/talvane"
achados=$(grep -rlaF -e "$FONTES" -e "$BUILD" "$raiz")
[ -z "$achados" ] || falha "caminhos da compilação em: $achados"

# Nothing but the unpacked tree to find languages in: no system data folder holds them.
saida=$(env -i PATH="$PATH" HOME="$TEMP/casa" XDG_DATA_DIRS="$TEMP/vazio" XDG_DATA_HOME="$TEMP/vazio" \
  XDG_RUNTIME_DIR="$TEMP/run" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
  timeout 60 "$raiz/usr/bin/talvane" --verificar-instalacao 2>"$TEMP/erros")
codigo=$?
[ "$codigo" -eq 0 ] || { cat "$TEMP/erros" >&2; falha "talvane --verificar-instalacao terminou com $codigo"; }
for linha in "idioma English $raiz/usr/share/talvane/LANGS/en.lng" \
             "idioma Español $raiz/usr/share/talvane/LANGS/es.lng" \
             "fonte Open Sans" "fonte Material Icons" "icone $LADOS_DO_ICONE"; do
  grep -qxF "$linha" <<<"$saida" || falha "a verificação não disse '$linha':"$'\n'"$saida"
done

# A throwaway root with an empty dpkg database of its own: install, then remove.
outra=$TEMP/dpkg
mkdir -p "$outra/var/lib/dpkg/info" "$outra/var/lib/dpkg/updates"
: >"$outra/var/lib/dpkg/status"
dpkg_na_raiz() {
  dpkg --root="$outra" --log="$TEMP/dpkg.log" --force-not-root --force-depends "$@" >"$TEMP/dpkg.saida" 2>&1 \
    || { cat "$TEMP/dpkg.saida" >&2; falha "dpkg $*"; }
}
dpkg_na_raiz -i "$deb"
[ -x "$outra/usr/bin/talvane" ] || falha "dpkg -i não instalou /usr/bin/talvane"
dpkg_na_raiz -r talvane
sobra=$(find "$outra" -type f ! -path "$outra/var/lib/dpkg/*")
[ -z "$sobra" ] || falha "a remoção deixou: $sobra"

[ "$FALHAS" -eq 0 ]
