#include "cleanup/undo_entry.h"

#include <algorithm>

namespace qf {

std::uint64_t undo_scan_id(const UndoEntry& entry) {
    return std::visit([](const auto& e) { return e.scan_id; }, entry);
}

void drop_queue_edits_of_scan(std::vector<UndoEntry>& stack, std::uint64_t scan_id) {
    std::erase_if(stack, [&](const UndoEntry& e) {
        return !std::holds_alternative<UndoMoved>(e) && undo_scan_id(e) == scan_id;
    });
}

void repoint_undo_for_replaced_scan(std::vector<UndoEntry>& stack, std::uint64_t old_id, std::uint64_t new_id) {
    drop_queue_edits_of_scan(stack, old_id);
    for (auto& entry : stack) {
        if (auto* moved = std::get_if<UndoMoved>(&entry); moved && moved->scan_id == old_id) moved->scan_id = new_id;
    }
}

}  // namespace qf
