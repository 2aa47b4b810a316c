// platform/UI/LayoutEngine.cpp
#include <Core/Log.h>
#include <UI/LayoutConstraint.h>
#include <UI/LayoutEngine.h>
#include <UI/LayoutGuide.h>
#include <UI/View.h>
#include <cmath>

namespace ui {

namespace {
// Solves the constraints of one view tree and writes the results back as bounds and centres.
// constraintPass() gathers the tree's constraints for run(), which drops held solver constraints
// the round does not name, pins or sizes each placed view, adds the tree's own constraints and
// calls solveOnce(). Solver constraints live across passes in m_held, keyed by address, so a later
// pass can edit a constant instead of rebuilding. The order matters: removal comes before adding,
// and on a conflict it is the later arrival that is dropped.
const core::Log& layoutLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.ui.layout");
    return log;
}

using Expr = LayoutSolverExpression;
using Rel = LayoutSolverRelation;

// A tolerance, so that rounding in the solver does not cause a write-back or another round: 10 and
// 10.0000000001 count as equal.
bool different(double a, double b) { return std::abs(a - b) > 1e-9; }

void collectConstraints(View& view, const View& root, std::vector<std::shared_ptr<LayoutConstraint>>& out)
{
    // A view that was the root of a tree of its own before it joined this one lets go of that tree's engine:
    // the solver constraints it held now belong to this tree's engine.
    if (&view != &root && view.layoutEngine())
        view.layoutEngine().reset();
    for (const auto& c : view.constraints())
        out.push_back(c);
    for (const auto& sub : view.subviews())
        collectConstraints(*sub, root, out);
}
}

// State of one round, built afresh each time. Solver constraints that are held but not in desired
// are removed before the solved values are read.
struct LayoutEngine::Pass {
    View* root = nullptr;
    std::unordered_set<View*> placed;            // views with unknowns in this pass
    std::vector<View*> placedInOrder;            // parents before children
    std::unordered_set<View*> contentBoxUsers;   // scrolling views whose content box was constrained
    std::unordered_set<const LayoutSolverConstraint*> desired;
    // Set by applyFrames() when a pinned view's frame no longer matches its solved position, which
    // makes run() go round again.
    bool pinsStale = false;

    // Gives the view and its superviews up to the root unknowns; false when the view is not in this tree.
    bool reach(View* view)
    {
        // Walks up until it meets the root or a view already placed, then adds the gathered views
        // from the top down. For a label inside a row inside the root, chain is label, row and the
        // order becomes root, row, label.
        std::vector<View*> chain;
        View* v = view;
        for (; v && v != root && !placed.count(v); v = v->superviewPointer())
            chain.push_back(v);
        // Nothing has been recorded yet, so a view from another tree leaves the pass unchanged.
        if (!v)
            return false;
        if (v == root && !placed.count(root)) {
            placed.insert(root);
            placedInOrder.insert(placedInOrder.begin(), root);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            placed.insert(*it);
            placedInOrder.push_back(*it);
        }
        return true;
    }
};

LayoutEngine::LayoutEngine() = default;
LayoutEngine::~LayoutEngine() = default;

void LayoutEngine::constraintPass(View& root)
{
    // Runs before the collection below, so that constraint changes made there are part of this
    // pass.
    root.updateConstraintsIfNeeded();
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    collectConstraints(root, root, constraints);
    auto& engine = root.layoutEngine();
    if (constraints.empty()) {
        engine.reset();   // nothing to solve; drop what an earlier pass held
        return;
    }
    if (!engine)
        engine = std::make_shared<LayoutEngine>();
    auto keep = engine;   // a callback of the pass may replace the root's engine
    keep->run(root, constraints);
}

void LayoutEngine::run(View& root, const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    // Frames written back can move views pinned by their autoresizing masks (autoresizing of a resized
    // superview); solve again with the new pins, a bounded number of times.
    for (int round = 0; round < 3; ++round) {
        Pass pass;
        pass.root = &root;
        std::vector<std::shared_ptr<LayoutConstraint>> usable;
        for (const auto& c : constraints) {
            // Checked again in each round, as writing frames in the round before may have led to a
            // constraint being deactivated.
            if (!c->isActive() || !c->isValid())
                continue;
            View* first = c->firstItem().hostView();
            View* second = c->secondItem().isEmpty() ? nullptr : c->secondItem().hostView();
            if (!first || !pass.reach(first) || (!c->secondItem().isEmpty() && (!second || !pass.reach(second))))
                continue;   // an item left this tree (or went away)
            usable.push_back(c);
        }
        // When no item was reached, the root is still placed, so that its pins stay named and
        // held.
        if (!pass.placed.count(&root))
            pass.reach(&root);
        // Let go of what this pass no longer names before adding anything, so that a constraint replaced by
        // another (deactivate one, activate its successor) cannot conflict with its successor.
        std::unordered_set<const LayoutSolverConstraint*> named;
        // A constraint without a solver form yet adds a null here, which matches no key in m_held.
        for (const auto& c : usable)
            named.insert(c->m_solverConstraint.get());
        for (View* v : pass.placedInOrder) {
            // Pins for the root and frame-placed views, intrinsic sizes for the others (a view that stopped
            // translating its mask lets go of its pins here, before its new constraints come in).
            auto& item = v->layoutEngineItem();
            if (v == &root || v->translatesAutoresizingMaskIntoConstraints()) {
                for (const auto& pin : item.pins)
                    named.insert(pin.get());
            } else {
                for (const auto* slot : {&item.huggingWidth, &item.compressionWidth, &item.huggingHeight,
                                         &item.compressionHeight})
                    named.insert(slot->get());
            }
            for (const auto& guide : v->layoutGuides())
                if (guide->isPinned())
                    for (const auto& pin : guide->layoutEngineItem().pins)
                        named.insert(pin.get());
        }
        // m_held shares ownership of its entries until they are erased, so an address compared
        // here cannot have been reused.
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (!named.count(it->first)) {
                m_solver.removeConstraint(it->second);
                it = m_held.erase(it);
            } else {
                ++it;
            }
        }

        // Engine-made constraints first, then the tree's own in tree order.
        for (View* v : pass.placedInOrder) {
            if (v == &root) {
                // The root's size is an input. A 320 by 480 root is pinned to left 0, top 0, width
                // 320 and height 480, which puts all solved positions in the root's space.
                Rect b = root.bounds();
                pinItem(root.layoutEngineItem(), nullptr, {0, 0, b.width(), b.height()}, pass);
            } else if (v->translatesAutoresizingMaskIntoConstraints()) {
                pinItem(v->layoutEngineItem(), &v->superviewPointer()->layoutEngineItem(), v->frame(), pass);
            } else {
                addIntrinsicSize(*v, pass);
            }
            for (const auto& guide : v->layoutGuides()) {
                if (auto frame = guide->pinnedFrame())
                    pinItem(guide->layoutEngineItem(), &v->layoutEngineItem(), *frame, pass);
            }
        }
        for (const auto& c : usable)
            place(c, pass);
        // Stops as soon as the pins agree with the frames; after the third round the last result
        // stands.
        if (!solveOnce(root, pass))
            break;
    }
}

bool LayoutEngine::solveOnce(View& root, Pass& pass)
{
    // A constraint named earlier may not have been wanted after all, such as an intrinsic size
    // that has since become negative. It must go before updateVariables(), or it would still shape
    // the values.
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (!pass.desired.count(it->first)) {
            m_solver.removeConstraint(it->second);
            m_brokenOwn.erase(it->first);
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    m_solver.updateVariables();
    applyFrames(root, pass);
    return pass.pinsStale;
}

void LayoutEngine::require(const std::shared_ptr<LayoutSolverConstraint>& constraint, Pass& pass,
                           const std::function<std::string()>& what)
{
    // Marked as wanted first, so that one already held survives solveOnce(). A refused one is
    // unmarked again, and callers look in m_held to learn the outcome.
    pass.desired.insert(constraint.get());
    if (m_held.count(constraint.get()))
        return;
    LayoutSolverStatus status = m_solver.addConstraint(constraint);
    if (status == LayoutSolverStatus::Ok) {
        m_held[constraint.get()] = constraint;
        return;
    }
    pass.desired.erase(constraint.get());
    layoutLog().error("Unable to satisfy constraints (%@): dropping %@", layoutSolverStatusName(status), what());
}

// A view's or guide's frame held fixed (relative to its parent's unknowns, or absolutely for the root).
void LayoutEngine::pinItem(LayoutEngineItem& item, LayoutEngineItem* parent, const Rect& frame, Pass& pass)
{
    // Each pin reads own - base - value = 0. A frame x of 20 under a parent whose left is 100
    // gives left - 100 - 20 = 0, so left is 120. Width and height have no base.
    const LayoutSolverVariable* own[4] = {&item.left, &item.top, &item.width, &item.height};
    const LayoutSolverVariable* base[4] = {parent ? &parent->left : nullptr, parent ? &parent->top : nullptr,
                                           nullptr, nullptr};
    const double values[4] = {frame.x(), frame.y(), frame.width(), frame.height()};
    for (int i = 0; i < 4; ++i) {
        auto& pin = item.pins[i];
        double constant = -values[i];
        bool held = pin && m_held.count(pin.get());
        // A held pin is moved by editing its constant alone. If the solver refuses the new value,
        // the pin is removed and the failed constant remembered, so the same frame is not tried
        // again in each pass.
        if (held && different(pin->expression().constant(), constant) &&
            m_solver.setConstant(pin, constant) != LayoutSolverStatus::Ok) {
            m_solver.removeConstraint(pin);
            m_held.erase(pin.get());
            m_brokenOwn[pin.get()] = constant;
            layoutLog().error("Unable to satisfy constraints: dropping the frame pin %@", pin->description());
            continue;
        }
        if (!held) {
            if (pin) {
                // A pin that conflicted is tried again only once the frame it holds has changed.
                auto broken = m_brokenOwn.find(pin.get());
                if (broken != m_brokenOwn.end() && !different(broken->second, constant))
                    continue;
                // The old pin is about to be replaced and m_brokenOwn is keyed by address, so its
                // entry goes before that address can be reused.
                m_brokenOwn.erase(pin.get());
            }
            Expr e = *own[i];
            if (base[i])
                e -= *base[i];
            e.setConstant(constant);
            pin = std::make_shared<LayoutSolverConstraint>(e, Rel::Equal, LayoutSolverStrength::required());
            require(pin, pass, [&] { return "the frame pin " + pin->description(); });
            // The refused pin stays in the item's slot, which keeps its address valid as the key
            // of this entry.
            if (!m_held.count(pin.get()))
                m_brokenOwn[pin.get()] = constant;
        } else {
            pass.desired.insert(pin.get());
        }
    }
}

// Hugging (size at most the intrinsic one) and compression resistance (at least), each at its priority.
void LayoutEngine::addIntrinsicSize(View& view, Pass& pass)
{
    auto& item = view.layoutEngineItem();
    Size intrinsic = view.intrinsicContentSize();
    struct Preference {
        double value;
        const LayoutSolverVariable& variable;
        // A reference into the view's own item, so a constraint made here is found again by the
        // next pass.
        std::shared_ptr<LayoutSolverConstraint>& slot;
        Rel relation;
        float priority;
    };
    // With an intrinsic width of 120, hugging asks for width - 120 <= 0 and compression resistance
    // for width - 120 >= 0. Met together they give exactly 120.
    Preference preferences[4] = {
        {intrinsic.width, item.width, item.huggingWidth, Rel::LessOrEqual,
         view.contentHuggingPriorityForAxis(LayoutAxis::Horizontal)},
        {intrinsic.width, item.width, item.compressionWidth, Rel::GreaterOrEqual,
         view.contentCompressionResistancePriorityForAxis(LayoutAxis::Horizontal)},
        {intrinsic.height, item.height, item.huggingHeight, Rel::LessOrEqual,
         view.contentHuggingPriorityForAxis(LayoutAxis::Vertical)},
        {intrinsic.height, item.height, item.compressionHeight, Rel::GreaterOrEqual,
         view.contentCompressionResistancePriorityForAxis(LayoutAxis::Vertical)},
    };
    for (auto& p : preferences) {
        if (p.value < 0)
            continue;   // no intrinsic metric along this axis
        double constant = -p.value;
        LayoutSolverStrength strength(p.priority);
        bool held = p.slot && m_held.count(p.slot.get());
        // A changed priority forces a rebuild. A changed constant is tried in place and leads to a
        // rebuild only if the solver refuses it.
        bool stale = held && (p.slot->strength().priority != strength.priority ||
                              (different(p.slot->expression().constant(), constant) &&
                               m_solver.setConstant(p.slot, constant) != LayoutSolverStatus::Ok));
        if (stale) {
            m_solver.removeConstraint(p.slot);
            m_held.erase(p.slot.get());
            held = false;
        }
        if (!held)
            p.slot = std::make_shared<LayoutSolverConstraint>(Expr({{p.variable, 1}}, constant), p.relation, strength);
        require(p.slot, pass, [&] { return "the intrinsic size of " + view.description(); });
    }
}

namespace {
// The solver's picture of one attribute of one item: terms (fixed for the constraint's life) and a constant
// (baseline offsets, which may change between passes).
struct AnchorForm {
    std::vector<LayoutSolverTerm> terms;
    double constant = 0;
};

AnchorForm anchorForm(const LayoutAnchorItem& anchorItem, LayoutAttribute attribute, bool contentBox)
{
    AnchorForm form;
    // The item's view or guide must still be alive: the guide is used below without a null test,
    // and run() skips a constraint whose first item has no host view.
    auto view = anchorItem.view();
    auto guide = view ? nullptr : anchorItem.guide();
    LayoutEngineItem& item = view ? view->layoutEngineItem() : guide->layoutEngineItem();
    // The content box replaces the size but not the origin, so right becomes left + contentWidth
    // while left stays the item's own.
    const auto& w = contentBox ? item.contentWidth : item.width;
    const auto& h = contentBox ? item.contentHeight : item.height;
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
        form.terms = {{item.left, 1}};
        break;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
        form.terms = {{item.left, 1}, {w, 1}};
        break;
    case LayoutAttribute::Top:
        form.terms = {{item.top, 1}};
        break;
    case LayoutAttribute::Bottom:
        form.terms = {{item.top, 1}, {h, 1}};
        break;
    case LayoutAttribute::CenterX:
        // Left 20 and width 100 put the centre at 70.
        form.terms = {{item.left, 1}, {w, 0.5}};
        break;
    case LayoutAttribute::CenterY:
        form.terms = {{item.top, 1}, {h, 0.5}};
        break;
    case LayoutAttribute::Width:
        form.terms = {{item.width, 1}};
        break;
    case LayoutAttribute::Height:
        form.terms = {{item.height, 1}};
        break;
    case LayoutAttribute::FirstBaseline: {
        // A view without text has its baselines at its bottom.
        double offset = view ? view->firstBaselineOffsetFromTop() : 0;
        if (offset > 0) {
            form.terms = {{item.top, 1}};
            form.constant = offset;
        } else {
            form.terms = {{item.top, 1}, {item.height, 1}};
        }
        break;
    }
    case LayoutAttribute::LastBaseline:
        form.terms = {{item.top, 1}, {item.height, 1}};
        // Measured up from the bottom, hence the minus: a height of 40 and an offset of 6 put the
        // baseline at top + 34.
        form.constant = view ? -view->lastBaselineOffsetFromBottom() : 0;
        break;
    case LayoutAttribute::NotAnAttribute:
        break;
    }
    return form;
}

// Whether `item` stands for the content of a scrolling view as seen from `other` (one of its descendants).
bool usesContentBox(const LayoutAnchorItem& item, const LayoutAnchorItem& other, LayoutAttribute attribute)
{
    auto view = item.view();
    if (!view || !view->layoutUsesContentBox() || attribute == LayoutAttribute::Width ||
        attribute == LayoutAttribute::Height)
        return false;
    // A guide owned by the scrolling view has that view as its host, so it relates to the frame
    // and not to the content box.
    View* host = other.hostView();
    return host && host != view.get() && host->isDescendantOfView(view.get());
}
}

void LayoutEngine::place(const std::shared_ptr<LayoutConstraint>& c, Pass& pass)
{
    // Left out until a new constant, a new priority or a fresh activation clears the mark.
    if (c->m_broken)
        return;
    bool firstContent = usesContentBox(c->firstItem(), c->secondItem(), c->firstAttribute());
    bool secondContent = !c->secondItem().isEmpty() &&
                         usesContentBox(c->secondItem(), c->firstItem(), c->secondAttribute());
    if (firstContent)
        pass.contentBoxUsers.insert(c->firstItem().view().get());
    if (secondContent)
        pass.contentBoxUsers.insert(c->secondItem().view().get());

    AnchorForm first = anchorForm(c->firstItem(), c->firstAttribute(), firstContent);
    AnchorForm second;
    if (!c->secondItem().isEmpty())
        second = anchorForm(c->secondItem(), c->secondAttribute(), secondContent);
    // Everything moves to the left side of the relation. For label.top == view.top + 8 this is 0 -
    // (0 + 8) = -8, read as label.top - view.top - 8 = 0. First baselines at offsets 12 and 20
    // with no constant also give -8, so the first item sits 8 lower.
    double constant = first.constant - (second.constant * c->multiplier() + c->constant());
    LayoutSolverStrength strength(c->priority());

    auto& solverConstraint = c->m_solverConstraint;
    // A new priority is not edited in place: the old solver constraint is taken out and another is
    // built below.
    if (solverConstraint && solverConstraint->strength().priority != strength.priority) {
        if (m_held.count(solverConstraint.get())) {
            m_solver.removeConstraint(solverConstraint);
            m_held.erase(solverConstraint.get());
        }
        solverConstraint.reset();
    }
    if (solverConstraint && m_held.count(solverConstraint.get())) {
        // The terms are kept and the constant alone is edited, whether setConstant() or a baseline
        // offset changed it.
        if (different(solverConstraint->expression().constant(), constant) &&
            m_solver.setConstant(solverConstraint, constant) != LayoutSolverStatus::Ok) {
            m_solver.removeConstraint(solverConstraint);
            m_held.erase(solverConstraint.get());
            solverConstraint.reset();
            c->m_broken = true;
            layoutLog().error("Unable to satisfy constraints: dropping %@", c->description());
            return;
        }
        pass.desired.insert(solverConstraint.get());
        return;
    }
    std::vector<LayoutSolverTerm> terms = std::move(first.terms);
    // The second item's terms cross to the left side, so they are scaled and negated: width ==
    // other.width * 2 becomes width - 2 * other.width.
    for (const auto& t : second.terms)
        terms.push_back({t.variable, -t.coefficient * c->multiplier()});
    static const Rel relations[] = {Rel::LessOrEqual, Rel::Equal, Rel::GreaterOrEqual};
    solverConstraint = std::make_shared<LayoutSolverConstraint>(Expr(std::move(terms), constant),
                                                                relations[static_cast<int>(c->relation()) + 1], strength);
    require(solverConstraint, pass, [&] { return c->description(); });
    // Refused by the solver. The emptied slot makes a later try build afresh, and the mark keeps
    // the next rounds from repeating the same conflict.
    if (!m_held.count(solverConstraint.get())) {
        solverConstraint.reset();
        c->m_broken = true;
    }
}

void LayoutEngine::applyFrames(View& root, Pass& pass)
{
    // Parents come first, so a resized superview has already moved its pinned subviews when their
    // frames are compared.
    for (View* v : pass.placedInOrder) {
        if (v == &root)
            continue;
        auto& item = v->layoutEngineItem();
        auto& parent = v->superviewPointer()->layoutEngineItem();
        if (v->translatesAutoresizingMaskIntoConstraints()) {
            // Autoresizing of an earlier frame change may have moved it: the pins are then out of date.
            Rect f = v->frame();
            if (different(f.x(), item.left.value() - parent.left.value()) ||
                different(f.y(), item.top.value() - parent.top.value()) ||
                different(f.width(), item.width.value()) || different(f.height(), item.height.value()))
                pass.pinsStale = true;
            continue;
        }
        // Solved positions are in the root's space and frames are in the parent's: left 120 under
        // a parent at 100 becomes x 20.
        Rect frame{item.left.value() - parent.left.value(), item.top.value() - parent.top.value(),
                   item.width.value(), item.height.value()};
        Rect bounds = v->bounds();
        // Only the size comes from the solver, so the bounds origin is passed back as it was.
        if (different(bounds.width(), frame.width()) || different(bounds.height(), frame.height()))
            v->setBounds({bounds.origin, frame.size});
        Point anchor = v->layer()->anchorPoint();
        // The centre is where the anchor point falls in the frame: x 20, width 100 and an anchor
        // of 0.5 give 70.
        Point center{frame.x() + anchor.x * frame.width(), frame.y() + anchor.y * frame.height()};
        if (different(v->center().x, center.x) || different(v->center().y, center.y))
            v->setCenter(center);
    }
    // Only views whose content box a constraint used get a content size from the solver; the
    // others are left as they are.
    for (View* v : pass.contentBoxUsers) {
        auto& item = v->layoutEngineItem();
        v->setLayoutContentSize({item.contentWidth.value(), item.contentHeight.value()});
    }
}

}
