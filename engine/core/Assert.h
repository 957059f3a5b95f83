#pragma once
// Programmer errors: a broken invariant stops the program with a message.
// On in dev and test builds (ORB_ASSERTS), compiled out in release.
#include <cstdio>
#include <cstdlib>

#if defined(ORB_ASSERTS) && ORB_ASSERTS
#define ORB_ASSERT(cond, msg)                                                                           \
    do {                                                                                                \
        if (!(cond)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond, msg); \
            std::abort();                                                                               \
        }                                                                                               \
    } while (0)
#else
#define ORB_ASSERT(cond, msg) \
    do {                      \
    } while (0)
#endif
