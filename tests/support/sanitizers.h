// Whether this test is built under a sanitizer, the same with GCC (which
// defines __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__) and Clang (which
// answers __has_feature): each macro is 1 or 0.  Both sanitizers keep
// shadow memory of their own, so neither a process's peak memory nor its
// behaviour under an address-space limit is the program's own there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ULPX_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ULPX_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ULPX_UNDER_ADDRESS_SANITIZER
#define ULPX_UNDER_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define ULPX_UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ULPX_UNDER_THREAD_SANITIZER 1
#endif
#endif
#ifndef ULPX_UNDER_THREAD_SANITIZER
#define ULPX_UNDER_THREAD_SANITIZER 0
#endif

#define ULPX_UNDER_A_SANITIZER (ULPX_UNDER_ADDRESS_SANITIZER || ULPX_UNDER_THREAD_SANITIZER)
