// One ad placement: a rotation of networks, a failover network, and whether the first
// request of the run passes without an advert.
//
//   scene: {"adSequence": ["AdmobInterstitial", "VidoraInterstitial"],
//           "failOver": "ApplovinInterstitial", "skipFirst": true}
//
// The rotation position and the first-request flag live as long as the record, that is
// as long as the facade that holds it (the whole run).
#pragma once

#include <vector>

#include "ads/AdNetwork.h"
#include "engine/core/registry.h"

class AdSequence {
private:
    int count = 0;  // index into adSequence of the network for the next request

public:
    std::vector<AdNetwork> adSequence;                   // used in order, wrapping round
    AdNetwork failOver = AdNetwork::AdmobInterstitial;   // tried when the rotation's network has nothing
    bool skipFirst = true;                               // the run's first request shows nothing

    // Reading consumes it: true once, then false for the rest of the run.
    bool IsFirst() {
        const bool was = isFirst;
        isFirst = false;
        return was;
    }
    int Count() const { return count; }
    void Count(int v) { count = v; }

private:
    bool isFirst = true;
};

SKYRUN_RECORD(AdSequence) {
    t.field("adSequence", &AdSequence::adSequence);
    t.field("failOver", &AdSequence::failOver);
    t.field("skipFirst", &AdSequence::skipFirst);
}
