; The Windows installer of Bandeli. tools/windows/build.sh gathers the
; program's folder and runs
;   makensis -DVERSION=<x.y.z.w> -DSTAGE=<folder> -DFILES=<file list .nsh> -DOUTFILE=<setup.exe> bandeli.nsi
; FILES defines the macros BandeliInstallFiles and BandeliRemoveFiles, one
; line per file of STAGE, so that the uninstaller removes exactly what was
; installed and nothing a user put beside it.
;
;   setup.exe /S [/AUTOSTART=1] [/D=<folder>]
; installs silently; /AUTOSTART=1 ticks "Iniciar com o Windows" (unticked
; by default, on the components page and in silent mode alike).
;
; Installed for every user of the machine under Program Files. Each user's
; data ("Banco") and log stay in that user's local application data folder
; and survive an uninstall; installing again over an installed copy
; replaces its files in place.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bandeli"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\Bandeli"
; Held by every running bandeli.exe for its whole run.
!define RUNNING_MUTEX "Global\BandeliEmExecucao"

Name "Bandeli"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Bandeli"
InstallDirRegKey HKLM "${SETTINGS_KEY}" "InstallDir"
BrandingText "Bandeli ${VERSION}"

!define MUI_ICON "${STAGE}\bandeli.ico"
!define MUI_UNICON "${STAGE}\bandeli.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "Bandeli"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalador do Bandeli"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "LegalCopyright" "2026 Os desenvolvedores do Bandeli"

; Files of a running program cannot be replaced or removed: the user is
; asked to close it first. A silent run ends with status 2 instead.
!macro BandeliEnsureClosed
  retryClosed:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    ${If} $0 != 0
      System::Call 'kernel32::CloseHandle(p r0)'
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "O Bandeli está aberto neste computador.$\r$\n$\r$\nFeche o Bandeli (em todas as sessões abertas) e clique em Repetir." \
        /SD IDCANCEL IDRETRY retryClosed
      SetErrorLevel 2
      Quit
    ${EndIf}
!macroend

Section "Bandeli (obrigatório)" SecProgram
  SectionIn RO
  SetShellVarContext all
  SetRegView 64
  !insertmacro BandeliInstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Bandeli.lnk" "$INSTDIR\bandeli.exe" "" "$INSTDIR\bandeli.ico" 0
  WriteRegStr HKLM "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Bandeli"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Os desenvolvedores do Bandeli"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bandeli.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Reinstalled without the choice below, the machine-wide start goes.
  DeleteRegValue HKLM "${RUN_KEY}" "Bandeli"
SectionEnd

; For every user of the machine; one user switches it for himself with
; "bandeli --autostart on|off". Started at login the program may find the
; server or the network not up yet: --at-login makes it wait and retry
; instead of ending.
Section /o "Iniciar com o Windows" SecAutostart
  SetRegView 64
  WriteRegStr HKLM "${RUN_KEY}" "Bandeli" '"$INSTDIR\bandeli.exe" --at-login'
SectionEnd

Function .onInit
  SetRegView 64
  !insertmacro BandeliEnsureClosed
  ; /AUTOSTART=1 on the command line ticks the start with Windows, which
  ; a silent install has no page to tick.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AUTOSTART=" $R1
  ${IfNot} ${Errors}
    ${If} $R1 == "1"
      !insertmacro SelectSection ${SecAutostart}
    ${Else}
      !insertmacro UnselectSection ${SecAutostart}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro BandeliEnsureClosed
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  !insertmacro BandeliRemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Bandeli.lnk"
  DeleteRegValue HKLM "${RUN_KEY}" "Bandeli"
  ; The start switched on by the user who uninstalls would point at
  ; nothing; other users' entries are in their own hives.
  DeleteRegValue HKCU "${RUN_KEY}" "Bandeli"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETTINGS_KEY}"
SectionEnd
