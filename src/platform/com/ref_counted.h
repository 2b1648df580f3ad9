#pragma once
// IUnknown's reference counting for an object that deletes itself.
//
//     class TypeInfoView final : public RefCounted<ITypeInfo, TypeInfoView> { ... };
//
// The object is born holding one reference, its creator's (ComPtr::adopt),
// and is deleted as an Object when the last reference is released. An
// Object whose destructor is not public befriends RefCounted<Interface,
// Object>. QueryInterface stays the object's own: handOut() answers it with
// the Interface.

#include <atomic>
#include <cstdint>

#include "com_types.h"

namespace kob::com {

template <typename Interface, typename Object>
class RefCounted : public Interface {
public:
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override {
        const std::uint32_t left = --references_;
        if (left == 0) {
            delete static_cast<Object*>(this);
        }
        return left;
    }

protected:
    RefCounted() = default;
    ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    // Answers a QueryInterface with this object as its Interface, counted.
    HRESULT handOut(void** object) {
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }

private:
    std::atomic<std::uint32_t> references_{1};
};

}  // namespace kob::com
