#include "core/RefObject.h"

#include "core/Thread.h"

RefObject* RefObject::AddRef()
{
    AtomicIncrement(&refCount);
    return this;
}

std::int32_t RefObject::Release()
{
    std::int32_t count = AtomicDecrement(&refCount);
    if (count == 0)
        delete this;
    return count;
}
