#pragma once
// MATFIT_ADDRESS_SANITIZER is defined when AddressSanitizer instruments this build, and
// MATFIT_THREAD_SANITIZER when ThreadSanitizer does. GCC says so with __SANITIZE_ADDRESS__
// and __SANITIZE_THREAD__, Clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define MATFIT_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MATFIT_ADDRESS_SANITIZER
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define MATFIT_THREAD_SANITIZER
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MATFIT_THREAD_SANITIZER
#endif
#endif

// MATFIT_SANITIZED: either of them. Both bring their own allocator, and their runtime
// starts only after the loader has run the resolvers that pick a function's version.
#if defined(MATFIT_ADDRESS_SANITIZER) || defined(MATFIT_THREAD_SANITIZER)
#define MATFIT_SANITIZED
#endif
