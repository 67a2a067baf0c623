#pragma once

#include "core/platform/decoderprocess.h"
#include "decode/decodeprotocol.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <system_error>
#include <variant>

class EntryDevice;

// How a run of the decoder helper went: what it recognised, its result, and its end.
struct DecoderRun
{
    std::optional<DecodeAnswer> recognised;
    std::optional<DecodeAnswer> result;
    DecoderEnd end;
};

// Runs decoder on request for the entry of archive, whose file the helper is given a handle
// to, read-only. Each answer is handed to answered as it comes, before the helper has ended: at
// most one of what it recognised, then the result, of the kind asked for. A helper that says
// anything else is killed there; stop kills it at once. The run once the helper has ended, or
// the system's error where it could not be started.
std::variant<DecoderRun, std::error_code>
runDecoder(const DecoderProgram &decoder, const EntryDevice &archive, const DecodeRequest &request,
           std::stop_token stop, const std::function<void(const DecodeAnswer &)> &answered);
