// platform/Core/ProcessShared.h
#pragma once
#include <memory>
#include <mutex>

namespace core {

// The one instance of a class in this process, made with its default constructor on first use; tests put
// another in its place or drop it so that the next use makes a fresh one.
//
//   std::shared_ptr<Manager> Manager::sharedInstance() { return s_shared.get(); }
//   void Manager::resetSharedInstance() { s_shared.reset(); }
template <typename T>
class ProcessShared {
public:
    std::shared_ptr<T> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance)
            m_instance = std::make_shared<T>();
        return m_instance;
    }
    // The instance if one was made, else empty (nothing is made).
    std::shared_ptr<T> peek()
    {
        std::lock_guard lock(m_mutex);
        return m_instance;
    }
    void set(std::shared_ptr<T> instance)
    {
        std::lock_guard lock(m_mutex);
        m_instance = std::move(instance);
    }
    void reset() { set(nullptr); }

private:
    std::mutex m_mutex;
    std::shared_ptr<T> m_instance;
};

}
