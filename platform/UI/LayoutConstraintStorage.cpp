// platform/UI/LayoutConstraintStorage.cpp
#include <UI/LayoutConstraint.h>
#include <UI/LayoutConstraintStorage.h>
#include <UI/LayoutGuide.h>
#include <UI/View.h>
#include <algorithm>

namespace ui {

// Keeps a view's lists of constraints and guides in step with the back links those objects hold.
// Adding takes an object from its former owner first, and removing clears the link along with the
// entry. On destruction only links that still name this owner are cleared, since the objects may
// live on in other hands.
LayoutConstraintStorage::~LayoutConstraintStorage()
{
    for (auto& c : m_constraints)
        if (c->m_installedOn == m_owner)
            c->m_installedOn = nullptr;
    for (auto& g : m_guides)
        if (g->m_owningView == m_owner)
            g->m_owningView = nullptr;
}

void LayoutConstraintStorage::add(const std::shared_ptr<LayoutConstraint>& constraint)
{
    if (!constraint || constraint->m_installedOn == m_owner)
        return;
    // The former view has to let go first, because remove() nulls the link that is set below.
    if (constraint->m_installedOn)
        constraint->m_installedOn->removeConstraint(constraint);
    m_constraints.push_back(constraint);
    constraint->m_installedOn = m_owner;
    constraint->m_broken = false;
    constraint->m_solverConstraint.reset();   // remade from its current items at the next pass
}

void LayoutConstraintStorage::remove(const std::shared_ptr<LayoutConstraint>& constraint)
{
    auto it = std::find(m_constraints.begin(), m_constraints.end(), constraint);
    if (it == m_constraints.end())
        return;
    // Cleared before the erase, since the argument may be a reference to the very element being
    // erased.
    constraint->m_installedOn = nullptr;
    m_constraints.erase(it);
}

void LayoutConstraintStorage::addGuide(const std::shared_ptr<LayoutGuide>& guide)
{
    if (!guide || guide->m_owningView == m_owner)
        return;
    if (guide->m_owningView)
        guide->m_owningView->removeLayoutGuide(guide);
    m_guides.push_back(guide);
    guide->m_owningView = m_owner;
}

void LayoutConstraintStorage::removeGuide(const std::shared_ptr<LayoutGuide>& guide)
{
    auto it = std::find(m_guides.begin(), m_guides.end(), guide);
    if (it == m_guides.end())
        return;
    guide->m_owningView = nullptr;
    m_guides.erase(it);
}

}
