#pragma once

// The processes the tests look for: this process's decoder helpers, and whether one runs.

#include <QtGlobal>

#include <vector>

// Whether the process numbered pid runs: it is there and has not ended.
bool processRuns(qint64 pid);

// The decoder helpers this process started, running or ended and not yet reaped.
std::vector<qint64> decoderChildren();

// Whether the decoder helper's memory and processor time limits hold here. Its memory has none
// under the sanitizers; Wine takes a job object's limits of both without keeping them.
bool decoderMemoryLimitHolds();
bool decoderTimeLimitHolds();
