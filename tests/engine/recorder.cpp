/*
 * Registers the recording component under the name scenes use, with its settable fields and event
 * calls.
 */
#include "recorder.h"

using skyrun_test::Recorder;

SKYRUN_COMPONENT_AS(Recorder, "Recorder") {
    t.field("label", &Recorder::label);
    t.field("log_frames", &Recorder::log_frames);
    t.field("int_value", &Recorder::int_value);
    t.op("Poke", &Recorder::Poke);
    t.op("PokeWith", &Recorder::PokeWith);
}
