/*
 * Sorts one drop in two ways: classify_dropped_items examines each path in turn on the calling
 * thread, while start_drop_check gives each path a detached worker and poll_drop_check collects
 * the answers over later calls. Both end in sort_dropped_items, which matches paths and answers by
 * index, so the vectors of a DropCheck must stay parallel.
 */
#include "app/dropped_items.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/path_compare.h"
#include "platform/thread.h"

namespace qf {

bool examine_dropped_item(const std::string& text) {
    struct stat st{};
    // The checks run left to right: front() needs a non-empty string, and a NUL inside the text
    // would make stat see only the part before it.
    return !text.empty() && text.front() == '/' && text.find('\0') == std::string::npos &&
           ::stat(text.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DroppedItems sort_dropped_items(const std::vector<std::string>& paths, const std::vector<std::optional<bool>>& folders) {
    DroppedItems items;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Paths beyond the end of the answers count as silent. For /a, /b, /a answered yes,
        // nothing, yes, the result is folder /a once and /b unanswered.
        const std::optional<bool> folder = i < folders.size() ? folders[i] : std::nullopt;
        if (!folder) {
            items.unanswered.push_back(paths[i]);
            continue;
        }
        if (!*folder) {
            ++items.not_folders;
            continue;
        }
        const std::filesystem::path path(paths[i]);
        const bool repeated = std::any_of(items.folders.begin(), items.folders.end(),
                                          [&](const std::filesystem::path& seen) { return paths_equal(seen, path); });
        if (!repeated) items.folders.push_back(path);
    }
    return items;
}

DroppedItems classify_dropped_items(const std::vector<std::string>& paths) {
    std::vector<std::optional<bool>> folders;
    for (const std::string& path : paths) folders.emplace_back(examine_dropped_item(path));
    return sort_dropped_items(paths, folders);
}

DropCheck start_drop_check(std::vector<std::string> paths, MonoTime now, const RepaintHandle& repaint,
                           const DroppedItemExaminer& examine) {
    DropCheck check;
    check.started = now;
    for (const std::string& path : paths) {
        auto [sender, receiver] = make_channel<bool>();
        // A worker that cannot start drops the sender: the item then reads as unreadable.
        (void)spawn_detached("drop-check", [path, examine, repaint, sender = std::move(sender)] {
            (void)sender.send(examine(path));
            // Requested after the answer is sent, so the woken frame can find it in the channel.
            repaint.request();
        });
        check.answers.push_back(std::move(receiver));
    }
    check.paths = std::move(paths);
    check.folders.assign(check.paths.size(), std::nullopt);
    check.over.assign(check.paths.size(), false);
    return check;
}

std::optional<DroppedItems> poll_drop_check(DropCheck& check, MonoTime now, std::chrono::milliseconds limit) {
    bool all_over = true;
    for (std::size_t i = 0; i < check.answers.size(); ++i) {
        // An answer is taken once; asking again could report the channel as disconnected and turn
        // a yes into a no.
        if (check.over[i]) continue;
        auto answer = check.answers[i].try_recv();
        if (answer) {
            check.folders[i] = *answer;
            check.over[i] = true;
        } else if (answer.error() == RecvError::Disconnected) {
            check.folders[i] = false;  // the worker ended without a word: not readable
            check.over[i] = true;
        } else {
            all_over = false;
        }
    }
    // With a limit of 4000 ms, silent items hold the result back at 3999 ms but no longer at 4000.
    if (!all_over && now - check.started < limit) return std::nullopt;
    return sort_dropped_items(check.paths, check.folders);
}

}  // namespace qf
