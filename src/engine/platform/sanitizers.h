#pragma once
// MATFIT_ADDRESS_SANITIZER is defined when AddressSanitizer instruments this build. GCC
// says so with __SANITIZE_ADDRESS__, Clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define MATFIT_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MATFIT_ADDRESS_SANITIZER
#endif
#endif
