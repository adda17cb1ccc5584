#!/usr/bin/env bash
# Readies a folder for an unattended sale through a stand-in TEF library, as scripts/demo-venda.sh
# and the Windows tests run it: "Quendo.ini" chooses the library, turns the trace boxes off, runs
# unattended and sends the receipts to the file printer port "impressora.prn" (emptied here);
# "cenario.txt" is the stand-in's approval of a credit payment of 19,99 (testlibs/cenarios) with the
# host's ledger and transcript in "host-ledger.txt" and "host-transcript.txt" (removed here). Every
# path is relative to the folder, the sale's working folder: a run on Linux and one on Windows there
# write the same bytes. The program and its library are the caller's to put in place.
#   scripts/pasta-venda.sh <folder> [pgweb|sitef, default pgweb]
# The stand-in reads the scenario named by PGWEBLIB_SCENARIO (PayGo Web) or CLISITEF_SCENARIO.
set -euo pipefail
fontes=$(cd "$(dirname "$0")/.." && pwd)
pasta=${1:?usage: scripts/pasta-venda.sh <folder> [pgweb|sitef]}
biblioteca=${2:-pgweb}
case $biblioteca in
  pgweb) gp=1 ;;
  sitef) gp=2 ;;
  *)
    echo "pasta-venda: unknown library '$biblioteca' (pgweb or sitef)" >&2
    exit 2 ;;
esac

mkdir -p "$pasta"
rm -f "$pasta/host-ledger.txt" "$pasta/host-transcript.txt"
: >"$pasta/impressora.prn"
# The receipts of both copies on the printer, not the TEF library's customer copy on screen.
printf '[TEF]\r\nGP=%s\r\nImpressaoViaCliente=0\r\n[Quendo]\r\nExibirRastro=0\r\nDesassistido=1\r\n[PosPrinter]\r\nModelo=1\r\nPorta=FILE:impressora.prn\r\nColunas=48\r\n' \
  "$gp" >"$pasta/Quendo.ini"
{
  printf 'ledger = host-ledger.txt\ntranscript = host-transcript.txt\n'
  cat "$fontes/testlibs/cenarios/$biblioteca-credito-1999.txt"
} >"$pasta/cenario.txt"
