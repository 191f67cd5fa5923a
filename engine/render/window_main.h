// The game in a window: what `skyrun` runs without --headless.
//
//   run_window(opts, argv0, data)
//                             opens the window on the first scene of the build order (or
//                             --scene / --level), plays --script steps at their run times,
//                             stops after --seconds or at --until-log if given (else when the
//                             player closes the window or the game quits), writes
//                             --screenshot (a PNG of the last frame) and --report (the
//                             headless runner's JSON). Returns the exit status: 0 done,
//                             1 a script step failed, 2 no display or bad arguments or files,
//                             3 --until-log never seen.
#pragma once

#include <string>

#include "app/options.h"

namespace skyrun {

// `data`: the game data folder the executable found (its sounds), "" for none.
int run_window(const Options& opts, const char* argv0, const std::string& data);

}  // namespace skyrun

// The window module's entry, looked up by name by the executable that loads it.
extern "C" int skyrun_window_main(const skyrun::Options* opts, const char* argv0, const char* data_folder);
