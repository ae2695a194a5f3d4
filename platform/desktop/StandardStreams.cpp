/*
 * Goes from descriptor 0 upwards because open returns the lowest free number, so the descriptor
 * usually lands on fd itself.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tilemoor {

void OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) return;
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace tilemoor
