#pragma once

// The shell's known folders, as the program asks for them.

#include "windows.h"

// Folder ids. The low byte names the folder; the flags above it modify the query.
constexpr int CSIDL_PERSONAL = 0x0005;    // the user's Documents folder
constexpr int CSIDL_FLAG_CREATE = 0x8000; // create the folder when missing
constexpr int CSIDL_FLAG_MASK = 0xFF00;

// Which path of the folder is asked for: as currently configured, or the default.
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Writes the path of a known folder, without a trailing separator, into path
// (MAX_PATH WCHARs). The Documents folder is the XDG documents folder
// (XDG_DOCUMENTS_DIR in user-dirs.dirs of $XDG_CONFIG_HOME, else of
// $HOME/.config), else $HOME/Documents; SHGFP_TYPE_DEFAULT always gives
// $HOME/Documents. Returns S_OK; E_INVALIDARG for a folder id other than the
// Documents folder or a null path; E_FAIL when the folder does not exist (and
// CSIDL_FLAG_CREATE is not given or the folder cannot be created), when there
// is no home folder, or when the path does not fit. On failure path is "".
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
