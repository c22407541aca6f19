// Whether this test is built under AddressSanitizer, the same with GCC
// (which defines __SANITIZE_ADDRESS__) and Clang (which answers
// __has_feature): ULPX_UNDER_ADDRESS_SANITIZER is 1 or 0.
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
