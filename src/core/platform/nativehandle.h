#pragma once

// What the system knows an open file or pipe by: a handle on Windows, a descriptor elsewhere.
#ifdef _WIN32
using NativeHandle = void *;
#else
using NativeHandle = int;
#endif
