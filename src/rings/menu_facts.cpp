#include "rings/menu_facts.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/tree_query.h"
#include "platform/thread.h"

namespace qf {

namespace {

// Shared by the opening frame and the worker; the worker may outlive the wait.
struct Answer {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    bool launchable = false;
    std::optional<std::string> reason;
};

}  // namespace

MenuFacts open_menu_facts(const ScanTree& tree, std::uint32_t node, const MenuJudges& judges) {
    MenuFacts facts;
    facts.node = node;
    facts.path = node_path(tree.nodes, node);
    if (!facts.path || !judges.launchable || !judges.protection) return facts;
    auto answer = std::make_shared<Answer>();
    const bool started = spawn_detached("menu-probe", [answer, path = *facts.path, launchable = judges.launchable,
                                                       protection = judges.protection] {
        const bool l = launchable(path);
        std::optional<std::string> r = protection(path);
        const std::lock_guard lock(answer->mutex);
        answer->launchable = l;
        answer->reason = std::move(r);
        answer->done = true;
        answer->done_cv.notify_all();
    });
    if (!started) return facts;
    std::unique_lock lock(answer->mutex);
    if (!answer->done_cv.wait_for(lock, judges.limit, [&] { return answer->done; })) return facts;
    facts.launch = answer->launchable ? Launch::Launchable : Launch::NotLaunchable;
    facts.protection_known = true;
    facts.protected_reason = std::move(answer->reason);
    return facts;
}

}  // namespace qf
