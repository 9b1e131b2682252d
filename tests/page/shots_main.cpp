// The screenshot tool: every tab, popup and dialog of the page in both looks,
// drawn from crafted data, for a look by eye (scenes in the *_shots.cpp files).
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [SCENE...]
#include "tests/page/page_harness.h"

int main(int argc, char** argv) { return pagetest::run_shot_scenes(argc, argv); }
