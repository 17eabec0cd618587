#include "MTWeakReferenceWrapper.h"

#include <functional>

MTWeakReferenceWrapper::MTWeakReferenceWrapper(const std::shared_ptr<void> &object) : weakReference_(object) {}

MTWeakReferenceWrapper MTWeakReferenceWrapper::wrapNonretainedObject(const std::shared_ptr<void> &object)
{
    return MTWeakReferenceWrapper(object);
}

std::shared_ptr<void> MTWeakReferenceWrapper::get() const
{
    return weakReference_.lock();
}

bool MTWeakReferenceWrapper::isEqual(const MTWeakReferenceWrapper *other) const
{
    return other && get() == other->get();
}

size_t MTWeakReferenceWrapper::hash() const
{
    const std::shared_ptr<void> object = get();
    return object ? std::hash<void *>()(object.get()) : 0;
}
