#!/usr/bin/env bash
# The Windows installer, quendo-setup-<version>.exe, from the folder scripts/quendo-win32.sh made,
# with Debian's makensis (packaging/windows/quendo.nsi): the program and its DLLs, stripped, and as
# an optional component the stand-in TEF and printer libraries with example scenarios.
#   scripts/instalador-win32.sh [build folder, default build/win32-app]
# The installer is <build folder>/quendo-setup-<version>.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
fontes=$PWD

build=${1:-build/win32-app}
triple=i686-w64-mingw32
pasta=$build/quendo-win32
if [ ! -x "$pasta/quendo.exe" ]; then
  echo "instalador: $pasta/quendo.exe is missing (scripts/quendo-win32.sh $build)" >&2
  exit 1
fi
if ! command -v makensis >/dev/null; then
  echo "instalador: makensis is missing (scripts/setup.sh installs nsis)" >&2
  exit 1
fi
versao=$(sed -n 's/^project(Quendo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

palco=$(realpath -m "$build/instalador")
rm -rf "$palco"
mkdir -p "$palco/programa" "$palco/demo/cenarios"
cp -r "$pasta/." "$palco/programa/"
# The stand-ins carry the vendors' file names: they are the demonstration component's alone.
for dll in PGWebLib.dll CliSiTef32I.dll HprtPrinter.dll InterfaceEpsonNF.dll; do
  [ -e "$palco/programa/$dll" ] && mv "$palco/programa/$dll" "$palco/demo/"
done
cp testlibs/cenarios/*.txt "$palco/demo/cenarios/"
# What a shop runs needs no debugging symbols (the C++ runtime alone carries 20 MB of them).
find "$palco" \( -name '*.exe' -o -name '*.dll' \) -exec "$triple-strip" --strip-unneeded {} +

# For each component, the files to install and, in reverse, the ones to remove: folders are left
# only once emptied, and only those the installer made.
listar() { # <component> <include to install> <include to remove>
  local raiz=$palco/$1 dir arquivo rel
  : >"$2"
  : >"$3"
  while IFS= read -r dir; do
    rel=${dir#"$raiz"}
    rel=${rel//\//\\}
    echo "SetOutPath \"\$INSTDIR$rel\"" >>"$2"
    while IFS= read -r arquivo; do
      echo "File \"$arquivo\"" >>"$2"
      echo "Delete \"\$INSTDIR$rel\\$(basename "$arquivo")\"" >>"$3"
    done < <(find "$dir" -maxdepth 1 -type f | sort)
  done < <(find "$raiz" -type d | sort)
  while IFS= read -r dir; do
    rel=${dir#"$raiz"}
    echo "RMDir \"\$INSTDIR${rel//\//\\}\"" >>"$3"
  done < <(find "$raiz" -mindepth 1 -type d | sort -r)
  echo 'SetOutPath "$INSTDIR"' >>"$2"
}
listar programa "$palco/programa.nsh" "$palco/desinstalar-programa.nsh"
listar demo "$palco/demo.nsh" "$palco/desinstalar-demo.nsh"

saida=$(realpath -m "$build/quendo-setup-$versao.exe")
rm -f "$saida"
makensis -V2 -DVERSAO="$versao" -DARQUIVOS="$palco" -DSAIDA="$saida" "$fontes/packaging/windows/quendo.nsi"
echo "instalador: $saida ($(($(stat -c %s "$saida") / 1024 / 1024)) MiB)"
