/* Preloaded into vuno-host by tests, to make calls of the system fail where no real system
 * fails on demand:
 * - VUNO_TEST_RENAME_FAILS_FROM=N: renameat2 fails (EIO) from its Nth call on.
 * - VUNO_TEST_FSYNC_FAILS=1: fsync fails (EIO).
 * - VUNO_TEST_NO_TMPFILE=1: an unnamed file (O_TMPFILE) cannot be made (EOPNOTSUPP), as on a
 *   file system without them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

/* The build hides symbols by default: these must replace the C library's. */
#define EXPORTED __attribute__((visibility("default")))

static int Set(const char* name)
{
  const char* value = getenv(name);
  return value && *value;
}

EXPORTED int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName,
                       unsigned int flags)
{
  static long calls = 0;
  const char* from = getenv("VUNO_TEST_RENAME_FAILS_FROM");
  if (from && ++calls >= atol(from))
  {
    errno = EIO;
    return -1;
  }
  int (*real)(int, const char*, int, const char*, unsigned int) =
      (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  return real(oldFolder, oldName, newFolder, newName, flags);
}

EXPORTED int fsync(int descriptor)
{
  if (Set("VUNO_TEST_FSYNC_FAILS"))
  {
    errno = EIO;
    return -1;
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return real(descriptor);
}

/* Every open goes through the C library's openat; one of an unnamed file may be refused. */
static int OpenAt(int folder, const char* path, int flags, mode_t mode)
{
  if ((flags & O_TMPFILE) == O_TMPFILE && Set("VUNO_TEST_NO_TMPFILE"))
  {
    errno = EOPNOTSUPP;
    return -1;
  }
  int (*real)(int, const char*, int, ...) =
      (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  return real(folder, path, flags, mode);
}

/* The mode argument is there only for an open that may create a file. */
#define TAKES_MODE(flags) (((flags)&O_CREAT) || ((flags)&O_TMPFILE) == O_TMPFILE)

EXPORTED int openat(int folder, const char* path, int flags, ...)
{
  va_list more;
  va_start(more, flags);
  const mode_t mode = TAKES_MODE(flags) ? va_arg(more, mode_t) : 0;
  va_end(more);
  return OpenAt(folder, path, flags, mode);
}

EXPORTED int open(const char* path, int flags, ...)
{
  va_list more;
  va_start(more, flags);
  const mode_t mode = TAKES_MODE(flags) ? va_arg(more, mode_t) : 0;
  va_end(more);
  return OpenAt(AT_FDCWD, path, flags, mode);
}
