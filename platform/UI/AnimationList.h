// platform/UI/AnimationList.h
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

struct AnimationRecord;

// The animations a layer runs, in the order they were added (later ones show over earlier ones of the same
// property), and the implicit-transaction generation the layer was made in: a layer animates implicitly only
// once the transaction it was made in has ended. Lives inside the layer; when the layer goes, the transactions
// waiting for its animations hear that they did not finish.
class AnimationList {
public:
    AnimationList();
    ~AnimationList();
    AnimationList(const AnimationList&) = delete;
    AnimationList& operator=(const AnimationList&) = delete;

    std::vector<std::shared_ptr<AnimationRecord>>& records() { return m_records; }
    const std::vector<std::shared_ptr<AnimationRecord>>& records() const { return m_records; }
    bool empty() const { return m_records.empty(); }
    uint64_t generation() const { return m_generation; }

private:
    std::vector<std::shared_ptr<AnimationRecord>> m_records;
    uint64_t m_generation;
};

}
