/*
 * Keeps command and update handlers in two maps keyed by id, where a false return lets the caller
 * try another target.
 */
#include "platform/qt/Commands.h"

namespace platform {

void CommandTarget::OnCommandRange(int first, int last, const std::function<void(int)>& handler)
{
    // Each id stores its own copy of the handler; last is included, and first > last registers
    // nothing.
    for (int id = first; id <= last; ++id) commands_[id] = [handler, id] { handler(id); };
}

bool CommandTarget::Execute(int id)
{
    auto it = commands_.find(id);
    if (it == commands_.end() || !it->second) return false;
    // Copy: the handler may replace itself or destroy this target's maps.
    auto handler = it->second;
    handler();
    return true;
}

bool CommandTarget::Update(CmdUI& ui)
{
    auto u = updates_.find(ui.id);
    if (u != updates_.end() && u->second) {
        ui.enabled = true;
        u->second(ui);
        return true;
    }
    if (commands_.count(ui.id)) {
        ui.enabled = true;
        return true;
    }
    return false;
}

} // namespace platform
