/* Preloaded into either engine: every frame shown by SDL_GL_SwapWindow is first drawn to the end
 * (glFinish), and the frames after a warm-up are timed here, by one rule for both engines.
 * FRAME_TIMER_OUT names the result file: milliseconds per frame, then the main thread's CPU
 * milliseconds per frame (the swapping thread is the main thread in both engines), then the
 * milliseconds from FRAME_TIMER_LAUNCH_NS (CLOCK_MONOTONIC, taken just before the launch) to the
 * first frame shown. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
void* SDL_GL_GetProcAddress(const char* name);

static double Ms(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long Setting(const char* name, long fallback) {
    const char* value = getenv(name);
    return value ? atol(value) : fallback;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*swap)(SDL_Window*);
    static void (*finish)(void);
    static long frames;
    static double startMs, startCpuMs, firstMs;
    if (!swap) {
        swap = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
        finish = (void (*)(void))SDL_GL_GetProcAddress("glFinish");
    }
    finish();
    swap(window);
    const char* launch = getenv("FRAME_TIMER_LAUNCH_NS");
    if (frames == 0 && launch) firstMs = Ms(CLOCK_MONOTONIC) - atof(launch) / 1e6;
    long warmup = Setting("FRAME_TIMER_WARMUP", 20);
    if (++frames == warmup) {
        startMs = Ms(CLOCK_MONOTONIC);
        startCpuMs = Ms(CLOCK_THREAD_CPUTIME_ID);
    }
    if (frames <= warmup) return;
    double elapsed = Ms(CLOCK_MONOTONIC) - startMs;
    if (elapsed < Setting("FRAME_TIMER_MS", 3000)) return;
    double counted = (double)(frames - warmup);
    FILE* out = fopen(getenv("FRAME_TIMER_OUT"), "w");
    if (out) {
        fprintf(out, "%.3f %.3f %.3f\n", elapsed / counted,
                (Ms(CLOCK_THREAD_CPUTIME_ID) - startCpuMs) / counted, firstMs);
        fclose(out);
    }
    _exit(0);
}
