#!/bin/sh
# udhcpc's event script for the lab's client: applies the lease the way a
# desktop's DHCP client does (dynamic address with the lease's lifetime,
# default route marked "proto dhcp", resolver file) and keeps a record of it.
# LAB_RESOLV is the client's own resolv.conf (under /etc/netns), never /etc's;
# LAB_CONCESSAO is where the lease record goes.
set -eu
# shellcheck disable=SC2154 # interface, ip, mask, router, dns, serverid, lease: set by udhcpc

case "$1" in
deconfig)
    ip -4 addr flush dev "$interface"
    ip link set "$interface" up
    rm -f "$LAB_CONCESSAO"
    ;;
bound | renew)
    ip addr replace "$ip/${mask:-24}" dev "$interface" \
        valid_lft "${lease:-3600}" preferred_lft "${lease:-3600}"
    if [ -n "${router:-}" ]; then
        ip route replace default via "${router%% *}" dev "$interface" proto dhcp
    fi
    {
        for servidor in ${dns:-}; do echo "nameserver $servidor"; done
    } >"$LAB_RESOLV"
    cat >"$LAB_CONCESSAO.novo" <<FIM
interface=$interface
ip=$ip
prefixo=${mask:-24}
roteador=${router:-}
dns=${dns:-}
servidor_dhcp=${serverid:-}
concessao=${lease:-}
FIM
    mv -f "$LAB_CONCESSAO.novo" "$LAB_CONCESSAO"
    ;;
esac
