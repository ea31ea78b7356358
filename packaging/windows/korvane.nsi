; SPDX-License-Identifier: GPL-3.0-or-later
; Korvane's Windows installer: a per-user install without administrator
; rights into %LOCALAPPDATA%\Programs\Korvane, in English or Hungarian as
; the system's language is, a Start-menu entry with the icon and one for
; the README, and an uninstaller that takes everything away again. Built
; by scripts/korvane windows with
;   makensis -DVERSION=<version> -DSTAGE=<installed tree> -DFILES=<list> -DREADME=<README.txt> -DOUTFILE=<setup.exe> korvane.nsi
; where the list (packaging/windows/file-list) names each installed file
; and directory, so that the uninstaller removes those and nothing else.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Korvane"
!define PUBLISHER "Korvane developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane"
!define MENU_ENTRY "$SMPROGRAMS\Korvane.lnk"
!define README_ENTRY "$SMPROGRAMS\Korvane README.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Korvane"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${STAGE}\korvane.ico"
!define MUI_UNICON "${STAGE}\korvane.ico"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(RUN_KORVANE)"
!define MUI_FINISHPAGE_RUN_FUNCTION RunKorvane
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the one for a system whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Hungarian"
LangString RUN_KORVANE ${LANG_ENGLISH} "Run Korvane"
LangString RUN_KORVANE ${LANG_HUNGARIAN} "A Korvane indítása"
; The Start-menu entry's description, which Windows shows as its tooltip:
; where the program goes.
LangString MENU_DESCRIPTION ${LANG_ENGLISH} "Writes quelm.tap into your Documents folder"
LangString MENU_DESCRIPTION ${LANG_HUNGARIAN} "A quelm.tap fájlt a Dokumentumok mappába írja"

; setup.exe's version resource, which its Properties page shows.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
!macro VERSION_KEYS LANGUAGE DESCRIPTION
  VIAddVersionKey /LANG=${LANGUAGE} "ProductName" "${PRODUCT}"
  VIAddVersionKey /LANG=${LANGUAGE} "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANGUAGE} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANGUAGE} "CompanyName" "${PUBLISHER}"
  VIAddVersionKey /LANG=${LANGUAGE} "FileDescription" "${DESCRIPTION}"
  VIAddVersionKey /LANG=${LANGUAGE} "LegalCopyright" "Copyright 2026 ${PUBLISHER}; GNU General Public License, version 3 or later"
!macroend
!insertmacro VERSION_KEYS ${LANG_ENGLISH} "Korvane Setup"
!insertmacro VERSION_KEYS ${LANG_HUNGARIAN} "Korvane telepítő"

; Started from the finish page, Korvane writes quelm.tap where the
; Start-menu entry has it write it: into the Documents folder.
Function RunKorvane
  SetOutPath "$DOCUMENTS"
  Exec '"$INSTDIR\korvane-window.exe"'
  SetOutPath "$INSTDIR"
FunctionEnd

Var createdFolder

; The outermost folder of the installation folder's path that is not there
; yet (empty when the installation folder is): the installer makes it and
; every folder inside it, and the uninstaller takes them away again when
; they are empty. A second installation into the same folder keeps what the
; first one made.
Function FindFolderToCreate
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    ReadRegStr $createdFolder HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    Return
  ${EndIf}
  StrCpy $createdFolder ""
  StrCpy $0 $INSTDIR
  ${DoUntil} ${FileExists} "$0\*.*"
    StrCpy $createdFolder $0
    ${GetParent} $0 $1
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    StrCpy $0 $1
  ${Loop}
FunctionEnd

Section "Korvane"
  Call FindFolderToCreate
  !define FILE_ACTION install
  !include "${FILES}"
  !undef FILE_ACTION
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; Started from the menu, Korvane writes quelm.tap into the user's
  ; Documents folder, the shortcut's working directory.
  SetOutPath "$DOCUMENTS"
  CreateShortCut "${MENU_ENTRY}" "$INSTDIR\korvane-window.exe" "" "$INSTDIR\korvane-window.exe" 0 \
    SW_SHOWNORMAL "" "$(MENU_DESCRIPTION)"
  SetOutPath "$INSTDIR"
  CreateShortCut "${README_ENTRY}" "$INSTDIR\README.txt"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvane-window.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "CreatedFolder" "$createdFolder"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; What the installation folder holds, in KB, as the Apps list shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Takes away the folders the installer made around the installation folder,
; from the inside out, each only when it is empty, and only a folder that
; is the installation folder or holds it.
Function un.RemoveCreatedFolders
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
  StrCpy $2 $INSTDIR
  StrCpy $1 $2 "" -1
  ${If} $1 == "\"
    StrCpy $2 $2 -1
  ${EndIf}
  StrLen $1 $0
  StrCpy $3 $2 $1
  StrCpy $4 $2 1 $1
  ${If} $0 == ""
  ${OrIf} $3 != $0
    Return
  ${EndIf}
  ${If} $4 != ""
  ${AndIf} $4 != "\"
    Return
  ${EndIf}
  ${Do}
    ${GetParent} $2 $3
    RMDir $2
    ${If} $2 == $0
      ${Break}
    ${EndIf}
    StrCpy $2 $3
  ${Loop}
FunctionEnd

; The uninstaller runs as a copy of itself in a folder of its own in TEMP
; (~nsu*.tmp), which it cannot delete while it runs; the system would take
; both away at the next start, if a user without administrator rights could
; ask for that. A hidden batch file that it leaves behind deletes the copy
; and its folder once the copy has ended (trying each second, for a minute
; at most), and then itself. The folder goes only when it is empty. (Run
; in place, with _?=, it is the uninstaller and the installation folder.)
!define CLEANUP_SCRIPT "$TEMP\Korvane-uninstall-cleanup.cmd"
Var cleanupStarted
Var uninstalled
Function un.RemoveTemporaryCopy
  ${If} $cleanupStarted == 1
    Return
  ${EndIf}
  StrCpy $cleanupStarted 1
  FileOpen $0 "${CLEANUP_SCRIPT}" w
  FileWrite $0 '@echo off$\r$\nset tries=0$\r$\n:again$\r$\n'
  FileWrite $0 'del /f /q "$EXEPATH" >nul 2>&1$\r$\nrd "$EXEDIR" >nul 2>&1$\r$\n'
  FileWrite $0 'if not exist "$EXEDIR" goto done$\r$\n'
  FileWrite $0 'set /a tries+=1$\r$\nif %tries% geq 60 goto done$\r$\n'
  FileWrite $0 'ping -n 2 127.0.0.1 >nul$\r$\ngoto again$\r$\n:done$\r$\ndel /f /q "%~f0"$\r$\n'
  FileClose $0
  ExecShell "open" "$SYSDIR\cmd.exe" '/c "${CLEANUP_SCRIPT}"' SW_HIDE
FunctionEnd

Section "Uninstall"
  Delete "${MENU_ENTRY}"
  Delete "${README_ENTRY}"
  !define FILE_ACTION uninstall
  !include "${FILES}"
  !undef FILE_ACTION
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
  Call un.RemoveCreatedFolders
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  StrCpy $uninstalled 1
  ; By its pages the uninstaller ends when its window closes (below).
  ${If} ${Silent}
    Call un.RemoveTemporaryCopy
  ${EndIf}
SectionEnd

; Only after uninstalling: cancelled, the uninstaller leaves everything as
; it was.
Function un.onGUIEnd
  ${If} $uninstalled == 1
    Call un.RemoveTemporaryCopy
  ${EndIf}
FunctionEnd
