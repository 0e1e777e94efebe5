#pragma once

#include <windows.h>

// The other of this process's two tokens, made a primary one that a process can be started with:
// the filtered token of an elevated administrator (and of every Wine process); null without one.
inline HANDLE LinkedPrimaryToken()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    const BOOL found = GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size);
    CloseHandle(token);
    if (!found)
        return nullptr;
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                          TokenPrimary, &primary))
        primary = nullptr;
    CloseHandle(linked.LinkedToken);
    return primary;
}
