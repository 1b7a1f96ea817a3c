#include "os_version.h"

namespace platform {

// Not Windows: answer with the code of a current Windows (NT 6 and later), so
// that version-dependent choices take their modern path.
int GetOSVersionId() {
  return 7;
}

}  // namespace platform
