/* Counts the frames an OpenGL program shows: preloaded, it wraps
 * glXSwapBuffers and eglSwapBuffers and keeps "frames first_ms last_ms" in
 * the file named by SWAP_COUNT_FILE, rewritten after every frame (the
 * program may be killed). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*glx_swap_fn)(void *, unsigned long);
typedef unsigned int (*egl_swap_fn)(void *, void *);

static long long now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void count_frame(void) {
  static long long frames, first;
  static int fd = -2;
  long long now = now_ms();
  if (frames++ == 0) first = now;
  if (fd == -2) {
    const char *path = getenv("SWAP_COUNT_FILE");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  }
  if (fd >= 0) {
    char line[64];
    int length = snprintf(line, sizeof line, "%lld %lld %lld\n", frames, first, now);
    if (length > 0) pwrite(fd, line, (size_t)length, 0);
  }
}

void glXSwapBuffers(void *display, unsigned long drawable) {
  static glx_swap_fn real;
  if (!real) real = (glx_swap_fn)dlsym(RTLD_NEXT, "glXSwapBuffers");
  if (real) real(display, drawable);
  count_frame();
}

unsigned int eglSwapBuffers(void *display, void *surface) {
  static egl_swap_fn real;
  if (!real) real = (egl_swap_fn)dlsym(RTLD_NEXT, "eglSwapBuffers");
  unsigned int shown = real ? real(display, surface) : 0;
  count_frame();
  return shown;
}
