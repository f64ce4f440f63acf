#!/usr/bin/env bash
# shellcheck disable=SC2153 # the upper-case names come from lab.env
# The project's test network: a home LAN with a client, a router and a few
# devices, a provider hop and an "internet" that owns the public addresses the
# program probes. Everything lives in network namespaces made here; no link
# reaches the namespace the script was started from, and there is no NAT.
#
#   lab.sh [--id ID] up [--nm | --polkit] [--atraso BIN] [--dono PID] [--concessao TEMPO]  (DHCP lease: 12h, or e.g. 2m)
#   lab.sh [--id ID] down
#   lab.sh [--id ID] exec [--isolado] PAPEL CMD...  (PAPEL: cliente, roteador, internet... or a namespace name)
#   lab.sh [--id ID] ns PAPEL                 (prints the namespace's name)
#   lab.sh [--id ID] status
#   lab.sh [--id ID] dns-drop ADDR | dns-restore ADDR
#   lab.sh [--id ID] internet off|on
#   lab.sh [--id ID] gateway-silent on|off
#   lab.sh [--id ID] portal page|redirect|off
#   lab.sh [--id ID] rate MBITS|off
#   lab.sh [--id ID] cable off|on
#
# ID (also LAB_ID; default "lab") keeps two labs apart: every namespace is
# named tlv-ID-PAPEL and the state lives in /run/talvane-lab/ID.
# --atraso names the delay line built by CMake (lab_atraso); by default it is
# looked for in $TALVANE_BUILD, build/ and build-*/ of the source tree.
# --dono PID: when that process ends, the lab is torn down even if nobody
# calls down (a crashed test leaves nothing behind).
# --nm: the client is a desktop with NetworkManager, which takes its address
# by DHCP instead of the lab's DHCP client. NetworkManager and polkit talk
# over a system bus of the client's own; exec in the client exports its
# address (DBUS_SYSTEM_BUS_ADDRESS), so nmcli and the program find it. polkit
# lets the user NM_USUARIO_PKEXEC of lab.env run pkexec without a password,
# and NM_USUARIO_SENHA with his own password.
# --polkit: the same system bus and polkit without NetworkManager; the lab's
# DHCP client keeps the adapter, as on a desktop without NetworkManager.
# exec --isolado: the command also sees /run and /var/lib/dhcp of the lab's
# own (kept while the lab is up), so DHCP clients it starts write their pid
# and lease files there; the lab's folder stays in place, and with a bus
# (--nm, --polkit) /run/dbus/system_bus_socket is the client's bus (pkexec looks nowhere else).
# Names and addresses come from lab.env beside this script; the verbs that
# begin with "_" are the lab's own steps inside the namespaces it made.
set -euo pipefail

AQUI=$(dirname "$(readlink -f "$0")")
RAIZ=$(readlink -f "$AQUI/../..")
PYTHON=/usr/bin/python3

PAPEIS=(cliente lan roteador aparelho1 aparelho2 aparelho3 provedor atraso internet)

erro() {
    echo "lab: $*" >&2
    exit 1
}

carregar_variaveis() {
    local linha nome
    while IFS= read -r linha || [ -n "$linha" ]; do
        case "$linha" in '' | '#'*) continue ;; esac
        nome=${linha%%=*}
        [[ $nome =~ ^[A-Z][A-Z0-9_]*$ ]] || erro "lab.env: linha inválida: $linha"
        export "$nome=${linha#*=}"
    done <"$AQUI/lab.env"
}

ns() {
    local papel
    for papel in "${PAPEIS[@]}"; do
        if [ "$1" = "$papel" ]; then
            echo "tlv-$ID-$1"
            return
        fi
    done
    [[ $1 == "tlv-$ID-"* ]] || erro "papel desconhecido: $1 (papéis: ${PAPEIS[*]})"
    echo "$1"
}

em() {
    local papel=$1
    shift
    ip netns exec "$(ns "$papel")" "$@"
}

lista() { tr ',' ' ' <<<"$1"; }

# The network of an address: rede 100.64.10.2/30 gives 100.64.10.0/30.
rede() {
    local resultado
    resultado=$(busybox ipcalc -n "$1")
    echo "${resultado#NETWORK=}/${1#*/}"
}

# ---------------------------------------------------------------- processes
# A process is recorded with its start time, so a recycled PID is never ended.

# Fields of /proc/PID/stat after the command name, in STAT: [0] state, [2] process group, [19] start time.
ler_stat() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    read -r -a STAT <<<"${stat##*) }"
}

# The start time of a running process; nothing for one that ended, zombies included.
inicio_do_processo() {
    ler_stat "$1" || return 0
    case "${STAT[0]}" in Z | X) return 0 ;; esac
    echo "${STAT[19]}"
}

# Every process of the lab starts as the leader of its own group (setsid): the
# signal goes to the group, so helpers it started (the watchdog's sleep) end too.
sinalizar() {
    ler_stat "$2" || return 0
    if [ "${STAT[2]}" = "$2" ]; then
        kill "-$1" -- "-$2" 2>/dev/null || true
    else
        kill "-$1" "$2" 2>/dev/null || true
    fi
}

iniciar() {
    local nome=$1 papel=$2
    shift 2
    setsid ip netns exec "$(ns "$papel")" "$@" </dev/null >>"$ESTADO/$nome.log" 2>&1 &
    echo "$! $(inicio_do_processo $!)" >"$ESTADO/pid/$nome"
}

vivo() {
    local pid inicio
    read -r pid inicio <"$ESTADO/pid/$1" 2>/dev/null || return 1
    [ -n "$inicio" ] && [ "$(inicio_do_processo "$pid")" = "$inicio" ]
}

pid_de() { cut -d' ' -f1 "$ESTADO/pid/$1"; }

encerrar_processos() {
    local arquivo nome restantes=() pid _
    [ -d "$ESTADO/pid" ] || return 0
    for arquivo in "$ESTADO"/pid/*; do
        [ -e "$arquivo" ] || continue
        nome=$(basename "$arquivo")
        pid=$(pid_de "$nome")
        # The watchdog that runs this very tear-down is not ended by it.
        if [ "$pid" != $$ ] && vivo "$nome"; then
            sinalizar TERM "$pid"
            restantes+=("$nome")
        fi
    done
    for _ in $(seq 50); do
        local vivos=()
        for nome in "${restantes[@]}"; do vivo "$nome" && vivos+=("$nome"); done
        restantes=("${vivos[@]}")
        [ ${#restantes[@]} -eq 0 ] && return 0
        sleep 0.02
    done
    for nome in "${restantes[@]}"; do
        if vivo "$nome"; then sinalizar KILL "$(pid_de "$nome")"; fi
    done
}

# ---------------------------------------------------------------- bring-up

localizar_atraso() {
    local candidato
    if [ -n "$ATRASO" ]; then
        [ -x "$ATRASO" ] || erro "--atraso $ATRASO não é executável"
        return
    fi
    for candidato in ${TALVANE_BUILD:+"$TALVANE_BUILD"} "$RAIZ/build" "$RAIZ"/build-*; do
        if [ -x "$candidato/tests/lab_atraso" ]; then
            ATRASO=$candidato/tests/lab_atraso
            return
        fi
    done
    erro "lab_atraso não encontrado: compile o alvo lab_atraso ou passe --atraso"
}

# A CA of the lab's own and a certificate for every host name of lab.env.
# EC keys: a few milliseconds, where RSA takes a noticeable part of a second.
gerar_certificados() {
    local pasta=$ESTADO/ca nomes host
    mkdir -p "$pasta"
    nomes="IP:$WEB_IP"
    for host in "$CONECTIVIDADE_HOST" "$VELOCIDADE_HOST" "$GEO_HOST" "$PORTAL_HOST" "$HOST_TESTE" "$DOMINIO_TESTE"; do
        nomes+=",DNS:$host"
    done
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 \
        -subj "/O=Talvane/CN=Talvane Lab CA $ID" -keyout "$pasta/ca.key" -out "$pasta/ca.crt" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/O=Talvane/CN=$CONECTIVIDADE_HOST" \
        -keyout "$pasta/web.key" -out "$pasta/web.csr" 2>/dev/null
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$nomes" >"$pasta/web.ext"
    openssl x509 -req -in "$pasta/web.csr" -CA "$pasta/ca.crt" -CAkey "$pasta/ca.key" -set_serial "0x$(openssl rand -hex 8)" \
        -days 30 -extfile "$pasta/web.ext" -out "$pasta/web.crt" 2>/dev/null
}

# ip netns exec lays every entry of /etc/netns/NS over /etc: the client gets
# its own resolver file and a certificate store that trusts the lab's CA, so
# libcurl and Qt trust the lab's HTTPS with no switch.
preparar_etc_do_cliente() {
    local etc
    etc=/etc/netns/$(ns cliente)
    mkdir -p "$etc/ssl/certs"
    : >"$etc/resolv.conf"
    [ -f /etc/ssl/openssl.cnf ] && cp /etc/ssl/openssl.cnf "$etc/ssl/"
    cp "$ESTADO/ca/ca.crt" "$etc/ssl/certs/talvane-lab-ca.pem"
    cp "$ESTADO/ca/ca.crt" "$etc/ssl/certs/ca-certificates.crt"
    ln -s talvane-lab-ca.pem "$etc/ssl/certs/$(openssl x509 -hash -noout -in "$ESTADO/ca/ca.crt").0"
}

criar_namespaces() {
    local papel
    for papel in "${PAPEIS[@]}"; do ip netns add "$(ns "$papel")"; done
    # The delay line and the switch are wires: no IPv6 chatter of their own.
    for papel in lan atraso; do
        em "$papel" sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
    done
}

# Each veth is made inside a lab namespace with its far end sent straight to
# another: nothing ever appears where the script runs.
cabo() {
    ip -n "$(ns "$1")" link add "$2" type veth peer name "$4" netns "$(ns "$3")"
}

ligar_cabos() {
    ip -n "$(ns lan)" link add br0 type bridge
    cabo lan p-cliente cliente eth0
    cabo lan p-roteador roteador lan0
    cabo lan p-aparelho1 aparelho1 eth0
    cabo lan p-aparelho2 aparelho2 eth0
    cabo lan p-aparelho3 aparelho3 eth0
    cabo provedor assinante0 roteador wan0
    cabo atraso a0 provedor saida0
    cabo atraso b0 internet entrada0
}

configurar_enderecos() {
    local aparelhos endereco i=0
    ip -n "$(ns lan)" -batch - <<FIM
link set br0 up
link set p-cliente master br0 up
link set p-roteador master br0 up
link set p-aparelho1 master br0 up
link set p-aparelho2 master br0 up
link set p-aparelho3 master br0 up
FIM
    ip -n "$(ns roteador)" -batch - <<FIM
link set lo up
addr add $LAN_ROTEADOR/24 dev lan0
link set lan0 up
addr add $ROTEADOR_WAN_IP/30 dev wan0
link set wan0 up
route add default via $PROVEDOR_IP
FIM
    ip -n "$(ns provedor)" -batch - <<FIM
link set lo up
addr add $PROVEDOR_IP/30 dev assinante0
link set assinante0 up
addr add $PROVEDOR_SAIDA_IP/30 dev saida0
link set saida0 up
route add $(rede "$LAN_ROTEADOR/24") via $ROTEADOR_WAN_IP
route add default via $INTERNET_ENTRADA_IP
FIM
    ip -n "$(ns atraso)" -batch - <<FIM
link set a0 up
link set b0 up
FIM
    {
        echo "link set lo up"
        for endereco in $(lista "$DNS_PUBLICOS") "$WEB_IP"; do echo "addr add $endereco/32 dev lo"; done
        echo "addr add $INTERNET_ENTRADA_IP/30 dev entrada0"
        echo "link set entrada0 up"
        echo "route add $(rede "$LAN_ROTEADOR/24") via $PROVEDOR_SAIDA_IP"
        echo "route add $(rede "$PROVEDOR_IP/30") via $PROVEDOR_SAIDA_IP"
        # Like the real internet, an address nobody owns just never answers.
        echo "route add blackhole default"
    } | ip -n "$(ns internet)" -batch -
    aparelhos=$(lista "$LAN_APARELHOS")
    for endereco in $aparelhos; do
        i=$((i + 1))
        ip -n "$(ns "aparelho$i")" -batch - <<FIM
link set lo up
addr add $endereco/24 dev eth0
link set eth0 up
route add default via $LAN_ROTEADOR
FIM
    done
    ip -n "$(ns cliente)" link set lo up
    ip -n "$(ns cliente)" link set eth0 up
}

ajustar_sysctl() {
    local papel
    # Routers forward and answer every expired or unreachable probe (no ICMP
    # rate limit, so quick successive route probes are all answered).
    for papel in roteador provedor; do
        em "$papel" sysctl -q -w net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0
    done
    for papel in cliente aparelho1 aparelho2 aparelho3 internet; do
        em "$papel" sysctl -q -w net.ipv4.ip_forward=0
    done
    em internet sysctl -q -w net.ipv4.icmp_ratelimit=0
    # Ping sockets, so probes in the client run without privileges.
    em cliente sysctl -q -w net.ipv4.ping_group_range="0 2147483647"
}

iniciar_dns_da_internet() {
    local argumentos=() endereco host
    for endereco in $(lista "$DNS_PUBLICOS"); do argumentos+=("--listen-address=$endereco"); done
    # address=/#/ with no address: NXDOMAIN for every name not listed. The
    # lab's names are host records, so they answer AAAA with "no data", not NXDOMAIN.
    argumentos+=("--address=/#/")
    for host in "$CONECTIVIDADE_HOST" "$VELOCIDADE_HOST" "$GEO_HOST" "$PORTAL_HOST" "$HOST_TESTE" "$DOMINIO_TESTE"; do
        argumentos+=("--host-record=$host,$WEB_IP")
    done
    iniciar dns-internet internet dnsmasq --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts \
        --bind-interfaces --user=root --pid-file= --log-facility="$ESTADO/dns-internet.log" "${argumentos[@]}"
}

iniciar_roteador() {
    local argumentos=() servidor
    for servidor in $(lista "$ROTEADOR_DNS"); do argumentos+=("--server=$servidor"); done
    iniciar roteador roteador dnsmasq --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts \
        --interface=lan0 --bind-interfaces --user=root --pid-file= --log-facility="$ESTADO/roteador.log" \
        --no-ping \
        --dhcp-range="$LAN_DHCP_INICIO,$LAN_DHCP_FIM,255.255.255.0,${CONCESSAO:-12h}" --dhcp-authoritative \
        --dhcp-option=option:router,"$LAN_ROTEADOR" --dhcp-option=option:dns-server,"$LAN_ROTEADOR" \
        --dhcp-leasefile="$ESTADO/roteador.leases" "${argumentos[@]}"
}

iniciar_atraso() {
    local atrasos
    read -r -a atrasos <<<"$(lista "$ATRASOS")"
    iniciar atraso atraso "$ATRASO" a0 b0 "${atrasos[@]}"
}

iniciar_web() {
    iniciar web internet env LAB_ESTADO="$ESTADO" "$PYTHON" "$AQUI/servidor_web.py"
}

# Bounded wait: up to $2 tries of 20 ms for the command after them.
esperar() {
    local descricao=$1 tentativas=$2 i
    shift 2
    for i in $(seq "$tentativas"); do
        "$@" && return 0
        sleep 0.02
    done
    erro "tempo esgotado esperando $descricao"
}

endereco_do_cliente() {
    ip -n "$(ns cliente)" -4 -o addr show dev eth0 2>/dev/null | awk '{print $4}' | cut -d/ -f1
}

tem_endereco() { [ -n "$(endereco_do_cliente)" ] && [ -s "$ESTADO/cliente.concessao" ]; }

# The client asks for its address by DHCP, as a desktop does: with the lab's
# DHCP client, or (--nm) through NetworkManager.
configurar_cliente() {
    if [ -n "$COM_NM" ]; then
        iniciar_networkmanager
        return
    fi
    if [ -n "$COM_POLKIT" ]; then iniciar_barramento; fi
    iniciar dhcp-cliente cliente env LAB_RESOLV="/etc/netns/$(ns cliente)/resolv.conf" \
        LAB_CONCESSAO="$ESTADO/cliente.concessao" busybox udhcpc -f -i eth0 -t 5 -T 1 -A 1 -s "$AQUI/dhcp-cliente.sh"
    esperar "o endereço do cliente por DHCP" 250 tem_endereco
}

# What exec --isolado lays over /run and /var/lib/dhcp.
preparar_isolado() {
    local pasta=$ESTADO/isolado
    mkdir -p "$pasta/run/talvane-lab/$ID" "$pasta/run/dbus" "$pasta/dhcp"
    if [ -n "$COM_POLKIT" ]; then ln -s "$SOQUETE" "$pasta/run/dbus/system_bus_socket"; fi
}

iniciar_vigia() {
    # Sleeps in one-second steps while the owner lives; bounded by the owner's life.
    # shellcheck disable=SC2016 # the arguments expand in the watchdog's shell
    setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; exec "$2" --id "$3" down' \
        vigia "$DONO" "$AQUI/lab.sh" "$ID" </dev/null >>"$ESTADO/vigia.log" 2>&1 &
    echo "$! $(inicio_do_processo $!)" >"$ESTADO/pid/vigia"
}

subir() {
    local inicio=$EPOCHREALTIME
    [ -e "$ESTADO" ] && erro "o lab $ID já está no ar (lab.sh --id $ID down)"
    localizar_atraso
    mkdir -p "$ESTADO/pid"
    # Any failure from here on (set -e, erro, a signal) undoes what was built.
    trap 'if [ $? -ne 0 ]; then echo "lab: falhou ao subir; desfazendo" >&2; descer; fi' EXIT
    trap 'exit 1' INT TERM
    gerar_certificados &
    local certificados=$!
    criar_namespaces
    ligar_cabos
    configurar_enderecos
    ajustar_sysctl
    wait "$certificados"
    preparar_etc_do_cliente
    iniciar_atraso
    iniciar_dns_da_internet
    iniciar_roteador
    iniciar_web
    [ -n "$DONO" ] && iniciar_vigia
    preparar_isolado
    configurar_cliente
    esperar "o servidor web" 150 test -e "$ESTADO/web.pronto"
    esperar "o DNS da internet" 150 escutando internet "$(lista "$DNS_PUBLICOS" | cut -d' ' -f1):53"
    vivos atraso dns-internet roteador web
    if [ -n "$COM_NM" ]; then vivos networkmanager resolv-nm; else vivos dhcp-cliente; fi
    if [ -n "$COM_POLKIT" ]; then vivos barramento polkit; fi
    trap - EXIT INT TERM
    printf 'lab %s no ar em %.2f s: cliente %s em %s%s\n' "$ID" "$(awk "BEGIN { print $EPOCHREALTIME - $inicio }")" \
        "$(endereco_do_cliente)" "$(ns cliente)" "${COM_NM:+ (NetworkManager)}${COM_NM:-${COM_POLKIT:+ (polkit)}}"
}

escutando() {
    [ -n "$(ip netns exec "$(ns "$1")" ss -Hlun src "$2")" ]
}

vivos() {
    local nome
    for nome in "$@"; do vivo "$nome" || erro "$nome parou (veja $ESTADO/$nome.log)"; done
}

# ---------------------------------------------------------------- NetworkManager and polkit modes
# The client's system bus is a dbus-daemon of its own; NetworkManager and
# polkit run each in a mount namespace of its own, where /run and their state
# folders are the lab's, so nothing they write reaches the machine's folders.
# The bus and polkit keep their files in the folder nm with or without
# NetworkManager.

preparar_barramento() {
    local pasta=$ESTADO/nm
    mkdir -p "$pasta/polkit"
    cat >"$pasta/dbus.conf" <<FIM
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$SOQUETE</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="method_return"/>
    <allow send_type="signal"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="signal"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
FIM
    # As if that user had just authenticated: pkexec needs no agent. The other one
    # proves who he is with his own password, through an authentication agent.
    cat >"$pasta/polkit/10-talvane-lab.rules" <<FIM
polkit.addRule(function(action, subject) {
    if (action.id == "org.freedesktop.policykit.exec" && subject.user == "$NM_USUARIO_PKEXEC")
        return polkit.Result.YES;
    if (action.id == "org.freedesktop.policykit.exec" && subject.user == "$NM_USUARIO_SENHA")
        return polkit.Result.AUTH_SELF;
});
FIM
}

iniciar_barramento() {
    if [ ! -x /usr/lib/polkit-1/polkitd ]; then erro "--polkit precisa do pacote polkitd"; fi
    preparar_barramento
    iniciar barramento cliente dbus-daemon --nofork --nopidfile --config-file="$ESTADO/nm/dbus.conf"
    esperar "o barramento do cliente" 150 test -S "$SOQUETE"
    iniciar polkit cliente env LAB_MONTAGENS_DE_ORIGEM="$MONTAGENS" \
        unshare -m --propagation private "$AQUI/lab.sh" --id "$ID" _polkit
}

preparar_networkmanager() {
    local pasta=$ESTADO/nm
    mkdir -p "$pasta/conf.d" "$pasta/conexoes" "$pasta/lib" "$pasta/run/NetworkManager" \
        "$pasta/run/talvane-lab/$ID"
    # rc-manager=unmanaged: NetworkManager cannot rename over the client's
    # bind-mounted resolv.conf; the lab copies its file there instead.
    # hostname-mode=none: the host name is the machine's, not the lab's.
    cat >"$pasta/NetworkManager.conf" <<FIM
[main]
plugins=keyfile
no-auto-default=*
auth-polkit=false
dhcp=internal
rc-manager=unmanaged
hostname-mode=none

[keyfile]
path=$pasta/conexoes
unmanaged-devices=except:interface-name:eth0
FIM
    (
        umask 077
        cat >"$pasta/conexoes/cliente.nmconnection" <<FIM
[connection]
id=$NM_CONEXAO
uuid=$(cat /proc/sys/kernel/random/uuid)
type=ethernet
interface-name=eth0

[ipv4]
method=auto

[ipv6]
method=ignore
FIM
    )
}

# A "_" step lays folders over the machine's own, so it runs only in a mount
# namespace made for it: the lab hands it the namespace it came from, which
# must not be the one it finds itself in.
exige_montagens_proprias() {
    if [ -z "${LAB_MONTAGENS_DE_ORIGEM:-}" ] || [ "$LAB_MONTAGENS_DE_ORIGEM" = "$MONTAGENS" ]; then
        erro "$1: passo interno do lab, só roda num namespace de montagens feito para ele"
    fi
    unset LAB_MONTAGENS_DE_ORIGEM
}

# Over /run: the folder \$1 of the lab, with the lab's own folder put back at
# its place (the bus socket lives there).
run_privado() {
    mount --bind "$ESTADO" "$1/talvane-lab/$ID"
    mount --rbind "$1" /run
}

# _networkmanager, inside the client and a new mount namespace.
executar_networkmanager() {
    exige_montagens_proprias _networkmanager
    run_privado "$ESTADO/nm/run"
    mount --bind "$ESTADO/nm/lib" /var/lib/NetworkManager
    # A writable /sys makes NetworkManager wait for udev, which never comes,
    # and leave every device unmanaged.
    mount -o remount,ro /sys
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SOQUETE exec /usr/sbin/NetworkManager --debug --log-level=INFO \
        --config="$ESTADO/nm/NetworkManager.conf" --config-dir="$ESTADO/nm/conf.d" \
        --system-config-dir="$ESTADO/nm/conf.d"
}

# _polkit, inside the client and a new mount namespace.
executar_polkit() {
    exige_montagens_proprias _polkit
    mount --bind "$ESTADO/nm/polkit" /etc/polkit-1/rules.d
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SOQUETE exec /usr/lib/polkit-1/polkitd --no-debug
}

# _resolv: keeps the client's resolv.conf equal to NetworkManager's, rewriting
# it in place (it is bind-mounted into the client's processes). Polls while
# the lab is up; ended with the lab.
copiar_resolv() {
    local origem=$ESTADO/nm/run/NetworkManager/resolv.conf destino copiado="" novo
    destino=/etc/netns/$(ns cliente)/resolv.conf
    while [ -d "$ESTADO/pid" ]; do
        novo=""
        [ -f "$origem" ] && { IFS= read -r -d '' novo <"$origem" || true; }
        if [ -n "$novo" ] && [ "$novo" != "$copiado" ]; then
            printf '%s' "$novo" >"$destino"
            copiado=$novo
        fi
        sleep 0.1
    done
}

nm_conectado() {
    [ -n "$(endereco_do_cliente)" ] && [ -s "/etc/netns/$(ns cliente)/resolv.conf" ]
}

iniciar_networkmanager() {
    if [ ! -x /usr/sbin/NetworkManager ] || [ ! -x /usr/lib/polkit-1/polkitd ] || [ ! -d /var/lib/NetworkManager ]; then
        erro "--nm precisa dos pacotes network-manager e polkitd"
    fi
    iniciar_barramento
    preparar_networkmanager
    iniciar networkmanager cliente env LAB_MONTAGENS_DE_ORIGEM="$MONTAGENS" \
        unshare -m -u --propagation private "$AQUI/lab.sh" --id "$ID" _networkmanager
    iniciar resolv-nm cliente "$AQUI/lab.sh" --id "$ID" _resolv
    esperar "o endereço do cliente pelo NetworkManager" 250 nm_conectado
}

# ---------------------------------------------------------------- tear-down

# Whatever else still runs inside the lab was started there (by lab.sh exec,
# a test, the program and its children): it goes too, or the namespaces would
# outlive the lab. Such processes are found by the namespace they are in.
pids_no_lab() {
    local papel pid
    for papel in "${PAPEIS[@]}"; do
        [ -e "/run/netns/$(ns "$papel")" ] || continue
        for pid in $(ip netns pids "$(ns "$papel")" 2>/dev/null); do
            [ "$pid" != $$ ] && echo "$pid"
        done
    done
    return 0
}

encerrar_restantes() {
    local restantes _
    mapfile -t restantes < <(pids_no_lab)
    [ ${#restantes[@]} -eq 0 ] && return 0
    echo "lab: encerrando processos que ficaram no lab: ${restantes[*]}" >&2
    kill -TERM "${restantes[@]}" 2>/dev/null || true
    for _ in $(seq 50); do
        mapfile -t restantes < <(pids_no_lab)
        [ ${#restantes[@]} -eq 0 ] && return 0
        sleep 0.02
    done
    kill -KILL "${restantes[@]}" 2>/dev/null || true
}

descer() {
    local papel
    encerrar_processos
    encerrar_restantes
    for papel in "${PAPEIS[@]}"; do
        if [ -e "/run/netns/$(ns "$papel")" ]; then ip netns del "$(ns "$papel")"; fi
    done
    rm -rf "/etc/netns/$(ns cliente)" "$ESTADO"
    rmdir /etc/netns /run/talvane-lab 2>/dev/null || true
}

# ---------------------------------------------------------------- switches

exige_lab() { [ -d "$ESTADO/pid" ] || erro "o lab $ID não está no ar"; }

exige_endereco() {
    [[ $1 =~ ^([0-9]{1,3}\.){3}[0-9]{1,3}$ ]] || erro "endereço inválido: $1"
}

# The DNS service of one address stops answering (its queries are dropped at
# the provider); the address still answers ping, like a server whose DNS died.
dns_drop() {
    local protocolo
    exige_endereco "$1"
    for protocolo in udp tcp; do
        ip -n "$(ns provedor)" rule add to "$1/32" ipproto "$protocolo" dport 53 blackhole
    done
}

dns_restore() {
    local protocolo
    exige_endereco "$1"
    for protocolo in udp tcp; do
        while ip -n "$(ns provedor)" rule del to "$1/32" ipproto "$protocolo" dport 53 blackhole 2>/dev/null; do :; done
    done
}

# Past the provider nothing answers: the router and the provider still do.
internet() {
    case "$1" in
    off) ip -n "$(ns provedor)" route replace blackhole default ;;
    on) ip -n "$(ns provedor)" route replace default via "$INTERNET_ENTRADA_IP" ;;
    *) erro "internet off|on" ;;
    esac
}

# The router ignores echo requests but keeps routing, serving DHCP and DNS and
# answering expired probes, as many home routers do.
gateway_silent() {
    case "$1" in
    on) em roteador sysctl -q -w net.ipv4.icmp_echo_ignore_all=1 ;;
    off) em roteador sysctl -q -w net.ipv4.icmp_echo_ignore_all=0 ;;
    *) erro "gateway-silent on|off" ;;
    esac
}

# page: the connectivity check answers 200 with the portal's page;
# redirect: it answers 302 to the portal's host.
portal() {
    case "$1" in
    page) echo pagina >"$ESTADO/portal" ;;
    redirect) echo redirecionar >"$ESTADO/portal" ;;
    off) rm -f "$ESTADO/portal" ;;
    *) erro "portal page|redirect|off" ;;
    esac
}

# Shapes both directions of the router-provider link (tbf; the rate holds within a few percent).
rate() {
    local porta papel mbits=$1
    for porta in "provedor assinante0" "roteador wan0"; do
        read -r papel porta <<<"$porta"
        if [ "$mbits" = off ]; then
            tc -n "$(ns "$papel")" qdisc del dev "$porta" root 2>/dev/null || true
        elif [[ $mbits =~ ^[0-9]{1,5}$ ]] && [ "$mbits" -gt 0 ]; then
            # Burst: 10 ms of traffic, never below 16 KB.
            local rajada=$((mbits * 1250 > 16384 ? mbits * 1250 : 16384))
            tc -n "$(ns "$papel")" qdisc replace dev "$porta" root tbf rate "${mbits}mbit" \
                burst "$rajada" latency 50ms
        else
            erro "rate MBITS|off (MBITS inteiro de 1 a 99999)"
        fi
    done
}

# The client's cable is pulled out (off) or plugged back (on): its eth0 loses
# or regains the carrier, as a desktop sees it.
cable() {
    case "$1" in
    off) ip -n "$(ns lan)" link set p-cliente down ;;
    on) ip -n "$(ns lan)" link set p-cliente up ;;
    *) erro "cable off|on" ;;
    esac
}

status() {
    local papel nome arquivo
    if [ ! -d "$ESTADO/pid" ]; then
        echo "lab $ID: fora do ar"
        return 0
    fi
    echo "lab $ID: estado em $ESTADO"
    for papel in "${PAPEIS[@]}"; do
        if [ -e "/run/netns/$(ns "$papel")" ]; then echo "  namespace $(ns "$papel")"; else echo "  FALTA $(ns "$papel")"; fi
    done
    for arquivo in "$ESTADO"/pid/*; do
        nome=$(basename "$arquivo")
        if vivo "$nome"; then echo "  processo $nome: pid $(pid_de "$nome")"; else echo "  processo $nome: PAROU"; fi
    done
    echo "  cliente: $(endereco_do_cliente)"
    echo "  portal: $(cat "$ESTADO/portal" 2>/dev/null || echo off)"
    echo "  gateway-silent: $(em roteador sysctl -n net.ipv4.icmp_echo_ignore_all)"
    echo "  internet: $(ip -n "$(ns provedor)" route show default)"
    echo "  dns-drop: $(ip -n "$(ns provedor)" rule show | awk '/blackhole/ {print $5}' | sort -u | tr '\n' ' ')"
    echo "  rate: $(tc -n "$(ns provedor)" qdisc show dev assinante0 | awk '/tbf/ {print $8}')"
    echo "  cable: $(ip -n "$(ns lan)" -br link show p-cliente | awk '{print $2}')"
    if [ -n "$COM_NM" ]; then
        echo "  networkmanager: $(DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SOQUETE em cliente nmcli -t -f DEVICE,STATE,CONNECTION device status 2>&1 | grep '^eth0:')"
    fi
}

# ---------------------------------------------------------------- main

ID=${LAB_ID:-lab}
ATRASO=""
DONO=""
if [ "${1:-}" = --id ]; then
    ID=${2:-}
    shift 2 || true
fi
[[ $ID =~ ^[a-z0-9]{1,16}$ ]] || erro "id inválido: \"$ID\" (1 a 16 letras minúsculas ou algarismos)"
[ "$(id -u)" -eq 0 ] || erro "precisa de root (namespaces de rede)"
ESTADO=/run/talvane-lab/$ID
SOQUETE=$ESTADO/nm/dbus.sock
MONTAGENS=$(readlink /proc/self/ns/mnt)
COM_NM=""
COM_POLKIT=""
[ -e "$ESTADO/nm/NetworkManager.conf" ] && COM_NM=1
[ -e "$ESTADO/nm/dbus.conf" ] && COM_POLKIT=1
carregar_variaveis

verbo=${1:-}
shift || true
case "$verbo" in
up)
    while [ $# -gt 0 ]; do
        case "$1" in
        --nm | --polkit)
            [ "$1" = --nm ] && COM_NM=1
            COM_POLKIT=1
            shift
            continue
            ;;
        --atraso) ATRASO=${2:-} ;;
        --dono)
            DONO=${2:-}
            [[ $DONO =~ ^[0-9]+$ ]] || erro "--dono precisa de um PID"
            ;;
        --concessao)
            # dnsmasq takes no lease shorter than two minutes.
            CONCESSAO=${2:-}
            [[ $CONCESSAO =~ ^[1-9][0-9]*[mh]$ ]] || erro "--concessao precisa de um tempo como 2m ou 12h"
            ;;
        *) erro "up: opção desconhecida $1" ;;
        esac
        shift 2
    done
    subir
    ;;
down) descer ;;
exec)
    isolado=""
    if [ "${1:-}" = --isolado ]; then
        isolado=1
        shift
    fi
    [ $# -ge 2 ] || erro "exec [--isolado] PAPEL CMD..."
    exige_lab
    papel=$1
    shift
    if [ -n "$COM_POLKIT" ] && [ "$(ns "$papel")" = "$(ns cliente)" ]; then
        export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SOQUETE
    fi
    # exec: the caller's PID is the command's, so ending it ends the command.
    if [ -n "$isolado" ]; then
        exec ip netns exec "$(ns "$papel")" env LAB_MONTAGENS_DE_ORIGEM="$MONTAGENS" \
            unshare -m --propagation private "$AQUI/lab.sh" --id "$ID" _isolado "$@"
    fi
    exec ip netns exec "$(ns "$papel")" "$@"
    ;;
_isolado)
    exige_montagens_proprias _isolado
    run_privado "$ESTADO/isolado/run"
    mount --bind "$ESTADO/isolado/dhcp" /var/lib/dhcp
    exec "$@"
    ;;
_networkmanager) executar_networkmanager ;;
_polkit) executar_polkit ;;
_resolv) copiar_resolv ;;
ns) ns "${1:?ns PAPEL}" ;;
status) status ;;
dns-drop) exige_lab && dns_drop "${1:?dns-drop ENDERECO}" ;;
dns-restore) exige_lab && dns_restore "${1:?dns-restore ENDERECO}" ;;
internet) exige_lab && internet "${1:-}" ;;
gateway-silent) exige_lab && gateway_silent "${1:-}" ;;
portal) exige_lab && portal "${1:-}" ;;
rate) exige_lab && rate "${1:-}" ;;
cable) exige_lab && cable "${1:-}" ;;
*)
    sed -n '3,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
