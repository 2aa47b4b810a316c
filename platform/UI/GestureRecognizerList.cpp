// platform/UI/GestureRecognizerList.cpp
#include <UI/GestureRecognizer.h>
#include <UI/GestureRecognizerList.h>
#include <UI/View.h>
#include <algorithm>

namespace ui {

// The recognizers hold a plain pointer to the view, which would dangle if they outlived it.
GestureRecognizerList::~GestureRecognizerList()
{
    for (auto& r : m_recognizers)
        if (r->view() == m_owner)
            r->setView(nullptr);
}

// Leaves the former view first, so a recognizer is attached to one view at a time; adding it again
// to the same view changes nothing.
void GestureRecognizerList::add(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer || recognizer->view() == m_owner)
        return;
    if (View* other = recognizer->view())
        other->removeGestureRecognizer(recognizer);
    m_recognizers.push_back(recognizer);
    recognizer->setView(m_owner);
}

void GestureRecognizerList::remove(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end())
        return;
    m_recognizers.erase(it);
    if (recognizer->isActive()) {
        // A gesture in progress is cancelled.
        recognizer->setEnabled(false);
        // Enabled again so that it can be attached elsewhere. The view link is cleared only
        // afterwards, so the cancel actions still see the view.
        recognizer->setEnabled(true);
    }
    recognizer->setView(nullptr);
}

}
