#!/usr/bin/env bash
# Runs a command inside a fresh network namespace (start it under
# `unshare --net`): loopback up, and one tap device that leads nowhere.
# Chromium calls itself offline (navigator.onLine false) when the only
# interface is loopback, and the game would then never go online; the tap
# device, held open so that it has a carrier, makes it see a network that
# reaches nothing. Exits 97 when the namespace cannot be set up this way.
set -euo pipefail
TAP=parvanta0
TUNSETIFF=0x400454ca
IFF_TAP_NO_PI=0x1002

ip link set lo up
ip tuntap add dev "$TAP" mode tap 2>/dev/null || exit 97
ip addr add 10.254.0.1/24 dev "$TAP"
ip link set "$TAP" up
# perl is part of every Debian system (perl-base); it holds the device open.
perl -e 'open(my $t, "+<", "/dev/net/tun") or die "tun: $!";
  my $request = pack("a16 s", $ARGV[0], hex($ARGV[2]));
  ioctl($t, hex($ARGV[1]), $request) or die "TUNSETIFF: $!";
  sleep;' "$TAP" "$TUNSETIFF" "$IFF_TAP_NO_PI" &
holder=$!
trap 'kill "$holder" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  ip link show "$TAP" | grep -q LOWER_UP && break
  sleep 0.1
done
ip link show "$TAP" | grep -q LOWER_UP || exit 97
"$@"
