#pragma once

namespace orvane {

struct Program;

// Start-up: reads the API host's version file, fills the announcement line and has the
// hidden web view load the stats page twice, with a 100 ms wait after each load.
void show_update_notice(Program& program);

}  // namespace orvane
