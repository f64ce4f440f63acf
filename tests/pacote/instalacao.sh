#!/usr/bin/env bash
# The installed tree, from `cmake --install` into a throwaway folder for two prefixes: every
# file where the desktop looks for it and nothing else, the menu entry and the software
# centres' data valid for Debian's own validators, the icon at each size, and a polkit
# action that names the program at the path it was installed to.
set -uo pipefail
BUILD=$1
AQUI=$(dirname "$(readlink -f "$0")")
. "$AQUI/comum.sh"
TEMP=$(mktemp -d)
trap 'rm -rf "$TEMP"' EXIT

for prefixo in /usr /opt/talvane; do
  raiz=$TEMP/${prefixo//\//_}
  if ! DESTDIR=$raiz cmake --install "$BUILD" --prefix "$prefixo" >"$TEMP/install.log" 2>&1; then
    cat "$TEMP/install.log" >&2
    falha "cmake --install --prefix $prefixo"
    continue
  fi
  diff <(arquivos_esperados "$prefixo") <(cd "$raiz" && find . -type f | sed 's|^\./||' | sort) >&2 \
    || falha "arquivos instalados em $prefixo"

  acao=$raiz/usr/share/polkit-1/actions/com.quimbra.talvane.policy
  [ "$(caminho_da_acao "$acao")" = "$prefixo/bin/talvane" ] \
    || falha "a ação do polkit aponta para '$(caminho_da_acao "$acao")', não $prefixo/bin/talvane"
  grep -q '<message>.*Talvane' "$acao" || falha "a mensagem do polkit não nomeia o programa"
done

raiz=$TEMP/_usr
desktop-file-validate "$raiz/usr/share/applications/com.quimbra.talvane.desktop" || falha desktop-file-validate
for chave in Name GenericName Comment; do
  for idioma in "" "[pt_BR]" "[es]"; do
    grep -qF "$chave$idioma=" <(grep -E "^$chave(\[[a-zA-Z_]+\])?=." "$raiz/usr/share/applications/com.quimbra.talvane.desktop") \
      || falha "o atalho não tem $chave$idioma"
  done
done
! grep -E '^(Exec|Icon|TryExec)=/' "$raiz/usr/share/applications/com.quimbra.talvane.desktop" \
  || falha "o atalho tem caminho absoluto"
appstreamcli validate --no-net "$raiz/usr/share/metainfo/com.quimbra.talvane.metainfo.xml" || falha "appstreamcli validate"
appstreamcli validate-tree --no-net "$raiz" || falha "appstreamcli validate-tree"

for lado in $LADOS_DO_ICONE; do
  png=$raiz/usr/share/icons/hicolor/${lado}x${lado}/apps/com.quimbra.talvane.png
  [ "$(lados_do_png "$png")" = "${lado}x${lado}" ] || falha "$png tem $(lados_do_png "$png")"
done

[ "$FALHAS" -eq 0 ]
