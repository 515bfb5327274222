#pragma once

namespace orvane {

struct Program;

// The check-shares button: fetches every listed share's page in turn, writes its
// status, waits one second after each, then shows the three counts.
void check_all_shares(Program& program);

// 停止检查: ends the running check after the row it is on. No request starts after this;
// the rows it did not reach are left without a status, and the button shows the counts so
// far at once. Nothing happens while no check runs.
void stop_share_check(Program& program);

}  // namespace orvane
