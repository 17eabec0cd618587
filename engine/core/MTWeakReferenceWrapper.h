/*
 * MTWeakReferenceWrapper.h -- a reference to a shared object that does not keep it alive,
 * usable as a key: two wrappers are equal when they refer to the same live object (or both
 * to none), and the hash is that of the object's address.
 *
 * Equality and hash change when the object goes away, so a wrapper in a hashed collection
 * must be removed before its object dies.
 */
#ifndef MT_WEAK_REFERENCE_WRAPPER_H
#define MT_WEAK_REFERENCE_WRAPPER_H

#include <cstddef>
#include <memory>

class MTWeakReferenceWrapper
{
public:
    // Refers to nothing.
    MTWeakReferenceWrapper() = default;
    explicit MTWeakReferenceWrapper(const std::shared_ptr<void> &object);
    static MTWeakReferenceWrapper wrapNonretainedObject(const std::shared_ptr<void> &object);

    // The object, or null once it is gone.
    std::shared_ptr<void> get() const;
    // False for null.
    bool isEqual(const MTWeakReferenceWrapper *other) const;
    // 0 once the object is gone.
    size_t hash() const;

private:
    std::weak_ptr<void> weakReference_;
};

#endif
