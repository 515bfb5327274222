; The Windows installer. makensis gets VERSION, EXE (the stripped program), ICON, EXE_KIB and
; OUTFILE with -D (see WindowsPackage.cmake).
;
; Per user: Orvane keeps no machine-wide state, so it installs where Windows puts programs
; for one user (%LOCALAPPDATA%\Programs), with its Start-menu shortcut and its Apps & features
; entry under HKCU. No administrator rights, no UAC prompt, and an uninstall touches nothing
; of other users.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all
; Installed files keep the build's time stamp, not the install's.
SetDateSave on

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane"

Name "Orvane"
BrandingText "Orvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "Orvane"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Orvane ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "Vellix"
VIAddVersionKey /LANG=0 "LegalCopyright" "2026 The Orvane developers"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_CUSTOMFUNCTION_UNABORT un.OnCancel
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvane.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The system's language picks one; the first is the fallback.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

LangString STILL_RUNNING ${LANG_SIMPCHINESE} "Orvane 正在运行。请先关闭它，再点“重试”。"
LangString STILL_RUNNING ${LANG_ENGLISH} "Orvane is running. Close it, then choose Retry."

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The uninstaller normally runs from a copy in a folder of its own under %TEMP% (~nsuN.tmp),
; which it cannot delete while it runs, and which a user without administrator rights cannot
; have deleted at the next start of Windows. However it ends, a hidden command prompt deletes
; both once it has ended; it starts in %TEMP%, for a process's current folder cannot be
; removed. Run in place instead (uninstall.exe _?=FOLDER, as deployment tools do), $EXEPATH is
; the installed uninstaller: that one stays, or a cancelled or refused uninstall would leave
; the program behind with nothing to remove it.
Function un.RemoveOwnCopy
  StrCmp "$EXEDIR" "$INSTDIR" done
  ${GetFileName} "$EXEDIR" $0
  StrCpy $1 $0 4
  StrCmp $1 "~nsu" 0 done
  StrCpy $1 $0 "" -4
  StrCmp $1 ".tmp" 0 done
  SetOutPath "$TEMP"
  ExecShell "" "$SYSDIR\cmd.exe" '/d /q /c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & del /f /q "$EXEPATH" 2>nul & rd "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)' SW_HIDE
  done:
FunctionEnd

Function un.onUninstSuccess
  Call un.RemoveOwnCopy
FunctionEnd

Function un.onUninstFailed
  Call un.RemoveOwnCopy
FunctionEnd

Function un.OnCancel
  Call un.RemoveOwnCopy
FunctionEnd

; $1: the outermost folder on the way to $INSTDIR that is not there yet (the uninstall removes
; that one and the ones inside it, when empty, and no other), or "" when $INSTDIR exists. An
; install over an earlier one keeps what the earlier one created.
Function FindFolderToCreate
  StrCpy $0 "$INSTDIR"
  StrCpy $1 ""
  loop:
    IfFileExists "$0\*.*" found
    StrCpy $1 "$0"
    ${GetParent} "$0" $0
    StrCmp $0 "" found loop
  found:
  StrCmp $1 "" 0 done
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $2 "$INSTDIR" 0 done
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
  done:
FunctionEnd

Section "Orvane"
  Call FindFolderToCreate
  SetOutPath "$INSTDIR"
  File "/oname=orvane.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Orvane.lnk" "$INSTDIR\orvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Orvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Orvane developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvane.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "CreatedFolder" "$1"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${EXE_KIB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The folders the install created, innermost first, each only when empty: $INSTDIR up to the
; one it recorded. A folder that was there before (a shared %LOCALAPPDATA%\Programs, a folder
; the user chose) stays.
Function un.RemoveCreatedFolders
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
  StrCmp $1 "" done
  StrLen $2 $1
  StrCpy $0 "$INSTDIR"
  loop:
    StrCpy $3 $0 $2
    StrCmp $3 $1 0 done
    RMDir "$0"
    StrCmp $0 $1 done
    ${GetParent} "$0" $0
    Goto loop
  done:
FunctionEnd

; Only what the installer wrote: the folders go only if nothing else is left in them (a user
; may have put files of their own there).
Section "Uninstall"
  retry:
  ClearErrors
  Delete "$INSTDIR\orvane.exe"
  IfErrors 0 removed
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(STILL_RUNNING)" /SD IDCANCEL IDRETRY retry
  Abort
  removed:
  Delete "$SMPROGRAMS\Orvane.lnk"
  Delete "$INSTDIR\uninstall.exe"
  Call un.RemoveCreatedFolders
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
