/*
 * Turns a wait's interval and unit code into milliseconds, for both the Qt and the Win32 waits.
 */
#include "common/responsive_wait.h"

namespace orvane {

long long wait_length_ms(int interval, int unit) {
  long long per_unit = unit;  // any other code: that many milliseconds
  switch (unit) {
    case 0:
      per_unit = 1;
      break;
    case 1:
      per_unit = 1000;
      break;
    case 2:
      per_unit = 60000;
      break;
    case 3:
      per_unit = 3600000;
      break;
  }
  // Widened before multiplying, so an interval of 3 with unit 3 gives 10,800,000 ms without int
  // overflow.
  return static_cast<long long>(interval) * per_unit;
}

}  // namespace orvane
