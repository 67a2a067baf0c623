#pragma once

// Whether the decoder helper met its memory limit: an allocation failed. Where a reader then
// gives up, or crashes on the memory it did not get, the helper ends with DecoderOutOfMemory,
// so that the tool tells the reason. Watched on Linux; on Windows the tool learns it from the
// job object, and under the sanitizers, whose allocator is their own, the helper has no
// memory limit.
void watchAllocations();
bool allocationFailed();
