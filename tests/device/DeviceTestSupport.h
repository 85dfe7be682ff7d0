#pragma once
// What the device tests share: a log recorder that lives for one test.

#include "core/Log.h"
#include "tests/support/LogCapture.h"

#include <string>
#include <vector>

namespace device_test {

using ::LogCapture;

}  // namespace device_test
