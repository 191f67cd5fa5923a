// Weak references: every reference a script keeps to an object or a component.
//
//   Ref<T> r = &thing;   r.get() / r-> / if (r)   empty once the target is destroyed
//
// Each engine object owns a small life token; a Ref holds the token and a plain pointer,
// so reading it is one load and never dangles. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at.
class Object {
public:
    Object() : token_(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { token_->alive = false; }

    const std::shared_ptr<LifeToken>& life_token() const { return token_; }

protected:
    void mark_dead() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Object*>(p)->life_token();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace engine
