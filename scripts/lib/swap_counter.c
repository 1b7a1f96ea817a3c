/* Counts the frames an OpenGL program shows: preloaded, it wraps
 * glXSwapBuffers and keeps "frames first_ms last_ms" in the file named by
 * SWAP_COUNT_FILE, rewritten after every frame (the program may be killed). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*swap_fn)(void *, unsigned long);

static long long now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void glXSwapBuffers(void *display, unsigned long drawable) {
  static swap_fn real;
  static long long frames, first;
  static int fd = -2;
  if (!real) real = (swap_fn)dlsym(RTLD_NEXT, "glXSwapBuffers");
  if (real) real(display, drawable);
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
