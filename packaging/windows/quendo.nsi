; The Windows installer of Quendo, built on Linux with Debian's makensis by scripts/instalador-win32.sh,
; which stages the files and writes the lists this script includes:
;   makensis -DVERSAO=<x.y.z> -DARQUIVOS=<staged folder> -DSAIDA=<installer.exe> quendo.nsi
; It installs the 32-bit program and the DLLs it needs in Program Files, a Start-menu entry and an
; uninstaller registered in "Add or remove programs". The stand-in TEF libraries, with example
; scenarios, are an optional component, off unless chosen (they carry the vendors' file names, and
; beside quendo.exe they are the ones it loads). Silently: quendo-setup-<x.y.z>.exe /S [/DEMO]
; [/D=<folder>], where /DEMO chooses the demonstration libraries.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define NOME "Quendo"
!define CHAVE "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quendo"

Name "${NOME} ${VERSAO}"
OutFile "${SAIDA}"
; 32-bit: under a 64-bit Windows this is "Program Files (x86)", where 32-bit programs belong.
InstallDir "$PROGRAMFILES\${NOME}"
InstallDirRegKey HKLM "${CHAVE}" "InstallLocation"
BrandingText "${NOME} ${VERSAO}"
VIProductVersion "${VERSAO}.0"
VIAddVersionKey "ProductName" "${NOME}"
VIAddVersionKey "ProductVersion" "${VERSAO}"
VIAddVersionKey "FileVersion" "${VERSAO}"
VIAddVersionKey "FileDescription" "Instalador do ${NOME}"
VIAddVersionKey "LegalCopyright" "Brelvo Sistemas"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "Quendo (programa)" SecPrograma
  SectionIn RO
  SetShellVarContext all
  ; Set again below when the demonstration libraries are chosen this time.
  DeleteRegValue HKLM "${CHAVE}" "Demonstracao"
  SetOutPath "$INSTDIR"
  !include "${ARQUIVOS}\programa.nsh"
  WriteUninstaller "$INSTDIR\desinstalar.exe"

  ; The Start-menu entry opens "config". The program reads "Quendo.ini" from its working folder,
  ; which is the user's own folder (as a desktop entry starts it on Linux): the program's folder is
  ; not the user's to write. Windows expands the variable when the entry starts.
  CreateDirectory "$SMPROGRAMS\${NOME}"
  StrCpy $OUTDIR "%USERPROFILE%"
  CreateShortCut "$SMPROGRAMS\${NOME}\${NOME}.lnk" "$INSTDIR\quendo.exe" "config" "$INSTDIR\quendo.exe" 0 \
    SW_SHOWNORMAL "" "Configuração e teste do TEF e da impressora"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${CHAVE}" "DisplayName" "${NOME}"
  WriteRegStr HKLM "${CHAVE}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE}" "Publisher" "Brelvo Sistemas"
  WriteRegStr HKLM "${CHAVE}" "DisplayIcon" "$INSTDIR\quendo.exe"
  WriteRegStr HKLM "${CHAVE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKLM "${CHAVE}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKLM "${CHAVE}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${CHAVE}" "EstimatedSize" $0
SectionEnd

Section /o "Bibliotecas de demonstração" SecDemo
  SetOutPath "$INSTDIR"
  !include "${ARQUIVOS}\demo.nsh"
  WriteRegDWORD HKLM "${CHAVE}" "Demonstracao" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${CHAVE}" "EstimatedSize" $0
SectionEnd

LangString DESC_SecPrograma ${LANG_PORTUGUESEBR} "O quendo.exe, as bibliotecas do Qt e do MinGW de que ele precisa e a entrada no menu Iniciar."
LangString DESC_SecDemo ${LANG_PORTUGUESEBR} "Bibliotecas que imitam as de TEF (PayGo Web, SiTef) e de impressoras, guiadas por cenários de exemplo: para demonstrações e testes, nunca para uma venda de verdade. Têm os nomes das bibliotecas dos fornecedores e as substituem: não escolha numa loja que já tem a biblioteca do fornecedor nesta pasta."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPrograma} $(DESC_SecPrograma)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDemo} $(DESC_SecDemo)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ; /DEMO on the command line chooses the demonstration libraries (a silent install has no page).
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DEMO" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDemo}
  ${EndIf}
FunctionEnd

; Only what the installer put there goes: whatever else is in the folder is the shop's (a vendor's
; library, a "Quendo.ini"), and each user's sales and TEF files stay in their own data folder. The
; demonstration libraries go only when they were installed: otherwise files of those names are the
; vendors'.
Section "Uninstall"
  SetShellVarContext all
  ReadRegDWORD $0 HKLM "${CHAVE}" "Demonstracao"
  ${If} $0 == 1
    !include "${ARQUIVOS}\desinstalar-demo.nsh"
  ${EndIf}
  !include "${ARQUIVOS}\desinstalar-programa.nsh"
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NOME}\${NOME}.lnk"
  RMDir "$SMPROGRAMS\${NOME}"
  DeleteRegKey HKLM "${CHAVE}"
SectionEnd
