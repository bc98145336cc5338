// The peak of the heap in use by a process (the bytes of its live blocks, as
// malloc_usable_size counts them), printed to stderr at exit as
// "heap_peak_bytes N". Loaded with LD_PRELOAD by bench/search/cache.sh, so the
// memory of a search is measured without the page rounding of its resident size.
//
//     gcc -O2 -shared -fPIC -o heappeak.so bench/search/heappeak.c -ldl
#define _GNU_SOURCE
#include <dlfcn.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static atomic_llong g_now;
static atomic_llong g_peak;

static void count(long long delta)
{
    const long long now = atomic_fetch_add(&g_now, delta) + delta;
    long long peak = atomic_load(&g_peak);
    while (now > peak && !atomic_compare_exchange_weak(&g_peak, &peak, now)) {
    }
}

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    if (p)
        count((long long)malloc_usable_size(p));
    return p;
}
void* calloc(size_t a, size_t b)
{
    void* p = __libc_calloc(a, b);
    if (p)
        count((long long)malloc_usable_size(p));
    return p;
}
void* realloc(void* old, size_t n)
{
    const long long before = old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, n);
    if (p || n == 0)
        count((p ? (long long)malloc_usable_size(p) : 0) - before);
    return p;
}
void* memalign(size_t align, size_t n)
{
    void* p = __libc_memalign(align, n);
    if (p)
        count((long long)malloc_usable_size(p));
    return p;
}
int posix_memalign(void** out, size_t align, size_t n)
{
    void* p = __libc_memalign(align, n);
    if (!p)
        return 12;
    count((long long)malloc_usable_size(p));
    *out = p;
    return 0;
}
void* aligned_alloc(size_t align, size_t n)
{
    return memalign(align, n);
}
void free(void* p)
{
    if (p)
        count(-(long long)malloc_usable_size(p));
    __libc_free(p);
}

__attribute__((destructor)) static void report(void)
{
    fprintf(stderr, "heap_peak_bytes %lld\n", (long long)atomic_load(&g_peak));
}
