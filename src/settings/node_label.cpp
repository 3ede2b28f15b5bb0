/*
 * Turns the form and key that node_label_text() picks for a node into shown text: counts and names
 * are put into translated wording, fixed labels are looked up by key, and plain names are just
 * made valid UTF-8.
 */
#include "settings/node_label.h"

#include "core/tree_query.h"
#include "core/unicode_text.h"
#include "settings/text_lookup.h"

namespace qf {

std::string node_label(const std::vector<TreeNode>& nodes, std::uint32_t index) {
    const NodeLabel label = node_label_text(nodes, index);
    switch (label.form) {
        case LabelForm::Counted: return tr_plural(label.key, label.count);
        case LabelForm::Named: {
            const std::string name = lossy_utf8(label.name);
            return tr_args(current_language(), label.key, {{"name", name}});
        }
        case LabelForm::Fixed: return tr_current(label.key);
        case LabelForm::Name: break;
    }
    return lossy_utf8(label.name);
}

}  // namespace qf
