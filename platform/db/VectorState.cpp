/*
 * Asks the processor once, during static initialisation, whether it has AVX; later calls only test
 * that flag.
 */
#include "platform/db/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::db {

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

namespace {

// The attribute allows AVX here without building the whole file for it.
__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}

const bool g_hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

} // namespace

void clearUpperVectorState()
{
    if (g_hasAvx)
        zeroUpper();
}

#else

void clearUpperVectorState() {}

#endif

} // namespace platform::db
