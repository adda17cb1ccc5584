#pragma once

// How a stand-in exports its entry points: undecorated C names, and on 32-bit Windows the stdcall
// convention of the vendors' own libraries.

#if defined(_WIN32) && !defined(_WIN64)
#define SIMULADA_CALL __stdcall
#else
#define SIMULADA_CALL
#endif

#ifdef _WIN32
#define SIMULADA_EXPORT extern "C" __declspec(dllexport)
#else
#define SIMULADA_EXPORT extern "C" __attribute__((visibility("default")))
#endif
