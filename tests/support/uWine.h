#pragma once

#include <windows.h>

// Wine stands in for Windows in the cross build's test runs; a few system calls are not
// implemented there, and tests of those calls say so instead of failing.

/// Whether this process runs under Wine (its ntdll exports its version).
inline bool SobWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}
