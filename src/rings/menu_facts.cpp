/*
 * Splits the slow questions about a menu's item from the frame that draws it. open_menu_facts
 * fills in what it knows at once and leaves a receiver in `pending`; the worker sends one answer
 * through the channel, and take_menu_answer, polled afterwards, moves it into the facts and drops
 * the receiver.
 */
#include "rings/menu_facts.h"

#include "core/tree_query.h"
#include "platform/thread.h"

namespace qf {

MenuFacts open_menu_facts(const ScanTree& tree, std::uint32_t node, const MenuJudges& judges,
                          const RepaintHandle& repaint) {
    MenuFacts facts;
    facts.node = node;
    facts.path = node_path(tree.nodes, node);
    // An item without a path, or a missing judge, starts no worker: `pending` stays empty and
    // `launch` stays Unknown.
    if (!facts.path || !judges.launchable || !judges.protection) return facts;
    auto [sender, receiver] = make_channel<MenuAnswer>();
    spawn_detached("menu-probe", [path = *facts.path, launchable = judges.launchable,
                                      protection = judges.protection, sender = std::move(sender), repaint] {
            MenuAnswer answer;
            answer.launchable = launchable(path);
            answer.protected_reason = protection(path);
            if (sender.send(std::move(answer))) repaint.request();
        });
    facts.pending = std::move(receiver);
    return facts;
}

bool take_menu_answer(MenuFacts& facts) {
    if (!facts.pending) return false;
    auto answer = facts.pending->try_recv();
    // Only Empty means "ask again later"; any other error falls through and ends the wait.
    if (!answer && answer.error() == RecvError::Empty) return false;
    facts.pending.reset();
    if (!answer) return true;
    facts.launch = answer->launchable ? Launch::Launchable : Launch::NotLaunchable;
    facts.protection_known = true;
    facts.protected_reason = std::move(answer->protected_reason);
    return true;
}

}  // namespace qf
