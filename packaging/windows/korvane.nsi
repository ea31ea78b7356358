; SPDX-License-Identifier: GPL-3.0-or-later
; Korvane's Windows installer: a per-user install without administrator
; rights into %LOCALAPPDATA%\Programs\Korvane, a Start-menu entry with the
; icon, and an uninstaller that takes everything away again. Built by
; scripts/korvane windows with
;   makensis -DVERSION=<version> -DSTAGE=<installed tree> -DFILES=<list> -DOUTFILE=<setup.exe> korvane.nsi
; where the list (packaging/windows/file-list) names each installed file
; and directory, so that the uninstaller removes those and nothing else.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "Korvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Korvane"
Icon "${STAGE}\korvane.ico"
UninstallIcon "${STAGE}\korvane.ico"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Korvane"
  !define FILE_ACTION install
  !include "${FILES}"
  !undef FILE_ACTION
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; Started from the menu, Korvane writes quelm.tap into the user's
  ; Documents folder, the shortcut's working directory.
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\Korvane.lnk" "$INSTDIR\korvane-window.exe" "" "$INSTDIR\korvane-window.exe" 0
  SetOutPath "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvane-window.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Korvane.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  !define FILE_ACTION uninstall
  !include "${FILES}"
  !undef FILE_ACTION
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
