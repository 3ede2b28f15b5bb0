/*
 * Keeps the search results and the focus details in step with the shown tree, walking in the frame
 * when the work is small and on a detached worker otherwise. Each job carries the query or node
 * and the filter generation it was started for, and its answer is used only while these still
 * match. Workers answer through a channel that later frames poll, so they never write the panel
 * state themselves. The job keys name neither scan nor tree, so forget_old_tree has to run before
 * the two update steps when the shown tree changes.
 */
#include "panels/panel_jobs.h"

#include <utility>

#include "core/scan_record.h"
#include "panels/largest_files.h"
#include "panels/name_search.h"
#include "platform/repaint.h"
#include "platform/thread.h"
#include "rings/view_state.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

// The shown tree when its size tables match it.
const ScanTree* sized_tree(const PanelContext& c) {
    // Sizes are looked up by node index, so a table of another length cannot describe this tree.
    // Callers then get null and start no walk.
    const ScanTree* tree = current_tree(c.view, c.scans);
    return tree && c.view.filtered_sizes.size() == tree->nodes.size() ? tree : nullptr;
}

// Dereferences `current_scan` unchecked, so call it only once current_tree has returned a tree.
std::uint64_t shown_scan_id(const PanelContext& c) { return c.scans[*c.view.current_scan].scan_id; }

// Sets the flag shared with the worker and drops the receiver without waiting. The worker notices
// at its next look at the flag, and an answer already sent goes away with the receiver.
void stop(std::optional<SearchJob>& job) {
    if (job) job->cancel->store(true);
    job.reset();
}

void stop(std::optional<DetailsJob>& job) {
    if (job) job->cancel->store(true);
    job.reset();
}

// The query is recorded even when nothing matched, because comparing it with the current query is
// how the other functions tell that a search is finished.
void adopt(SearchState& s, std::string query, std::uint64_t generation, SearchMatches matches) {
    s.searched_query = std::move(query);
    s.results_generation = generation;
    s.results = std::move(matches.largest);
    s.match_count = matches.count;
}

DetailsCache details_of(const std::vector<TreeNode>& nodes, SizeView sizes, std::uint32_t node,
                        std::uint64_t generation, const std::atomic<bool>* cancel) {
    LargestFiles walk = collect_largest_files(nodes, sizes, node, cancel);
    return DetailsCache{generation, node, std::move(walk.top_files), walk.file_count,
                        shown_folder_count(nodes, sizes, node)};
}

}  // namespace

bool forget_old_tree(PanelContext& c) {
    const ScanTree* tree = current_tree(c.view, c.scans);
    // With no tree shown the remembered scan and tree stay, so coming back to the same tree keeps
    // the query and the caches.
    if (!tree) return false;
    PanelsState& p = c.panels;
    const std::uint64_t id = shown_scan_id(c);
    if (id == p.seen_scan_id && tree == p.seen_tree) return false;
    if (id != p.seen_scan_id) {
        clear_search(p.search);
    } else {
        // The same scan with a rebuilt tree: the query stays and is searched again.
        stop(p.search.job);
        p.search.results.clear();
        p.search.match_count = 0;
        // Now differs from any non-empty query, which makes update_search walk again even if the
        // generation is unchanged.
        p.search.searched_query.clear();
    }
    p.list_hover.reset();
    p.details_cache.reset();
    stop(p.details_job);
    p.contents.valid = false;
    p.seen_scan_id = id;
    p.seen_tree = tree;
    return true;
}

bool details_cache_valid(const PanelsState& panels, std::uint32_t node, std::uint64_t generation) {
    return panels.details_cache && panels.details_cache->node == node && panels.details_cache->generation == generation;
}

void refresh_details_cache(PanelContext& c) {
    const ScanTree* tree = sized_tree(c);
    if (!tree || c.view.focus >= tree->nodes.size()) return;
    PanelsState& p = c.panels;
    const std::uint64_t generation = c.view.filter_generation;
    const std::uint32_t focus = c.view.focus;
    // A job can still be running here for another node. With node 5 cached, moving to 9 starts a
    // walk, and moving back to 5 before it ends finds the cache still good and stops that walk.
    if (details_cache_valid(p, focus, generation)) {
        stop(p.details_job);
        return;
    }
    if (p.details_job && p.details_job->generation == generation && p.details_job->node == focus) {
        auto got = p.details_job->result.try_recv();
        if (got) {
            p.details_cache = std::move(*got);
            p.details_job.reset();
            return;
        }
        if (got.error() == RecvError::Empty) return;
        p.details_job.reset();  // the worker died without an answer: walk here instead
        p.details_cache = details_of(tree->nodes, c.view.filtered_sizes, focus, generation, nullptr);
        return;
    }
    stop(p.details_job);
    // The focus's own file count decides, not the size of the tree, so a small folder in a huge
    // tree is still walked at once.
    if (tree->nodes[focus].files <= INLINE_WALK_NODES) {
        p.details_cache = details_of(tree->nodes, c.view.filtered_sizes, focus, generation, nullptr);
        return;
    }
    auto [sender, receiver] = make_channel<DetailsCache>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto tree_ref = c.scans[*c.view.current_scan].tree;
    const SharedSizes sizes = c.view.filtered_sizes;  // shared, not copied: the worker keeps this generation's
    spawn_detached("details", [tree_ref, sizes, cancel, focus, generation, s = std::move(sender), repaint = c.repaint] {
        DetailsCache cache = details_of(tree_ref->nodes, sizes, focus, generation, cancel.get());
        // A cancelled walk returns a partial list without saying so in DetailsCache, so the flag
        // is read again before sending.
        if (cancel->load()) return;
        // Sent before the repaint is requested, so the frame it causes can find the answer
        // waiting.
        s.send(std::move(cache));
        repaint.request();
    });
    p.details_job = DetailsJob{generation, focus, std::move(cancel), std::move(receiver)};
}

// Compared as typed: adding a space to "ab" counts as pending until it is searched, though
// prepare_query yields the same text.
bool search_pending(const SearchState& search) { return search.job || search.query != search.searched_query; }

void clear_search(SearchState& search) {
    stop(search.job);
    search.query.clear();
    search.searched_query.clear();
    search.results.clear();
    search.match_count = 0;
}

void update_search(PanelContext& c, double now) {
    SearchState& s = c.panels.search;
    const std::uint64_t generation = c.view.filter_generation;
    // An answer for an older query or generation is dropped. If the worker ended without
    // answering, the job is cleared and the steps below can start a new walk.
    if (s.job) {
        auto got = s.job->results.try_recv();
        if (got) {
            if (got->query == s.query && got->generation == generation)
                adopt(s, std::move(got->query), got->generation,
                      SearchMatches{std::move(got->results), got->match_count, false});
            s.job.reset();
        } else if (got.error() == RecvError::Disconnected) {
            s.job.reset();
        }
    }
    // Also reached when the user types back to the searched text: after "ab", "abc" and "ab"
    // again, the results still fit and the walk for "abc" is stopped.
    if (s.query == s.searched_query && generation == s.results_generation) {
        s.run_now = false;
        stop(s.job);
        return;
    }
    if (s.job && s.job->query == s.query && s.job->generation == generation) {
        s.run_now = false;
        return;  // the walk for this very query is under way
    }
    const std::string q = prepare_query(s.query);
    // With the last edit at 10.00 and `now` at 10.05, 0.10 s remain. The repaint requested below
    // brings a frame after that time even if no more input arrives.
    const double wait = s.last_edit + SEARCH_DEBOUNCE - now;
    if (generation == s.results_generation && !q.empty() && !s.run_now && wait > 0) {
        stop(s.job);
        request_repaint(c.ui, wait);
        return;
    }
    s.run_now = false;
    stop(s.job);
    const ScanTree* tree = sized_tree(c);
    // A query of white space alone is adopted with no results, so it does not stay pending and is
    // not retried each frame.
    if (!tree || q.empty()) {
        adopt(s, s.query, generation, {});
        return;
    }
    // The search visits the whole tree, so here the total node count decides, unlike for the
    // details.
    if (tree->nodes.size() <= INLINE_WALK_NODES) {
        adopt(s, s.query, generation, search_largest(tree->nodes, c.view.filtered_sizes, q));
        return;
    }
    auto [sender, receiver] = make_channel<SearchOutcome>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto tree_ref = c.scans[*c.view.current_scan].tree;
    const SharedSizes sizes = c.view.filtered_sizes;  // shared, not copied: the worker keeps this generation's
    // The worker takes both forms of the query: `q` to match names, and the typed text to send
    // back for comparison with the box's query.
    spawn_detached("search", [tree_ref, sizes, cancel, q, query = s.query, generation, out = std::move(sender),
                              repaint = c.repaint] {
        SearchMatches found = search_largest(tree_ref->nodes, sizes, q, cancel.get());
        if (found.cancelled) return;
        out.send(SearchOutcome{query, generation, std::move(found.largest), found.count});
        repaint.request();
    });
    s.job = SearchJob{s.query, generation, std::move(cancel), std::move(receiver)};
}

}  // namespace qf
