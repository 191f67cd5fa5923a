// Helpers for the tests that need a real window: running a test again inside Xvfb, starting
// processes with their own environment, and waiting on them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace skyrun_render_test {

enum class XvfbStage { Missing, Outer, Inner };
// Inner when this process already runs inside the virtual display the outer run started.
XvfbStage xvfb_stage();
// Runs the current test again under `xvfb-run -a` at 1280x720x24 and checks that it passed.
void run_current_test_under_xvfb();
bool have_program(const std::string& name);

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct Child {
    int pid = -1;
    int status = -1;  // once it has ended
    std::string out_path, err_path;
};
Child spawn(const std::vector<std::string>& argv, const EnvChanges& env = {});
skyrun_test::ProcessResult wait_for(Child& c);
skyrun_test::ProcessResult run(const std::vector<std::string>& argv, const EnvChanges& env = {});
// Whether the child is still running (it is reaped, and its status kept, when it has ended).
bool running(Child& c);

}  // namespace skyrun_render_test

// Put first in a test that needs a display: skips with a clear message without xvfb-run,
// runs the test inside Xvfb from the outer run, and carries on inside it.
#define SKYRUN_NEEDS_XVFB()                                                                            \
    do {                                                                                               \
        switch (::skyrun_render_test::xvfb_stage()) {                                                  \
            case ::skyrun_render_test::XvfbStage::Missing:                                             \
                GTEST_SKIP() << "xvfb-run is not installed (Debian: xvfb xauth); this test needs a display"; \
            case ::skyrun_render_test::XvfbStage::Outer:                                               \
                ::skyrun_render_test::run_current_test_under_xvfb();                                   \
                return;                                                                                \
            case ::skyrun_render_test::XvfbStage::Inner: break;                                        \
        }                                                                                              \
    } while (0)
