#pragma once

#include <QtGlobal>

#include <system_error>

// The limits the decoder helper puts on itself before it reads its request, which hold until
// it ends: on Linux it ends with the tool (toolProcess, its parent), gains no privileges,
// opens no file (Landlock, where the kernel has it, refuses every path) and makes only the
// system calls that reading its pipes and the archive's handle, memory and threads take
// (seccomp): no other process, program, socket or file. On Windows the tool has limited it
// from outside before it ran (a job object, a restricted token); the helper only ends at once
// on a fault, as the job says, also where no job keeps that (Wine). The memory and processor
// time limits are the tool's to set, on both.
std::error_code confine(qint64 toolProcess);
