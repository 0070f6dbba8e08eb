#pragma once

#include <functional>
#include <memory>
#include <type_traits>

// A window's single instance, created on first reference and reached by name
// from every subsystem. Unloading destroys it; the next reference creates it
// again with its design values.
template <class T>
class DefaultInstance {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit DefaultInstance(Factory factory = {}) : m_factory(std::move(factory)) {}

    void setFactory(Factory factory) { m_factory = std::move(factory); }

    T &operator()()
    {
        if (!m_instance) {
            if (m_factory)
                m_instance = m_factory();
            else if constexpr (std::is_default_constructible_v<T>)
                m_instance = std::make_unique<T>();
        }
        return *m_instance;
    }
    T *operator->() { return &(*this)(); }

    bool isLoaded() const { return m_instance != nullptr; }
    T *ifLoaded() const { return m_instance.get(); }
    void unload() { m_instance.reset(); }
    // Lets go of the instance without destroying it (the caller takes it).
    T *release() { return m_instance.release(); }

private:
    Factory m_factory;
    std::unique_ptr<T> m_instance;
};
