#!/usr/bin/env bash
# The Debian packages of a Linux build with the application (quendo, quendo-demo), made with CPack
# and checked without touching the system's own packages:
#   - lintian finds no error in either (its warnings are shown);
#   - both are unpacked into a private root, where a normal user runs the installed quendo:
#     --version, then an unattended "quendo venda 03 PACOTE1 1999" against quendo-demo's stand-in
#     PayGo Web library and its approval scenario, from a working folder with its own "Quendo.ini".
#     The sale must succeed, and its sale file, TEF log and TEF folder must be in that user's data
#     folder, with nothing written under the private root.
# As root the user is the system user quendo-teste (created when missing); otherwise it is whoever
# runs the script, and the private root is made read-only, as /usr is to a user.
#   scripts/pacote-deb.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
fontes=$PWD
build=${1:?usage: scripts/pacote-deb.sh <build folder>}
(cd "$build" && rm -f quendo_*.deb quendo-demo_*.deb && cpack -G DEB >/dev/null)
pacote=$(ls "$build"/quendo_*.deb)
demo=$(ls "$build"/quendo-demo_*.deb)
echo "$pacote"
echo "$demo"

if ! command -v lintian >/dev/null; then
  echo "pacote: lintian is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
set +e
relatorio=$(lintian --fail-on error --tag-display-limit 0 "$pacote" "$demo" 2>&1)
codigo=$?
set -e
# As root lintian says it would rather not be; it checks the same.
grep -v 'running with root privileges' <<<"$relatorio" || true
if [ "$codigo" -ne 0 ]; then
  echo "pacote: lintian found errors" >&2
  exit 1
fi
echo "pacote: lintian found no errors"

tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
raiz=$tmp/raiz
dpkg-deb -x "$pacote" "$raiz"
dpkg-deb -x "$demo" "$raiz"
chmod -R a-w "$raiz"
casa=$tmp/casa
trabalho=$tmp/trabalho
mkdir "$casa" "$trabalho"

if [ "$(id -u)" -eq 0 ]; then
  usuario=quendo-teste
  if ! id -u "$usuario" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$usuario"
  fi
  chown "$usuario:" "$casa" "$trabalho"
  como=(setpriv --reuid="$usuario" --regid="$(id -g "$usuario")" --clear-groups)
else
  usuario=$(id -un)
  como=()
fi

biblioteca=$(find "$raiz" -name libPGWebLib.so)
cenario=$raiz/usr/share/quendo-demo/cenarios/pgweb-credito-1999.txt
printf '[TEF]\nGP=1\nImpressaoViaCliente=2\n[Quendo]\nExibirRastro=0\n' >"$trabalho/Quendo.ini"

# The user's session: its own HOME and nothing else of this shell's environment. A box left waiting
# for an operator who is not there ends the run rather than the test command.
quendo() {
  (cd "$trabalho" && timeout -k 5 120 "${como[@]}" env -i HOME="$casa" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen PathPGWebLib="$biblioteca" PGWEBLIB_SCENARIO="$cenario" "$raiz/usr/bin/quendo" "$@")
}

falhou() {
  echo "pacote: $*" >&2
  echo "--- quendo's standard error:" >&2
  cat "$tmp/erros.txt" >&2 || true
  exit 1
}

antes=$(cd "$raiz" && find . -printf '%p %s %T@\n' | sort)
versao=$(quendo --version 2>"$tmp/erros.txt") || falhou "quendo --version failed"
[ "$versao" = "quendo $(sed -n 's/^project(Quendo VERSION \([0-9.]*\).*/\1/p' "$fontes/CMakeLists.txt")" ] ||
  falhou "quendo --version says '$versao'"

set +e
quendo venda 03 PACOTE1 1999 2>"$tmp/erros.txt"
codigo=$?
set -e
[ "$codigo" -eq 0 ] || falhou "quendo venda exited with $codigo"
resultado=$trabalho/tmp/tef_03_PACOTE1.txt
[ -f "$resultado" ] || falhou "no result file $resultado"
head -n 1 "$resultado" | grep -q '^OK|' || falhou "the result line is '$(head -n 1 "$resultado")'"
dados=$casa/.local/share/quendo
[ -f "$dados/Venda.ini" ] || falhou "no Venda.ini in the user's data folder"
[ -f "$dados/quendo.log" ] || falhou "no TEF log in the user's data folder"
[ -d "$dados/tef" ] || falhou "no TEF folder in the user's data folder"
[ "$(stat -c %a "$dados")" = 700 ] || falhou "the user's data folder is open to others ($(stat -c %a "$dados"))"
depois=$(cd "$raiz" && find . -printf '%p %s %T@\n' | sort)
[ "$antes" = "$depois" ] || falhou "written under the private root: $(diff <(echo "$antes") <(echo "$depois") | head -n 5)"
echo "pacote: '$versao' unpacked, run by $usuario: sale approved, its files in ~/.local/share/quendo"
