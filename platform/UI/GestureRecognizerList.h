// platform/UI/GestureRecognizerList.h
#pragma once
#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

// The gesture recognizers attached to one view. Lives inside the view and clears the recognizers' link to it
// when the view goes (a controller may hold a recognizer longer).
class GestureRecognizerList {
public:
    explicit GestureRecognizerList(View* owner) : m_owner(owner) {}
    ~GestureRecognizerList();
    GestureRecognizerList(const GestureRecognizerList&) = delete;
    GestureRecognizerList& operator=(const GestureRecognizerList&) = delete;

    const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers() const { return m_recognizers; }
    void add(const std::shared_ptr<GestureRecognizer>& recognizer);
    void remove(const std::shared_ptr<GestureRecognizer>& recognizer);

private:
    View* m_owner;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
};

}
