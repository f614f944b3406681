#pragma once

/// Marks a class or function as part of the library's interface. Everything else is hidden.
#if !defined(_WIN32)
#define VEK_API __attribute__((visibility("default")))
#elif defined(VEK_BUILDING_LIBRARY)
#define VEK_API __declspec(dllexport)
#else
#define VEK_API __declspec(dllimport)
#endif
