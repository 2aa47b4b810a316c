// platform/System/SharedSlot.h
#pragma once
#include <functional>
#include <memory>
#include <mutex>

namespace sys {

// The one instance of a service in this process, made on first use and replaceable by tests.
template <typename T>
class SharedSlot {
public:
    explicit SharedSlot(std::function<std::shared_ptr<T>()> make) : m_make(std::move(make)) {}

    std::shared_ptr<T> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance)
            m_instance = m_make();
        return m_instance;
    }
    void set(std::shared_ptr<T> instance)
    {
        std::lock_guard lock(m_mutex);
        m_instance = std::move(instance);
    }

private:
    std::mutex m_mutex;
    std::function<std::shared_ptr<T>()> m_make;
    std::shared_ptr<T> m_instance;
};

}
