# Shared by the package checks: the files an installation under PREFIXO holds, and a tally
# of failures that every check adds to instead of stopping at the first.
FALHAS=0
falha() {
  echo "FALHA: $*" >&2
  FALHAS=$((FALHAS + 1))
}

LADOS_DO_ICONE="16 22 24 32 48 64 128 256"

# One line per file, without the leading "/", sorted.
arquivos_esperados() {
  local prefixo=${1#/} lado
  {
    echo "$prefixo/bin/talvane"
    echo "$prefixo/share/applications/com.quimbra.talvane.desktop"
    echo "$prefixo/share/metainfo/com.quimbra.talvane.metainfo.xml"
    for lado in $LADOS_DO_ICONE; do
      echo "$prefixo/share/icons/hicolor/${lado}x${lado}/apps/com.quimbra.talvane.png"
    done
    echo "$prefixo/share/icons/hicolor/scalable/apps/com.quimbra.talvane.svg"
    echo "$prefixo/share/talvane/LANGS/en.lng"
    echo "$prefixo/share/talvane/LANGS/es.lng"
    echo "usr/share/polkit-1/actions/com.quimbra.talvane.policy"
  } | sort
}

# Width and height of a PNG, from its header.
lados_do_png() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}

# The program path the polkit action lets pkexec start.
caminho_da_acao() {
  sed -n 's|.*<annotate key="org.freedesktop.policykit.exec.path">\(.*\)</annotate>.*|\1|p' "$1"
}
