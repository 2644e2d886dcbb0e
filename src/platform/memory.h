// How much memory is free, for the DEBUG log.
#ifndef MORVEX_PLATFORM_MEMORY_H_
#define MORVEX_PLATFORM_MEMORY_H_

#include <cstdint>

namespace morvex::platform {

// The memory the system could give the program without swapping, in bytes
// (MemAvailable of /proc/meminfo); -1 when it cannot be told.
int64_t AvailableMemoryBytes();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_MEMORY_H_
