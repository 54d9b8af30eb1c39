#pragma once
// The calling convention of the C interfaces the library speaks: its own
// exports and the entry points of the signing library it loads. The system
// was built for 32-bit Windows, where both are stdcall; elsewhere it is the
// platform's one convention.

#if defined(_WIN32)
#define JOV_STDCALL __stdcall
#else
#define JOV_STDCALL
#endif
