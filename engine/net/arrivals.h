// When a finished download reaches the game: at the start of a frame (its input phase), in
// the order the downloads were started, so every script of a frame sees the same downloads
// done and a run does not depend on when the network answered within a frame.
//
//   Arrivals             the engine's subsystem, made by net::get() while an engine runs;
//                        each download started then gets a number (1, 2, ... per engine)
//   input_phase()        publishes every download whose transfer has ended; with a
//                        recording running, notes each as a NetArrived input event (the
//                        number, the address, a digest of the outcome)
//   replay(expected)     a replay's next frame: only the recorded arrivals are published,
//                        waiting for each transfer to end; a download that is missing or
//                        ended otherwise than when recorded is a divergence (failure())
//
// Downloads started with no engine running (tools, some tests) are not held back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/recording.h"

namespace engine::net {

class Download;

struct Arrival {
    std::uint64_t number = 0;
    std::string url;
    std::string digest;  // the outcome: status, body and the error's reason, as hex
    std::string error;   // the error's whole text (its details may differ from run to run)
};

class Arrivals : public Subsystem {
public:
    // Called by get(): the download's number.
    std::uint64_t add(const std::shared_ptr<Download>& d);

    void input_phase() override;

    // The arrivals of the replay's next frame; until the replay ends, nothing else arrives.
    void replay(std::vector<Arrival> expected);
    const std::string& failure() const { return failure_; }

private:
    struct Entry {
        std::uint64_t number;
        std::weak_ptr<Download> download;
    };
    std::vector<Entry> waiting_;  // started, not yet published, in start order
    std::uint64_t next_ = 1;
    bool replaying_ = false;
    std::vector<Arrival> expected_;
    std::string failure_;
};

// The outcome of a finished download, as the recording keeps it: the status, the body and the
// error's reason (its text up to the details in brackets, which name times and ports).
std::string outcome_digest(const Download& d);

// A NetArrived event's parts: b holds the digest, a blank, then the error's text.
InputEvent arrival_event(const Download& d, std::uint64_t number);
bool arrival_from_event(const InputEvent& e, Arrival& out);

}  // namespace engine::net
